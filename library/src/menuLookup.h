// Internal: the menu a choice field of the cursor's record type chooses from,
// found the same way by every operation that reads or stores a choice.
//
// Every index on the way (the field's menuIndex, the cursor's record type
// index) is a signed 16-bit number widened with its sign and compared unsigned
// with its table's count, so a negative index never names a menu; an absent
// table, an index not below the count or an empty entry means no menu.
#pragma once

#include "dbStaticLib.h"

// The menu of the cursor's current field when it is a DBF_MENU_GLOBAL,
// DBF_MENU_CONVERT or DBF_MENU_RECORD field, else null.
const choiceList* dbFieldMenu(const dbCursor* cursor);

// The device choices of the cursor's record type when the current field is a
// DBF_DEVICE field, else null.
const devMenu* dbFieldDeviceMenu(const dbCursor* cursor);
