// Names the two renderings of a walk give to what a section holds.
#pragma once

#include "dbFileWalk.h"
#include "dbNames.h"

#include <cstddef>
#include <cstdint>

// The name of record type slot in names, or null for a slot without one.
inline const char* slotName(const recTypeTable* names, size_t slot) {
    if (names == nullptr || slot >= names->names.size()) {
        return nullptr;
    }
    return names->names[slot];
}

// Which menu a field's value chooses from.
enum class fieldMenu {
    none,       // the field holds no choice
    global,     // global menu menuIndex
    conversion, // the conversion menu
    recordType, // menu menuIndex of the record type
    device,     // the record type's device choices
};

inline fieldMenu menuOf(const fldDes& field) {
    switch (field.fieldType) {
    case DBF_MENU_GLOBAL:
        return fieldMenu::global;
    case DBF_MENU_CONVERT:
        return fieldMenu::conversion;
    case DBF_MENU_RECORD:
        return fieldMenu::recordType;
    case DBF_DEVICE:
        return fieldMenu::device;
    default:
        return fieldMenu::none;
    }
}

// The name of global menu index, or null beyond the eleven.
inline const char* globalMenuName(int64_t index) {
    return index >= 0 && index < GLOBAL_MENU_COUNT ? globalMenuNames[index] : nullptr;
}

// The words for a fate.
inline const char* fateName(dbSectionFate fate) {
    switch (fate) {
    case dbSectionFate::loaded:
        return "loaded";
    case dbSectionFate::discarded:
        return "discarded";
    case dbSectionFate::refused:
        return "refused";
    }
    return "refused";
}
