// Internal: what the operations on a field's value share: typed reads of the
// value, and the menu or device choices that a menu or device field names.
//
// The value lies wholly inside the record's data whenever the cursor has
// one (fields.cpp checks that once, where the field is selected), so these
// reads need no further bounds; the menus come from the file and are checked
// at every step.
#pragma once

#include "dbStaticLib.h"

#include <cstdint>
#include <cstring>

// The value at the field's address, read as T.
template <typename T> inline T dbReadValue(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The menu of the cursor's current menu field (global, conversion or record
// type), or null when the field is no menu field, or any table on the way is
// missing, or an index on the way lies outside its table.
const choiceList* dbFieldMenu(const dbCursor* cursor);

// The choice text at index of menu, or null when index lies outside the menu
// or names an empty entry.
const char* dbMenuChoice(const choiceList* menu, int32_t index);

// The device choices of the cursor's record type, or null when there are none.
const devMenu* dbRecordTypeDevices(const dbCursor* cursor);
