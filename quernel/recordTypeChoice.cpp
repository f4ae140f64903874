#include "recordTypeChoice.h"

#include "dbHandles.h"

#include <vector>

namespace {

const typeDes* descriptionOf(const dbRoot& root, size_t typeIndex) {
    if (!root.recDes || typeIndex >= root.recDes->types.size()) {
        return nullptr;
    }
    return root.recDes->types[typeIndex].get();
}

} // namespace

std::optional<size_t> chooseRecordType(const dbRoot& root, const std::string& recordTypeName,
                                       bool commonMode) {
    if (!root.recType) {
        return std::nullopt;
    }
    const std::vector<const char*>& names = root.recType->names;
    for (size_t position = 0; position < names.size(); ++position) {
        if (names[position] != nullptr && (commonMode || recordTypeName == names[position])) {
            return position;
        }
    }
    return std::nullopt;
}

scratchRecord makeScratchRecord(dbCursor* cursor, size_t position, const typeDes** type) {
    const dbRoot& root = *cursor->root;
    // The lookup decides, not the name table: position 0 is never a record
    // type, so a name held only there is not found. A name without a
    // description is found, and then no record of its type can be made.
    if (dbLookupRecType(cursor, root.recType->names[position]) != 0) {
        return scratchRecord::noDescription;
    }
    // A record is made only from a description, so once it is made the
    // description is there.
    *type = descriptionOf(root, static_cast<size_t>(cursor->recTypeIndex));
    if (dbCreateRecord(cursor, "temp") != 0 || *type == nullptr) {
        return scratchRecord::notCreated;
    }
    return scratchRecord::made;
}

const char* scratchRecordMessage(scratchRecord outcome) {
    switch (outcome) {
    case scratchRecord::noDescription:
        return "No record description";
    case scratchRecord::notCreated:
        return "dbCreateRecord failed";
    case scratchRecord::made:
        break;
    }
    return "";
}

std::string quernelRefusal(dbRoot& root, const std::string& recordTypeName) {
    const std::optional<size_t> position =
        chooseRecordType(root, recordTypeName, recordTypeName == "dbCommon");
    if (!position) {
        return recordTypeName + " not found";
    }
    ownedCursor cursor(&root);
    const typeDes* type = nullptr;
    const scratchRecord outcome = makeScratchRecord(cursor.get(), *position, &type);
    if (outcome != scratchRecord::made) {
        return scratchRecordMessage(outcome);
    }
    (void)dbRemoveRecord(cursor.get());
    return {};
}
