// Selection of fields by name and in field order, and what a field is.
//
// Field offsets and sizes come from the definition file and are not checked
// when it is read. So the one place that turns a field into an address,
// dbFieldValueAddress, gives one only when the whole value lies inside the
// record's data; a field outside it is selected without a value (fieldData null).
#include "dbStaticLib.h"
#include "dbStaticSource.h"
#include "linkValue.h"
#include "model/recordStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

const typeDes* currentTypeDes(const dbCursor* cursor) {
    return dbRecordTypeDes(cursor->root, cursor->recTypeIndex);
}

// Fields of des that a walk may visit: as the file counts them, within what was read.
int fieldSlots(const typeDes* des) {
    const int count = des->nFields > 0 ? des->nFields : 0;
    return std::min<int>(count, static_cast<int>(des->fields.size()));
}

// Selects field index of des (non-null description) in the cursor.
void selectField(dbCursor* cursor, int16_t index, fldDes* field) {
    cursor->fldDes = field;
    cursor->fieldIndex = index;
    cursor->fieldData =
        cursor->recNode != nullptr ? dbFieldValueAddress(cursor->recNode, field) : nullptr;
}

// Walks from field index start to the first (prompted) field.
int32_t walkFields(dbCursor* cursor, int start, int32_t promptedOnly) {
    const typeDes* des = currentTypeDes(cursor);
    if (des == nullptr) {
        return S_dbStatic_noRecType;
    }
    const int slots = fieldSlots(des);
    for (int index = start; index >= 0 && index < slots; ++index) {
        fldDes* field = des->fields[index].get();
        if (field == nullptr) {
            break;
        }
        if (promptedOnly == 0 || field->promptGroup != 0) {
            selectField(cursor, static_cast<int16_t>(index), field);
            return 0;
        }
    }
    cursor->fieldIndex = 0;
    cursor->fldDes = nullptr;
    cursor->fieldData = nullptr;
    return S_dbStatic_noField;
}

} // namespace

static_assert(dbLinkValueWidth == linkValueSize, "a link field's width is its link value's");

int32_t dbFieldValueWidth(const fldDes* field) {
    const dbFieldTypeFacts* facts = dbFieldTypeOf(field->fieldType);
    return facts != nullptr && facts->valueWidth > 0 ? facts->valueWidth : field->size;
}

uint8_t* dbFieldValueIn(uint8_t* data, int32_t dataSize, const fldDes* field) {
    const int32_t width = dbFieldValueWidth(field);
    const int32_t offset = field->offset;
    if (data == nullptr || width < 1 || offset < 0 || offset + width > dataSize) {
        return nullptr;
    }
    return data + offset;
}

uint8_t* dbFieldValueAddress(const recNode* node, const fldDes* field) {
    return dbFieldValueIn(node->data, node->dataSize, field);
}

int32_t dbFindField(dbCursor* cursor, const char* name) {
    if (cursor->recNode == nullptr) {
        return S_dbStatic_noRecord;
    }
    const typeDes* des = currentTypeDes(cursor);
    if (des == nullptr) {
        return S_dbStatic_noRecType;
    }

    // The key: up to four characters, blank padded; a blank first one means VAL.
    char key[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && name != nullptr && name[i] != '\0'; ++i) {
        key[i] = name[i];
    }
    if (key[0] == ' ') {
        key[0] = 'V';
        key[1] = 'A';
        key[2] = 'L';
        key[3] = ' ';
    }
    const uint32_t wanted = static_cast<uint32_t>(static_cast<uint8_t>(key[0])) |
                            static_cast<uint32_t>(static_cast<uint8_t>(key[1])) << 8 |
                            static_cast<uint32_t>(static_cast<uint8_t>(key[2])) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(key[3])) << 24;

    // Binary search with 16-bit bounds over what the file gave; never outside the arrays.
    const int searchable = std::min<int>({des->nFields > 0 ? des->nFields : 0,
                                          static_cast<int>(des->sortedNames.size()),
                                          static_cast<int>(des->sortedIndex.size())});
    int16_t low = 0;
    auto high = static_cast<int16_t>(searchable - 1);
    int16_t middle = 0;
    for (;;) {
        if (high < low) {
            return S_dbStatic_noField;
        }
        middle = static_cast<int16_t>((low + high) / 2);
        const uint32_t probe = des->sortedNames[middle];
        if (probe == wanted) {
            break;
        }
        if (probe > wanted) {
            high = static_cast<int16_t>(middle - 1);
        } else {
            low = static_cast<int16_t>(middle + 1);
        }
    }

    const int16_t index = des->sortedIndex[middle];
    if (index < 0 || index >= fieldSlots(des) || !des->fields[index]) {
        return S_dbStatic_noRecType;
    }
    selectField(cursor, index, des->fields[index].get());
    return 0;
}

int32_t dbGotoFirstField(dbCursor* cursor, int32_t promptedOnly) {
    return walkFields(cursor, 0, promptedOnly);
}

int32_t dbGotoNextField(dbCursor* cursor, int32_t promptedOnly) {
    return walkFields(cursor, cursor->fieldIndex + 1, promptedOnly);
}

int32_t dbGetFieldType(dbCursor* cursor) {
    if (cursor->fldDes == nullptr) {
        dbReportEntryError(cursor, S_dbStatic_noFldDes, "dbGetFieldType");
        return S_dbStatic_noFldDes;
    }
    // DBF_NOACCESS, and codes no field type has: nothing the library can access.
    return dbFieldClassOf(cursor->fldDes->fieldType);
}

int32_t dbGetNFields(dbCursor* cursor, int32_t promptedOnly) {
    const typeDes* des = currentTypeDes(cursor);
    if (des == nullptr) {
        return -1;
    }
    const int count = des->nFields > 0 ? des->nFields : 0;
    int32_t fields = 0;
    for (int index = 0; index < count; ++index) {
        const fldDes* field =
            static_cast<size_t>(index) < des->fields.size() ? des->fields[index].get() : nullptr;
        if (field == nullptr) {
            errPrintf(-1, dbStaticSource, __LINE__, "Logic Error dbGetNFields");
            return 0;
        }
        if (promptedOnly == 0 || field->promptGroup != 0) {
            ++fields;
        }
    }
    return fields;
}

const char* dbCurrentFieldName(dbCursor* cursor) {
    return cursor->fldDes != nullptr ? cursor->fldDes->fldName : nullptr;
}

const char* dbCurrentFieldPrompt(dbCursor* cursor) {
    return cursor->fldDes != nullptr ? cursor->fldDes->prompt : nullptr;
}

int32_t dbCurrentPromptGroup(dbCursor* cursor) {
    return cursor->fldDes != nullptr ? cursor->fldDes->promptGroup : 0;
}

void dbReportEntryError(dbCursor* cursor, int32_t status, const char* message) {
    // Composed in 200 bytes; a longer text is cut at 199 characters.
    char text[200];
    size_t used = 0;
    auto append = [&](const char* part, int length) {
        if (used + 1 >= sizeof text) {
            return;
        }
        const int wrote = std::snprintf(text + used, sizeof text - used, "%.*s", length, part);
        if (wrote > 0) {
            used = std::min(used + static_cast<size_t>(wrote), sizeof text - 1);
        }
    };
    text[0] = '\0';
    const recTypeTable* types = cursor->root->recType.get();
    const int index = cursor->recTypeIndex;
    if (types != nullptr && index >= 1 && index < types->count &&
        static_cast<size_t>(index) < types->names.size() && types->names[index] != nullptr) {
        append("RecordType:", 11);
        append(types->names[index], static_cast<int>(std::strlen(types->names[index])));
    }
    if (cursor->recNode != nullptr) {
        const std::string_view name = recordName(cursor->recNode);
        append(" Record:", 8);
        append(name.data(), static_cast<int>(name.size()));
    }
    if (cursor->fldDes != nullptr) {
        append(" Field:", 7);
        const char* fieldName = cursor->fldDes->fldName;
        const void* end = std::memchr(fieldName, '\0', sizeof cursor->fldDes->fldName);
        append(fieldName, end != nullptr
                              ? static_cast<int>(static_cast<const char*>(end) - fieldName)
                              : static_cast<int>(sizeof cursor->fldDes->fldName));
    }
    append("\n", 1);
    if (message != nullptr) {
        append(message, static_cast<int>(std::strlen(message)));
    }
    errPrintf(status, dbStaticSource, __LINE__, text);
}
