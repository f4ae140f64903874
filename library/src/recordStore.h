// Internal: release of the records and directory that a root holds.
#pragma once

#include "dbStaticLib.h"

// Releases every record of every record type, removing each from the directory
// first, then the record lists. The directory itself stays.
void dbReleaseRecords(dbRoot* root);
