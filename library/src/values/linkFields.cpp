// The link fields of a record type, and the PV operations on the current link.
//
// A link field selected through the cursor has a value only when all 48 bytes
// lie inside the record's data (fields.cpp), so every operation here first
// checks that the current field is a link with a value and then reads and
// writes the value through the linkValue.h accessors alone.
//
// The conversions touch exactly the bytes they must: making a constant of a PV
// link clears the 8 bytes of the constant and nothing else; making a PV link of
// a constant writes the two flags and the first byte of each name. Callers that
// walk a record's links rely on the bytes they did not ask to change.
#include "dbStaticLib.h"
#include "linkValue.h"
#include "model/recordStore.h"

#include <algorithm>
#include <cstring>

namespace {

// A field name of three characters, stored blank-padded or ending in NUL.
bool namedAs(const fldDes* field, const char* name) {
    return std::memcmp(field->fldName, name, 3) == 0 &&
           (field->fldName[3] == ' ' || field->fldName[3] == '\0');
}

// The first checks of the PV operations: -1 without a field value, badLink
// for a field that holds no link. Sets link to the value on success.
int32_t currentLink(dbCursor* cursor, uint8_t*& link) {
    if (cursor->fldDes == nullptr || cursor->fieldData == nullptr) {
        return -1;
    }
    if (!dbIsLinkFieldType(cursor->fldDes->fieldType)) {
        return S_dbStatic_badLink;
    }
    link = cursor->fieldData;
    return 0;
}

uint32_t linkType(const uint8_t* link) {
    return linkGet(link, linkLayout::type);
}

} // namespace

int32_t dbGetNLinks(dbCursor* cursor) {
    const typeDes* des = dbRecordTypeDes(cursor->root, cursor->recTypeIndex);
    return des != nullptr ? des->nLinks : -1;
}

int32_t dbGotoLink(dbCursor* cursor, int32_t linkNumber) {
    if (cursor->recTypeIndex < 1) {
        return -1;
    }
    const typeDes* des = dbRecordTypeDes(cursor->root, cursor->recTypeIndex);
    if (des == nullptr) {
        return S_dbStatic_noRecType;
    }
    const int32_t links =
        std::min<int32_t>(des->nLinks, static_cast<int32_t>(des->linkFields.size()));
    if (linkNumber < 0 || linkNumber >= links) {
        return S_dbStatic_badValue;
    }
    // The link list comes from the file: an entry naming no field is a broken
    // description, as a broken sorted index is for dbFindField.
    const int16_t fieldIndex = des->linkFields[static_cast<size_t>(linkNumber)];
    const int32_t fields =
        std::min<int32_t>(des->nFields, static_cast<int32_t>(des->fields.size()));
    if (fieldIndex < 0 || fieldIndex >= fields || !des->fields[static_cast<size_t>(fieldIndex)]) {
        return S_dbStatic_noRecType;
    }
    fldDes* field = des->fields[static_cast<size_t>(fieldIndex)].get();
    cursor->fieldIndex = fieldIndex;
    cursor->fldDes = field;
    cursor->fieldData =
        cursor->recNode != nullptr ? dbFieldValueAddress(cursor->recNode, field) : nullptr;
    return 0;
}

int32_t dbGetLinkKind(dbCursor* cursor) {
    uint8_t* link = nullptr;
    if (currentLink(cursor, link) != 0) {
        return -1;
    }
    switch (linkType(link)) {
    case CONSTANT:
        return namedAs(cursor->fldDes, "INP") || namedAs(cursor->fldDes, "OUT") ? 1 : 0;
    case PV_LINK:
        return 2;
    default:
        return 3;
    }
}

int32_t dbMakeLinkConstant(dbCursor* cursor) {
    uint8_t* link = nullptr;
    if (const int32_t status = currentLink(cursor, link); status != 0) {
        return status;
    }
    switch (linkType(link)) {
    case CONSTANT:
        return 0;
    case PV_LINK:
        linkSet(link, linkLayout::type, uint32_t{CONSTANT});
        linkSet(link, linkLayout::constant::value, 0.0);
        return 0;
    default:
        return S_dbStatic_badLink;
    }
}

int32_t dbMakeLinkPv(dbCursor* cursor) {
    uint8_t* link = nullptr;
    if (const int32_t status = currentLink(cursor, link); status != 0) {
        return status;
    }
    switch (linkType(link)) {
    case PV_LINK:
        return 0;
    case CONSTANT:
        linkSet(link, linkLayout::type, uint32_t{PV_LINK});
        linkSet(link, linkLayout::pv::processPassive, int16_t{0});
        linkSet(link, linkLayout::pv::maximizeSeverity, int16_t{0});
        linkTextOf(link, linkLayout::pv::pvName)[0] = '\0';
        linkTextOf(link, linkLayout::pv::pvField)[0] = '\0';
        return 0;
    default:
        return S_dbStatic_badLink;
    }
}

int32_t dbSetPvLink(dbCursor* cursor, int16_t processPassive, int16_t maximizeSeverity,
                    const char* text) {
    uint8_t* link = nullptr;
    if (const int32_t status = currentLink(cursor, link); status != 0) {
        return status;
    }
    if (linkType(link) != PV_LINK) {
        return S_dbStatic_badLink;
    }
    if (text == nullptr) {
        text = "";
    }

    // The record name: up to a period, at most 28 characters, then its NUL.
    char* name = linkTextOf(link, linkLayout::pv::pvName);
    int length = 0;
    while (length < RECORD_NAME_MAX && text[length] != '\0' && text[length] != '.') {
        name[length] = text[length];
        ++length;
    }
    name[length] = '\0';

    // The field name: four characters, blank-padded, no NUL.
    char* field = linkTextOf(link, linkLayout::pv::pvField);
    if (text[length] == '.') {
        const char* given = text + length + 1;
        int k = 0;
        for (; k < linkLayout::pv::pvField.width && given[k] != '\0'; ++k) {
            field[k] = given[k];
        }
        for (; k < linkLayout::pv::pvField.width; ++k) {
            field[k] = ' ';
        }
    } else {
        constexpr char valueField[] = {'V', 'A', 'L', ' '}; // four characters, no NUL
        std::memcpy(field, valueField, sizeof valueField);
    }

    linkSet(link, linkLayout::pv::processPassive, processPassive);
    linkSet(link, linkLayout::pv::maximizeSeverity, maximizeSeverity);
    return 0;
}

int32_t dbReadPvLink(dbCursor* cursor, int32_t* processPassive, int32_t* maximizeSeverity,
                     char* text) {
    uint8_t* link = nullptr;
    if (const int32_t status = currentLink(cursor, link); status != 0) {
        return status;
    }
    if (linkType(link) != PV_LINK) {
        return S_dbStatic_badLink;
    }

    // A name read from a file may fill its 32 bytes: at most 31 characters are
    // taken, so that name, period, field and NUL fit the caller's 37 bytes.
    const char* name = linkTextOf(link, linkLayout::pv::pvName);
    size_t length = 0;
    while (length < static_cast<size_t>(linkLayout::pv::pvName.width - 1) && name[length] != '\0') {
        text[length] = name[length];
        ++length;
    }
    const char* field = linkTextOf(link, linkLayout::pv::pvField);
    if (field[0] != '\0' && field[0] != ' ') {
        text[length++] = '.';
        for (int k = 0; k < linkLayout::pv::pvField.width && field[k] != '\0' && field[k] != ' ';
             ++k) {
            text[length++] = field[k];
        }
    }
    text[length] = '\0';

    *processPassive = linkGet(link, linkLayout::pv::processPassive);
    *maximizeSeverity = linkGet(link, linkLayout::pv::maximizeSeverity);
    return 0;
}
