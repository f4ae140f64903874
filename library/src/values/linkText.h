// Internal: the reading of a link field's text, shared by dbPutString.
#pragma once

#include "dbStaticLib.h"

// Stores text into the current field, a link with a value, by the link type it
// holds: a constant or a PV link by what the text is, a hardware address by the
// letters of its kind. Returns 0 or S_dbStatic_badValue.
int32_t dbPutLinkText(dbCursor* cursor, const char* text);
