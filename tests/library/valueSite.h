// A small loaded site for tests of field values: one record type with a field
// of every field type, the menus and device choices those fields name, and a
// cursor that makes a record and selects one of its fields by name.
//
// Record type "values" (VALUES) lays its fields out one after the other in
// the order of valuesFields(); "bare" (BARE) has a device field, a record-type
// menu field and an input link but neither menus nor device choices.
//
//   global menus   0 {"NO", "YES"}
//                  1 {"Passive", "Event", "I/O Intr", "10 second", empty entry}
//                  2 {} (no choices)
//                  3 absent
//   conversion     {"NO CONVERSION", "SLOPE", "LINEAR", "typeKdegF", "typeKdegC"}
//   "values" menus 0 {"closed_loop", "supervisory"}, 1 {"Raw", "Eng"}, 2 absent
//   devices        deviceChoices(): the first CONSTANT, then one per link
//                  type with a hardware form
#pragma once

#include "dbHandles.h"
#include "kymsdrBuilder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace valueSite {

// Record type indices.
enum : int16_t { VALUES = 1, BARE = 2 };

// The fields of "values", offsets filled in. Names and what they hold:
//   NAME DESC TINY   strings of 29, 40 and 4 bytes (DESC's initial bytes are not zero)
//   CALC             string of 40 bytes with the calculation special
//   CHAR UCHR SHRT USHR LONG ULNG FLT DBL ENUM   one of each, non-zero initial values
//   XCHR XUCH XSHR XUSH XLNG XULN                integers shown in hexadecimal
//   DNAN FNAN        a double and a float whose initial value is not a number
//   GMNU GEMP GBAD   global menus 1, 2 and 99 (past the end)
//   CONV             conversion menu
//   RMNU RBAD        record-type menus 1 and 7 (past the end)
//   DTYP             device choice
//   INP OUT FLNK     input, output and forward links
//   NOAC             no access; ODDT: field type code 18
//   HUGE             string of 120 bytes, more than a text buffer holds
const std::vector<kymsdr::fieldSpec>& valuesFields();

// A device choice of "values": its link type and text.
struct deviceChoice {
    int32_t linkType;
    const char* text;
};
const std::vector<deviceChoice>& deviceChoices();

// The site as a binary definition file.
kymsdr::byteVector fileBytes();

// The site loaded into a new root; null (and a failed test) when it does not load.
ownedRoot load();

// A loaded site and a cursor on it, released together.
class siteCursor {
  public:
    siteCursor();
    siteCursor(const siteCursor&) = delete;
    siteCursor& operator=(const siteCursor&) = delete;

    // Puts the cursor on field of record (made of record type type when it
    // does not exist yet). Returns the status of the first step that fails.
    int32_t select(const char* field, const char* record = "rec1", int16_t type = VALUES);

    // The current field's value, read and written as T at fieldData.
    template <typename T> T value() const {
        T held{};
        std::memcpy(&held, cursor->fieldData, sizeof held);
        return held;
    }
    template <typename T> void setValue(T held) {
        std::memcpy(cursor->fieldData, &held, sizeof held);
    }
    // Writes a whole link value into the current field.
    void setLink(const kymsdr::linkImage& link);
    // Writes the bytes into the current text field (at most its size of them)
    // and zeroes the rest: bytes as long as the field leave it without a NUL.
    void setBytes(std::string_view bytes);

    ownedRoot root;
    ownedCursor cursor; // on root, finished before root goes
};

} // namespace valueSite
