// Internal: what the record, field and record section code share.
#pragma once

#include "dbStaticLib.h"

// Releases every record of every record type, removing each from the directory
// first, then the record lists. The directory itself stays.
void dbReleaseRecords(dbRoot* root);

// The description of record type index, or null when the index is not a
// record type with a description.
typeDes* dbRecordTypeDes(const dbRoot* root, int recTypeIndex);

// The record list of record type index, or null when it has none.
recList* dbRecordList(const dbRoot* root, int recTypeIndex);

// The directory entry of exactly this name (whole, NUL-ended), or null.
pvdEntry* pvdFind(const dbRoot* root, const char* name);
