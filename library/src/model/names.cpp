// Names printed by the conversion tools.
#include "dbNames.h"

#include <array>

// Entries are found by position, so "menuScan" is entry 1; a bound larger than the list would
// leave null pointers at its end.
const char* const globalMenuNames[GLOBAL_MENU_COUNT] = {
    "menuYesNo", "menuScan",  "menuAlarmSevr", "menuAlarmStat", "menuArrType", "menuOmsl",
    "menuLinr",  "menuFtype", "menuCompress",  "menuPriority",  "menuIvoa",
};

// The link type is the position in the table. Null comes back for values outside 0 to 15 and also
// for the gaps at 7, 8 and 9, so 6 gives "BITBUS_IO", 7 null and 10 "DB_LINK".
const char* linkTypeName(int32_t linkType) {
    static constexpr std::array<const char*, 16> names = {
        "CONSTANT", "PV_LINK", "VME_IO",  "CAMAC_IO", "AB_IO",   "GPIB_IO",   "BITBUS_IO", nullptr,
        nullptr,    nullptr,   "DB_LINK", "CA_LINK",  "INST_IO", "BBGPIB_IO", "RF_IO",     "VXI_IO",
    };
    // Negative values must be caught before the cast to size_t, which would turn them into huge
    // indexes.
    if (linkType < 0 || linkType >= static_cast<int32_t>(names.size())) {
        return nullptr;
    }
    return names[static_cast<size_t>(linkType)];
}

const char* fieldTypeCodeName(int32_t fieldType) {
    static constexpr std::array<const char*, 18> names = {
        "DBF_STRING",      "DBF_CHAR",         "DBF_UCHAR",       "DBF_SHORT",  "DBF_USHORT",
        "DBF_LONG",        "DBF_ULONG",        "DBF_FLOAT",       "DBF_DOUBLE", "DBF_ENUM",
        "DBF_MENU_GLOBAL", "DBF_MENU_CONVERT", "DBF_MENU_RECORD", "DBF_DEVICE", "DBF_INLINK",
        "DBF_OUTLINK",     "DBF_FWDLINK",      "DBF_NOACCESS",
    };
    if (fieldType < 0 || fieldType >= static_cast<int32_t>(names.size())) {
        return nullptr;
    }
    return names[static_cast<size_t>(fieldType)];
}

// Copies prefix unchanged and appends one character per byte of choiceText, so "menuScan" and "1
// second" give "menuScan1_second".
std::string choiceIdentifier(const char* prefix, const char* choiceText) {
    std::string identifier = prefix;
    for (const char* c = choiceText; *c != '\0'; ++c) {
        // Plain ASCII ranges keep the result independent of the locale; each byte of a multi-byte
        // character becomes its own underscore.
        const bool alphanumeric =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        identifier += alphanumeric ? *c : '_';
    }
    return identifier;
}
