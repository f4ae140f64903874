// One field block compared with the field description it was written from,
// attribute by attribute: what each line of the file stands for, or what its
// absence stands for, must be the description's own value.
#pragma once

#include "compareSupport.h"

#include "dbModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace verify::detail {

// What the source says of one field that gets a block.
struct expectedField {
    const fldDes* description = nullptr; // the field's description
    std::string name;                    // its name up to the padding blanks
    std::string declaration{};           // a field without access: its header declaration
    std::optional<std::string> menu{};   // a menu field: the name of its menu, none when the
                                         // definition file has no such menu
};

// Compares a block with its field; recordType names the record type in items.
void compareField(const asciiField& written, const expectedField& source,
                  std::string_view recordType, differenceList& differences);

} // namespace verify::detail
