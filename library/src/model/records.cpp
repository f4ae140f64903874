// Record instances: creation with default values, lookup by name, walks,
// renaming and removal.
//
// Each record type's records form a list in ascending name order that tools
// read directly. The list's store (recordStore.h) holds the nodes and data,
// and its ordered index finds where a name goes without walking the list; the
// directory (pvd.cpp) finds a record by name. A record's node, data and
// directory entry are made and released together, the entry always going first.
//
// Every record's data holds its name and the name's NUL: a name is refused
// when it does not fit the record type's size (S_dbStatic_nameTooLong), so a
// record type without data (recSize below 1) has no records.
#include "dbHandles.h"
#include "dbStaticSource.h"
#include "linkValue.h"
#include "model/recordStore.h"

#include <cstring>

namespace {

recNode* asRecord(ellNode* link) {
    return reinterpret_cast<recNode*>(link);
}

bool isHardwareLinkName(const char* fieldName) {
    return std::memcmp(fieldName, "INP ", 5) == 0 || std::memcmp(fieldName, "OUT ", 5) == 0;
}

} // namespace

typeDes* dbRecordTypeDes(const dbRoot* root, int recTypeIndex) {
    const recDesTable* table = root->recDes.get();
    if (table == nullptr || recTypeIndex < 1 || recTypeIndex >= table->count ||
        static_cast<size_t>(recTypeIndex) >= table->types.size()) {
        return nullptr;
    }
    return table->types[recTypeIndex].get();
}

recList* dbRecordList(const dbRoot* root, int recTypeIndex) {
    const recListTable* table = root->recLists.get();
    if (table == nullptr || recTypeIndex < 1 || recTypeIndex >= table->count ||
        static_cast<size_t>(recTypeIndex) >= table->lists.size()) {
        return nullptr;
    }
    return table->lists[recTypeIndex].get();
}

void dbFillRecordDefaults(dbRoot* root, uint8_t* data, int recTypeIndex) {
    const typeDes* des = dbRecordTypeDes(root, recTypeIndex);
    if (des == nullptr || data == nullptr) {
        return;
    }
    bool hasDevice = false;
    uint8_t* hardwareLink = nullptr;
    const size_t count = des->nFields > 0 ? static_cast<size_t>(des->nFields) : 0;
    for (size_t k = 0; k < count && k < des->fields.size(); ++k) {
        const fldDes* field = des->fields[k].get();
        if (field == nullptr) {
            continue;
        }
        if (field->fieldType == DBF_DEVICE) {
            hasDevice = true;
        }
        uint8_t* value = dbFieldValueIn(data, des->recSize, field);
        // The later of INP and OUT is the hardware link, even when its value
        // lies outside the data: then no link takes the device's link type.
        if (dbIsLinkFieldType(field->fieldType) && isHardwareLinkName(field->fldName)) {
            hardwareLink = value;
        }
        if (value == nullptr) {
            continue;
        }
        if (dbIsScalarFieldType(field->fieldType)) {
            std::memcpy(value, field->initial, static_cast<size_t>(dbFieldValueWidth(field)));
        } else if (dbIsLinkFieldType(field->fieldType)) {
            linkSetConstantZero(value);
        } // texts and fields without access stay zero
    }

    // A new hardware link starts with the link type of the first device choice.
    const devMenuTable* devices = root->choiceDev.get();
    if (!hasDevice || hardwareLink == nullptr || devices == nullptr ||
        static_cast<size_t>(recTypeIndex) >= devices->types.size()) {
        return;
    }
    const devMenu* menu = devices->types[recTypeIndex].get();
    if (menu != nullptr && menu->count >= 1 && !menu->options.empty() && menu->options[0]) {
        linkSet(hardwareLink, linkLayout::type, static_cast<uint32_t>(menu->options[0]->linkType));
    }
}

int32_t dbPrepareNewRecord(dbCursor* cursor, int16_t recTypeIndex, const char* name,
                           size_t length) {
    dbRoot* root = cursor->root;
    if (length > RECORD_NAME_MAX) {
        return S_dbStatic_nameTooLong;
    }
    dbClearCursor(cursor);
    if (dbLookupRecord(cursor, name) == 0) {
        return S_dbStatic_recExists;
    }
    dbClearCursor(cursor);

    const typeDes* des = dbRecordTypeDes(root, recTypeIndex);
    recList* list = dbRecordList(root, recTypeIndex);
    if (des == nullptr || list == nullptr) {
        return S_dbStatic_noRecType;
    }
    if (static_cast<int32_t>(length) + 1 > des->recSize) {
        return S_dbStatic_nameTooLong; // the data could not hold the name and its NUL
    }
    if (!list->records) {
        list->records = std::make_unique<ellList>();
    }
    return 0;
}

int32_t dbCreateRecord(dbCursor* cursor, const char* name) {
    dbRoot* root = cursor->root;
    const int16_t recTypeIndex = cursor->recTypeIndex;
    if (name == nullptr) {
        name = "";
    }
    const size_t length = std::strlen(name);
    if (const int32_t status = dbPrepareNewRecord(cursor, recTypeIndex, name, length);
        status != 0) {
        return status;
    }
    // Listed already under a name no lookup finds (one holding a period):
    // the directory would refuse it too.
    if (pvdFind(root, name) != nullptr) {
        errPrintf(-1, dbStaticSource, __LINE__, "Logic Err: Could not add to PVD");
        return -1;
    }
    recList* list = dbRecordList(root, recTypeIndex);
    recordStore& store = dbStoreOf(list);
    recNode* node = store.makeRecord(dbRecordTypeDes(root, recTypeIndex)->recSize);
    node->recTypeIndex = recTypeIndex;
    dbFillRecordDefaults(root, node->data, recTypeIndex);
    // The name goes in last: a default of a field laid over it must not change it.
    std::memcpy(node->data, name, length + 1);

    // A record the directory refuses is not kept: a listed record that no
    // lookup finds could never be removed cleanly.
    if (pvdInsert(root, recTypeIndex, node) == nullptr) {
        store.release(node);
        errPrintf(-1, dbStaticSource, __LINE__, "Logic Err: Could not add to PVD");
        return -1;
    }
    size_t left = 1;
    dbInsertInOrder(list, 1, [&] { return left-- > 0 ? node : nullptr; });

    cursor->recTypeIndex = recTypeIndex;
    cursor->recNode = node;
    return 0;
}

int32_t dbRemoveRecord(dbCursor* cursor) {
    recNode* node = cursor->recNode;
    if (node == nullptr) {
        return -1;
    }
    pvdRemove(cursor->root, node);
    if (recList* list = dbRecordList(cursor->root, node->recTypeIndex);
        list && list->records && list->store && list->store->index.contains(node)) {
        ellDelete(list->records.get(), &node->links);
        list->store->index.erase(node);
        list->store->release(node); // the data goes with the node's block
    }
    cursor->recNode = nullptr;
    cursor->fieldData = nullptr;
    return 0;
}

int32_t dbLookupRecord(dbCursor* cursor, const char* text) {
    dbClearCursor(cursor);
    if (text == nullptr) {
        return S_dbStatic_noRecord;
    }
    char name[RECORD_NAME_MAX + 1];
    int length = 0;
    while (length < RECORD_NAME_MAX && text[length] != '\0' && text[length] != '.') {
        name[length] = text[length];
        ++length;
    }
    name[length] = '\0';
    const pvdEntry* entry = pvdLookup(cursor->root, name, length);
    if (entry == nullptr) {
        return S_dbStatic_noRecord;
    }
    cursor->recNode = entry->node();
    cursor->recTypeIndex = entry->recTypeIndex();
    if (text[length] == '.') {
        return dbFindField(cursor, text + length + 1);
    }
    return 0;
}

int32_t dbGotoFirstRecord(dbCursor* cursor) {
    const int16_t recTypeIndex = cursor->recTypeIndex;
    dbClearCursor(cursor);
    if (recTypeIndex < 1) {
        return S_dbStatic_noRecType;
    }
    cursor->recTypeIndex = recTypeIndex;
    const recList* list = dbRecordList(cursor->root, recTypeIndex);
    if (list == nullptr || !list->records || list->records->first == nullptr) {
        return S_dbStatic_noRecord;
    }
    cursor->recNode = asRecord(list->records->first);
    return 0;
}

int32_t dbGotoNextRecord(dbCursor* cursor) {
    if (cursor->recNode == nullptr) {
        return S_dbStatic_noRecord;
    }
    ellNode* next = cursor->recNode->links.next;
    cursor->recNode = next != nullptr ? asRecord(next) : nullptr;
    cursor->fieldData = nullptr;
    return next != nullptr ? 0 : S_dbStatic_noRecord;
}

int32_t dbCountRecords(dbCursor* cursor) {
    if (cursor->recTypeIndex < 1) {
        return S_dbStatic_noRecType;
    }
    const recList* list = dbRecordList(cursor->root, cursor->recTypeIndex);
    if (list == nullptr || !list->records) {
        return 0;
    }
    return list->records->count;
}

const char* dbCurrentRecordName(dbCursor* cursor) {
    return cursor->recNode != nullptr ? reinterpret_cast<const char*>(cursor->recNode->data)
                                      : nullptr;
}

int32_t dbChangeRecordName(dbCursor* cursor, const char* newName) {
    if (newName == nullptr) {
        newName = "";
    }
    const size_t length = std::strlen(newName);
    if (length > RECORD_NAME_MAX) {
        return S_dbStatic_nameTooLong;
    }
    recNode* node = cursor->recNode;
    if (node == nullptr) {
        return S_dbStatic_noRecord;
    }
    if (static_cast<int32_t>(length) + 1 > node->dataSize) {
        return S_dbStatic_nameTooLong;
    }
    ownedCursor probe(cursor->root);
    const bool taken = dbLookupRecord(probe.get(), newName) == 0;
    // The whole name too: one holding a period is not found through a lookup,
    // and the directory would refuse it only after the old name was gone.
    if (taken || pvdFind(cursor->root, newName) != nullptr) {
        return S_dbStatic_recExists;
    }

    dbRoot* root = cursor->root;
    recList* list = dbRecordList(root, node->recTypeIndex);
    if (list == nullptr || !list->records || !list->store || !list->store->index.contains(node)) {
        return S_dbStatic_noRecord; // not a record of this root's lists
    }
    pvdRemove(root, node);
    // Out of the index and the list before its name changes, back in under the new one.
    list->store->index.erase(node);
    ellDelete(list->records.get(), &node->links);
    std::memcpy(node->data, newName, length + 1);
    const pvdEntry* entry = pvdInsert(root, node->recTypeIndex, node);
    size_t left = 1;
    dbInsertInOrder(list, 1, [&] { return left-- > 0 ? node : nullptr; });
    if (entry == nullptr) {
        errPrintf(-1, dbStaticSource, __LINE__, "Logic Err: Could not add to PVD");
        return -1;
    }
    return 0;
}

int32_t dbCopyRecord(dbCursor*) {
    errPrintf(-1, dbStaticSource, __LINE__, "dbCopyRecord not implemented");
    return -1;
}

void dbReleaseRecords(dbRoot* root) {
    if (!root->recLists) {
        return;
    }
    for (auto& list : root->recLists->lists) {
        if (!list || !list->records) {
            continue;
        }
        while (list->records->first != nullptr) {
            recNode* node = asRecord(list->records->first);
            pvdRemove(root, node);
            ellDelete(list->records.get(), &node->links);
        }
    }
    root->recLists.reset(); // every list with its blocks of nodes and data
}
