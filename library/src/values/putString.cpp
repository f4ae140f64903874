// Text into the current field's value, by the field's type.
//
// The text is not checked first (dbCheckFieldText gives reasons in words);
// dbPutString stores what it can read and says by its status whether the whole
// text was taken. Every write stays inside the current field: the cursor has a
// field value only when the field's whole width lies inside the record's data.
//
// Integers are read as a platform with a 32-bit long reads them (numberParse.h)
// and then cut to the field's width, as the definition files' own tools did;
// link texts are read in linkText.cpp.
#include "dbStaticLib.h"
#include "linkValue.h"
#include "postfix.h"
#include "values/fieldValue.h"
#include "values/linkText.h"
#include "values/numberParse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

static_assert(std::numeric_limits<float>::is_iec559,
              "a double beyond the float range becomes an infinity, never undefined");

template <typename T> void storeValue(uint8_t* fieldData, T value) {
    std::memcpy(fieldData, &value, sizeof value);
}

// Characters left after a number make the text a bad value; the number read
// is stored all the same.
int32_t endStatus(const char* end) {
    return *end == '\0' ? 0 : S_dbStatic_badValue;
}

int32_t putSigned(dbCursor* cursor, const char* text) {
    char* end = nullptr;
    const int32_t value = strtolAs32(text, &end);
    switch (cursor->fldDes->fieldType) {
    case DBF_CHAR:
        storeValue(cursor->fieldData, static_cast<int8_t>(value));
        break;
    case DBF_SHORT:
        storeValue(cursor->fieldData, static_cast<int16_t>(value));
        break;
    default:
        storeValue(cursor->fieldData, value);
        break;
    }
    return endStatus(end);
}

int32_t putUnsigned(dbCursor* cursor, const char* text) {
    char* end = nullptr;
    const uint32_t value = strtoulAs32(text, &end);
    switch (cursor->fldDes->fieldType) {
    case DBF_UCHAR:
        storeValue(cursor->fieldData, static_cast<uint8_t>(value));
        break;
    case DBF_USHORT:
    case DBF_ENUM:
        storeValue(cursor->fieldData, static_cast<uint16_t>(value));
        break;
    default:
        storeValue(cursor->fieldData, value);
        break;
    }
    return endStatus(end);
}

int32_t putReal(dbCursor* cursor, const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (cursor->fldDes->fieldType == DBF_FLOAT) {
        storeValue(cursor->fieldData, static_cast<float>(value));
    } else {
        storeValue(cursor->fieldData, value);
    }
    return endStatus(end);
}

// The field holds size bytes; a text of size characters or more would leave
// it without its NUL, so the text is cut to size - 1 characters and the cut
// reported. The rest of the field is cleared.
int32_t putText(dbCursor* cursor, const char* text) {
    const auto size = static_cast<size_t>(cursor->fldDes->size);
    auto* field = reinterpret_cast<char*>(cursor->fieldData);
    size_t length = 0;
    while (length < size - 1 && text[length] != '\0') {
        ++length;
    }
    std::memset(field, 0, size);
    std::memcpy(field, text, length);
    int32_t status = text[length] == '\0' ? 0 : S_dbStatic_badValue;
    if (cursor->fldDes->special == SPC_CALC) {
        char compiled[POSTFIX_CAPACITY];
        int32_t error = 0;
        if (postfix(text, compiled, &error) != 0) {
            status = S_dbStatic_badValue;
        }
    }
    return status;
}

// The value holds 16 bits: a choice beyond them cannot be stored.
constexpr uint32_t storableChoices = 65536;

int32_t putMenuChoice(dbCursor* cursor, const char* text) {
    const choiceList* menu = dbFieldMenu(cursor);
    if (menu == nullptr) {
        return S_dbStatic_noMenu;
    }
    const uint32_t count = std::min<uint32_t>(
        {menu->count, static_cast<uint32_t>(menu->choices.size()), storableChoices});
    for (uint32_t index = 0; index < count; ++index) {
        const char* choice = menu->choices[index];
        if (choice != nullptr && std::strcmp(choice, text) == 0) {
            storeValue(cursor->fieldData, static_cast<uint16_t>(index));
            return 0;
        }
    }
    return S_dbStatic_badValue;
}

int32_t putDeviceChoice(dbCursor* cursor, const char* text) {
    const devMenu* devices = dbRecordTypeDevices(cursor);
    if (devices == nullptr) {
        return S_dbStatic_noMenu;
    }
    const uint32_t count = std::min<uint32_t>(
        {devices->count, static_cast<uint32_t>(devices->options.size()), storableChoices});
    for (uint32_t index = 0; index < count; ++index) {
        const devOption* option = devices->options[index].get();
        if (option != nullptr && option->text != nullptr && std::strcmp(option->text, text) == 0) {
            matchLinkToDevice(cursor, option->linkType);
            storeValue(cursor->fieldData, static_cast<uint16_t>(index));
            return 0;
        }
    }
    return S_dbStatic_badValue;
}

} // namespace

int32_t dbPutString(dbCursor* cursor, const char* text) {
    if (cursor->fldDes == nullptr) {
        return S_dbStatic_noFldDes;
    }
    if (cursor->fieldData == nullptr) {
        return S_dbStatic_noField;
    }
    if (text == nullptr) {
        text = "";
    }
    switch (cursor->fldDes->fieldType) {
    case DBF_STRING:
        return putText(cursor, text);
    case DBF_CHAR:
    case DBF_SHORT:
    case DBF_LONG:
        return putSigned(cursor, text);
    case DBF_UCHAR:
    case DBF_USHORT:
    case DBF_ULONG:
    case DBF_ENUM:
        return putUnsigned(cursor, text);
    case DBF_FLOAT:
    case DBF_DOUBLE:
        return putReal(cursor, text);
    case DBF_MENU_GLOBAL:
    case DBF_MENU_CONVERT:
    case DBF_MENU_RECORD:
        return putMenuChoice(cursor, text);
    case DBF_DEVICE:
        return putDeviceChoice(cursor, text);
    case DBF_INLINK:
    case DBF_OUTLINK:
    case DBF_FWDLINK:
        return dbPutLinkText(cursor, text);
    default:
        return S_dbStatic_badValue;
    }
}

void matchLinkToDevice(dbCursor* cursor, int32_t linkType) {
    if (cursor->recNode == nullptr) {
        return;
    }
    fldDes* savedField = cursor->fldDes;
    uint8_t* savedData = cursor->fieldData;
    const int16_t savedIndex = cursor->fieldIndex;

    // The record's hardware link is its INP, or its OUT when it has no INP. A
    // field of that name that holds no link value is left alone.
    if (dbFindField(cursor, "INP") == 0 || dbFindField(cursor, "OUT") == 0) {
        const int16_t type = cursor->fldDes->fieldType;
        uint8_t* link = cursor->fieldData;
        if (link != nullptr && dbIsLinkFieldType(type)) {
            const uint32_t held = linkGet(link, linkLayout::type);
            // A PV link stays what it is whatever the device needs.
            if (held != static_cast<uint32_t>(linkType) && held != PV_LINK) {
                std::memset(link, 0, linkValueSize);
                linkSet(link, linkLayout::type, static_cast<uint32_t>(linkType));
            }
        }
    }

    cursor->fldDes = savedField;
    cursor->fieldData = savedData;
    cursor->fieldIndex = savedIndex;
}
