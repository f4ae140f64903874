// The entry cursor and the selection of record types.
//
// A cursor's position is a record type, a record and a field; its scratch
// (the text buffer, the link form) survives position changes and belongs to
// the cursor alone. A root without record type names has no record types:
// lookups and walks find none and the count is 0.
#include "dbStaticLib.h"
#include "dbStaticSource.h"
#include "model/recordStore.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

void releaseScratch(dbCursor* cursor) {
    cursor->textBuffer.reset();
    cursor->linkForm.reset();
}

} // namespace

dbCursor* dbNewCursor(dbRoot* root) {
    auto cursor = std::make_unique<dbCursor>();
    cursor->root = root;
    return cursor.release();
}

void dbDeleteCursor(dbCursor* cursor) {
    if (cursor == nullptr) {
        return;
    }
    std::unique_ptr<dbCursor> owned(cursor);
    releaseScratch(cursor);
}

void dbInitCursor(dbRoot* root, dbCursor* cursor) {
    *cursor = dbCursor{};
    cursor->root = root;
}

void dbFinishCursor(dbCursor* cursor) {
    releaseScratch(cursor);
}

dbCursor* dbCopyCursor(dbCursor* cursor) {
    releaseScratch(cursor);
    dbCursor* copy = dbNewCursor(cursor->root);
    copy->recNode = cursor->recNode;
    copy->fldDes = cursor->fldDes;
    copy->fieldData = cursor->fieldData;
    copy->recTypeIndex = cursor->recTypeIndex;
    copy->fieldIndex = cursor->fieldIndex;
    return copy;
}

void dbClearCursor(dbCursor* cursor) {
    cursor->recNode = nullptr;
    cursor->fldDes = nullptr;
    cursor->fieldData = nullptr;
    cursor->recTypeIndex = 0;
    cursor->fieldIndex = 0;
}

int32_t dbLookupRecType(dbCursor* cursor, const char* name) {
    dbClearCursor(cursor);
    const recTypeTable* types = cursor->root->recType.get();
    if (types == nullptr || types->count <= 1 || name == nullptr) {
        return S_dbStatic_noRecType;
    }
    // Slots beyond the 16-bit index of a cursor cannot be selected.
    const int32_t end = std::min<int64_t>({types->count, static_cast<int64_t>(types->names.size()),
                                           std::numeric_limits<int16_t>::max() + int64_t{1}});
    for (int32_t i = 1; i < end; ++i) {
        const char* typeName = types->names[i];
        if (typeName != nullptr && std::strcmp(typeName, name) == 0) {
            cursor->recTypeIndex = static_cast<int16_t>(i);
            return 0;
        }
    }
    return S_dbStatic_noRecType;
}

int32_t dbFirstRecType(dbCursor* cursor) {
    dbClearCursor(cursor);
    cursor->recTypeIndex = 1;
    return 0;
}

int32_t dbNextRecType(dbCursor* cursor) {
    const auto next = static_cast<int16_t>(cursor->recTypeIndex + 1);
    dbClearCursor(cursor);
    const recTypeTable* types = cursor->root->recType.get();
    // Past the last 16-bit index the walk ends rather than wrapping to negative ones.
    if (types == nullptr || next < 1 || next >= types->count) {
        return S_dbStatic_noRecType;
    }
    cursor->recTypeIndex = next;
    return 0;
}

const char* dbGetRecTypeName(dbCursor* cursor) {
    const recTypeTable* types = cursor->root->recType.get();
    const int index = cursor->recTypeIndex;
    if (types == nullptr || index < 1 || index >= types->count ||
        static_cast<size_t>(index) >= types->names.size()) {
        return nullptr;
    }
    return types->names[index];
}

int32_t dbGetNRecTypes(dbCursor* cursor) {
    const recTypeTable* types = cursor->root->recType.get();
    // Slot 0 is never a record type; a count of 0 or less holds none either.
    if (types == nullptr || types->count <= 1) {
        return 0;
    }
    return types->count - 1;
}

int32_t dbCopyRecdes(dbCursor*) {
    errPrintf(-1, dbStaticSource, __LINE__, "dbCopyRecdes not implemented");
    return -1;
}
