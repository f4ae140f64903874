// The record type that the field value fuzz target stores texts into, shared
// with its seed generator: one field of every field type (integers in both
// bases, strings short, calculated and longer than the cursor's text buffer),
// menus present, empty and missing, and a device choice of every link type.
// The last field ends exactly at the end of the record's data, so that a write
// past a value is a write past the allocation.
#pragma once

#include "dbHandles.h"
#include "kymsdrBuilder.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace fieldValueSite {

inline constexpr const char* recordTypeName = "every";

struct fieldOf {
    const char* name;
    int16_t type;
    int16_t size;
    int16_t menuIndex = 0;
    int16_t hexBase = 0;
    int16_t special = 0;
};

// In field order; the record's data is their sizes laid one after the other.
inline const std::vector<fieldOf>& fields() {
    static const std::vector<fieldOf> list = {
        {"NAME", DBF_STRING, 29},
        {"CHAR", DBF_CHAR, 1},
        {"UCHR", DBF_UCHAR, 1},
        {"SHRT", DBF_SHORT, 2},
        {"USHR", DBF_USHORT, 2},
        {"LONG", DBF_LONG, 4},
        {"ULNG", DBF_ULONG, 4},
        {"FLT", DBF_FLOAT, 4},
        {"DBL", DBF_DOUBLE, 8},
        {"ENUM", DBF_ENUM, 2},
        {"XCHR", DBF_CHAR, 1, 0, 1},
        {"XSHR", DBF_SHORT, 2, 0, 1},
        {"XLNG", DBF_LONG, 4, 0, 1},
        {"XULN", DBF_ULONG, 4, 0, 1},
        {"GMNU", DBF_MENU_GLOBAL, 2, 0},
        {"GEMP", DBF_MENU_GLOBAL, 2, 1},
        {"GBAD", DBF_MENU_GLOBAL, 2, 9},
        {"GNEG", DBF_MENU_GLOBAL, 2, -1},
        {"CONV", DBF_MENU_CONVERT, 2},
        {"RMNU", DBF_MENU_RECORD, 2, 0},
        {"RBAD", DBF_MENU_RECORD, 2, 5},
        {"DTYP", DBF_DEVICE, 2},
        {"INP", DBF_INLINK, 48},
        {"OUT", DBF_OUTLINK, 48},
        {"FLNK", DBF_FWDLINK, 48},
        {"NOAC", DBF_NOACCESS, 4},
        {"ODDT", 18, 4},
        {"CALC", DBF_STRING, 40, 0, 0, SPC_CALC},
        {"TINY", DBF_STRING, 1},
        {"LONS", DBF_STRING, 150},
    };
    return list;
}

inline kymsdr::byteVector fileBytes() {
    kymsdr::recordTypeSpec every;
    int16_t offset = 0;
    for (const fieldOf& f : fields()) {
        every.fields.push_back(kymsdr::fieldSpec{.prompt = f.name,
                                                 .name = f.name,
                                                 .offset = offset,
                                                 .size = f.size,
                                                 .special = f.special,
                                                 .fieldType = f.type,
                                                 .menuIndex = f.menuIndex,
                                                 .hexBase = f.hexBase});
        offset = static_cast<int16_t>(offset + f.size);
    }
    every.recSize = offset;

    kymsdr::devChoiceList devices;
    for (const int32_t linkType : {0, 2, 3, 4, 5, 6, 12, 13, 14, 15, 1, 10, 99}) {
        devices.emplace_back(
            kymsdr::devChoiceSpec{.linkType = linkType, .text = "dev" + std::to_string(linkType)});
    }
    devices.emplace_back(kymsdr::devChoiceSpec{.linkType = 2});
    devices.emplace_back(std::nullopt);

    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, recordTypeName});
    file.recordDescriptions({std::nullopt, every});
    file.globalMenus(
        {kymsdr::textList{"Passive", "Event", std::nullopt, "1 second"}, kymsdr::textList{}});
    file.convMenu({"NO CONVERSION", "SLOPE", "LINEAR"});
    file.recordTypeMenus({std::nullopt, kymsdr::menuList{kymsdr::textList{"NO_ALARM", "MINOR"}}});
    file.deviceChoices({std::nullopt, devices});
    return file.bytes();
}

// The site loaded into a new root, or null.
inline ownedRoot load() {
    kymsdr::byteVector bytes = fileBytes();
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    ownedRoot root = newOwnedRoot();
    const int32_t status = dbRead(root.get(), stream);
    (void)std::fclose(stream);
    if (status != 0) {
        return nullptr;
    }
    return root;
}

} // namespace fieldValueSite
