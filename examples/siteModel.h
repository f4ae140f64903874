// The sample site as tables: the fields of every record type, with the codes
// spelled out here so that the generator needs nothing but the file builder.
#pragma once

#include "kymsdrBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace site {

// Field types.
enum : int16_t {
    STRING = 0,
    CHAR = 1,
    UCHAR = 2,
    SHORT = 3,
    USHORT = 4,
    LONG = 5,
    ULONG = 6,
    FLOAT = 7,
    DOUBLE = 8,
    ENUM = 9,
    MENU_GLOBAL = 10,
    MENU_CONVERT = 11,
    MENU_RECORD = 12,
    DEVICE = 13,
    INLINK = 14,
    OUTLINK = 15,
    FWDLINK = 16,
    NOACCESS = 17
};

// Prompt groups.
enum : int16_t {
    GUI_COMMON = 1,
    GUI_ALARMS = 2,
    GUI_BITS1 = 3,
    GUI_CALC = 5,
    GUI_CONVERT = 8,
    GUI_DISPLAY = 9,
    GUI_INPUTS = 11,
    GUI_LINKS = 12,
    GUI_OUTPUT = 15,
    GUI_SCAN = 25
};

// Special-handling codes.
enum : int16_t {
    SPC_NOMOD = 1,
    SPC_DBADDR = 2,
    SPC_SCAN = 3,
    SPC_HDWLINK = 4,
    SPC_ALARMACK = 5,
    SPC_AS = 6,
    SPC_MOD = 100,
    SPC_RESET = 101,
    SPC_LINCONV = 102,
    SPC_CALC = 103
};

// Global menu indices.
enum : int16_t {
    menuYesNo = 0,
    menuScan = 1,
    menuAlarmSevr = 2,
    menuAlarmStat = 3,
    menuArrType = 4,
    menuOmsl = 5,
    menuLinr = 6,
    menuFtype = 7,
    menuCompress = 8,
    menuPriority = 9,
    menuIvoa = 10
};

// Link types.
enum : int32_t {
    CONSTANT = 0,
    PV_LINK = 1,
    VME_IO = 2,
    CAMAC_IO = 3,
    AB_IO = 4,
    GPIB_IO = 5,
    BITBUS_IO = 6,
    INST_IO = 12
};

// One field as the site defines it; offsets are laid out from the order.
struct siteField {
    const char* name;          // field name, up to four characters
    int16_t fieldType;         // one of the field types above
    const char* prompt = "";   // up to 23 characters
    int16_t promptGroup = 0;   // GUI_*; 0: not prompted
    int16_t size = 0;          // 0: the natural size of the type
    int16_t specialCode = 0;   // SPC_*
    int16_t ppFlag = 0;        // process passive
    int16_t interestLevel = 0; // interest level
    int16_t accessLevel = 1;   // 0 for the few fields of level ASL0
    int16_t menuIndex = 0;     // global or record type menu
    int16_t hexBase = 0;       // shown in hexadecimal
    kymsdr::initialBytes initialValue{};
    const char* cType = nullptr; // C type of a no-access field ("void\t\t*" for a pointer)
    bool isPad = false;          // a pad that the header marks "Created Pad"

    // Setters that keep a table row on one line.
    siteField sized(int16_t bytes) const {
        return with([&](siteField& f) { f.size = bytes; });
    }
    siteField special(int16_t code) const {
        return with([&](siteField& f) { f.specialCode = code; });
    }
    siteField pp() const {
        return with([](siteField& f) { f.ppFlag = 1; });
    }
    siteField interest(int16_t level) const {
        return with([&](siteField& f) { f.interestLevel = level; });
    }
    siteField asl0() const {
        return with([](siteField& f) { f.accessLevel = 0; });
    }
    siteField menu(int16_t index) const {
        return with([&](siteField& f) { f.menuIndex = index; });
    }
    siteField hex() const {
        return with([](siteField& f) { f.hexBase = 1; });
    }
    siteField initial(kymsdr::initialBytes value) const {
        return with([&](siteField& f) { f.initialValue = value; });
    }
    siteField declared(const char* type) const {
        return with([&](siteField& f) { f.cType = type; });
    }
    siteField pad() const {
        return with([](siteField& f) { f.isPad = true; });
    }

  private:
    template <typename Change> siteField with(Change change) const {
        siteField copy = *this;
        change(copy);
        return copy;
    }
};

// A table row: name, type, prompt and prompt group; the rest through the setters.
inline siteField row(const char* name, int16_t fieldType, const char* prompt = "",
                     int16_t promptGroup = 0) {
    return siteField{name, fieldType, prompt, promptGroup};
}

struct siteRecordType {
    const char* name;              // record type name
    std::vector<siteField> fields; // own fields, after the common ones
};

// The fields common to every record type, ending with FLNK.
const std::vector<siteField>& commonFields();
// The record types of the site, in record type index order from 1.
const std::vector<siteRecordType>& recordTypes();

// A field placed in the record: its description and its C declaration line.
struct placedField {
    kymsdr::fieldSpec described;
    std::string declaration; // one header line, tab-indented, without line break
};

// Lays the fields out at naturally aligned offsets; recSize is rounded up to 8.
std::vector<placedField> layOut(const std::vector<siteField>& fields, int16_t& recSize);

} // namespace site
