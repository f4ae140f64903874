// What quernel needs of the definition file alone for one record type: the
// type in the name table, its description, and the scratch record "temp" it
// reads the field defaults from. The run decides through these, and so do
// the programs that report on a file for quernel (the inspector), so that
// none can tell the user otherwise than quernel would.
#pragma once

#include "dbStaticLib.h"

#include <cstddef>
#include <optional>
#include <string>

// The position in the record type name table of the type to write: the first
// named one in commonMode, else the first with exactly that name. None when
// the file has none: quernel says "<name> not found".
std::optional<size_t> chooseRecordType(const dbRoot& root, const std::string& recordTypeName,
                                       bool commonMode);

// What became of making the scratch record.
enum class scratchRecord {
    made,          // the cursor stands on it
    noDescription, // "No record description": the lookup does not find the type
    notCreated,    // "dbCreateRecord failed"
};

// Selects the type at position of the name table and makes the scratch
// record of it; type is its description once made.
scratchRecord makeScratchRecord(dbCursor* cursor, size_t position, const typeDes** type);

// quernel's message for a scratch record not made.
const char* scratchRecordMessage(scratchRecord outcome);

// Why quernel would refuse the file for recordTypeName ("dbCommon": the
// common fields), as it prints it; empty when it would go on to the header.
// The scratch record is made as a run makes it, and removed again, so that
// root is left as it was.
std::string quernelRefusal(dbRoot& root, const std::string& recordTypeName);
