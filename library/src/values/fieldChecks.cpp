// Checks of a field's value: whether a text would be accepted and why not,
// the range a field takes, and whether it still holds its default.
//
// dbCheckFieldText reads numbers as dbPutString stores them (a 32-bit long's
// ranges, base 0), so the two differ only where the range checks say: "300"
// is refused for a DBF_CHAR that the store would cut to 44.
#include "dbStaticLib.h"
#include "linkValue.h"
#include "postfix.h"
#include "values/fieldValue.h"
#include "values/numberParse.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An integer text read to the end, or the reason it is not one.
const char* integerReason(const char* text, bool isSigned, int64_t low, int64_t high,
                          const char* rangeReason) {
    char* end = nullptr;
    const int64_t value =
        isSigned ? int64_t{strtolAs32(text, &end)} : int64_t{strtoulAs32(text, &end)};
    if (*end != '\0') {
        return "not an integer number";
    }
    return value < low || value > high ? rangeReason : nullptr;
}

// The reason a menu text is refused, or null; menu null when it is missing.
const char* choiceReason(const choiceList* menu, const char* text) {
    if (menu == nullptr) {
        return "Menu not found";
    }
    const size_t count = menu->count < menu->choices.size() ? menu->count : menu->choices.size();
    for (size_t i = 0; i < count; ++i) {
        if (menu->choices[i] != nullptr && std::strcmp(menu->choices[i], text) == 0) {
            return nullptr;
        }
    }
    return "Not a valid menu choice";
}

const char* deviceReason(const devMenu* devices, const char* text) {
    if (devices == nullptr) {
        return "Menu not found";
    }
    const size_t count =
        devices->count < devices->options.size() ? devices->count : devices->options.size();
    for (size_t j = 0; j < count; ++j) {
        const devOption* option = devices->options[j].get();
        if (option != nullptr && option->text != nullptr && std::strcmp(option->text, text) == 0) {
            return nullptr;
        }
    }
    return "Not a valid menu choice";
}

// The reason text is refused by the current field, or null. fixed receives a
// reason that needs formatting; the function then returns it.
const char* checkReason(const dbCursor* cursor, const char* text, char* fixed, size_t fixedSize) {
    const fldDes* field = cursor->fldDes;
    if (field == nullptr) {
        return "fldDes not found";
    }
    if (cursor->fieldData == nullptr) {
        return "Field not found";
    }
    switch (field->fieldType) {
    case DBF_STRING:
        if (std::strlen(text) >= static_cast<size_t>(field->size)) {
            (void)std::snprintf(fixed, fixedSize, "string to big. max=%hd", field->size);
            return fixed;
        }
        if (field->special == SPC_CALC) {
            char compiled[POSTFIX_CAPACITY];
            int32_t error = 0;
            if (postfix(text, compiled, &error) != 0) {
                return "Illegal Calculation String";
            }
        }
        return nullptr;
    case DBF_CHAR:
        return integerReason(text, true, -128, 127, "must have -128<=value<=127");
    case DBF_SHORT:
        return integerReason(text, true, -32768, 32767, "must have -32768<=value<=32767");
    case DBF_LONG:
        return integerReason(text, true, INT32_MIN, INT32_MAX, nullptr);
    case DBF_UCHAR:
        return integerReason(text, false, 0, 255, "must have 0<=value<=255");
    case DBF_USHORT:
    case DBF_ENUM:
        return integerReason(text, false, 0, 65535, "must have 0<=value<=65535");
    case DBF_ULONG:
        return integerReason(text, false, 0, UINT32_MAX, nullptr);
    case DBF_FLOAT:
    case DBF_DOUBLE: {
        char* end = nullptr;
        (void)std::strtod(text, &end);
        return *end != '\0' ? "not a number" : nullptr;
    }
    case DBF_MENU_GLOBAL:
    case DBF_MENU_CONVERT:
    case DBF_MENU_RECORD:
        return choiceReason(dbFieldMenu(cursor), text);
    case DBF_DEVICE:
        return deviceReason(dbRecordTypeDevices(cursor), text);
    case DBF_INLINK:
    case DBF_OUTLINK:
    case DBF_FWDLINK:
        return nullptr;
    default:
        return "Not a valid field type";
    }
}

// Floating values compared as numbers, except that a value that is not a
// number matches a default that is not one either: such a field still holds
// what its description gave it.
template <typename T> bool sameReal(T value, T initial) {
    return value == initial || (std::isnan(value) && std::isnan(initial));
}

template <typename T> bool sameAsInitial(const uint8_t* value, const fldDes* field) {
    return dbReadValue<T>(value) == dbReadValue<T>(field->initial);
}

} // namespace

const char* dbCheckFieldText(dbCursor* cursor, const char* text) {
    // The text is read before the buffer is touched: it may be the buffer's
    // own text, from dbGetFieldText of the same cursor.
    char* buffer = getTextBuffer(cursor);
    char formatted[TEXT_BUFFER_SIZE];
    const char* reason =
        checkReason(cursor, text != nullptr ? text : "", formatted, sizeof formatted);
    if (reason == nullptr) {
        buffer[0] = '\0';
        return nullptr;
    }
    (void)std::snprintf(buffer, TEXT_BUFFER_SIZE, "%s", reason);
    return buffer;
}

const char* dbDescribeRange(dbCursor* cursor) {
    char* buffer = getTextBuffer(cursor);
    buffer[0] = '\0';
    const fldDes* field = cursor->fldDes;
    const char* range = "fldDes not found";
    if (field != nullptr) {
        switch (field->fieldType) {
        case DBF_STRING:
            range = "string";
            break;
        case DBF_CHAR:
            range = "-128<->127";
            break;
        case DBF_UCHAR:
            range = "0<->255";
            break;
        case DBF_SHORT:
            range = "-32768<->32767";
            break;
        case DBF_USHORT:
            range = "0<->65535";
            break;
        case DBF_LONG:
            range = "integer";
            break;
        case DBF_ULONG:
            range = "unsigned integer";
            break;
        case DBF_FLOAT:
        case DBF_DOUBLE:
            range = "float";
            break;
        case DBF_ENUM:
            return nullptr;
        case DBF_MENU_GLOBAL:
        case DBF_MENU_CONVERT:
        case DBF_MENU_RECORD:
        case DBF_DEVICE:
            range = "menu";
            break;
        case DBF_INLINK:
            range = "inlink";
            break;
        case DBF_OUTLINK:
            range = "outlink";
            break;
        case DBF_FWDLINK:
            range = "fwdlink";
            break;
        default:
            range = "Not a valid field type";
            break;
        }
    }
    (void)std::snprintf(buffer, TEXT_BUFFER_SIZE, "%s", range);
    return buffer;
}

int32_t dbFieldAtDefault(dbCursor* cursor) {
    const fldDes* field = cursor->fldDes;
    const uint8_t* value = cursor->fieldData;
    if (field == nullptr || value == nullptr) {
        return 0;
    }
    bool atDefault = false;
    switch (field->fieldType) {
    case DBF_STRING:
        atDefault = value[0] == '\0';
        break;
    case DBF_CHAR:
    case DBF_UCHAR:
        atDefault = sameAsInitial<uint8_t>(value, field);
        break;
    case DBF_SHORT:
    case DBF_USHORT:
    case DBF_ENUM:
    case DBF_MENU_GLOBAL:
    case DBF_MENU_CONVERT:
    case DBF_MENU_RECORD:
        atDefault = sameAsInitial<uint16_t>(value, field);
        break;
    case DBF_LONG:
    case DBF_ULONG:
        atDefault = sameAsInitial<uint32_t>(value, field);
        break;
    case DBF_FLOAT:
        atDefault = sameReal(dbReadValue<float>(value), dbReadValue<float>(field->initial));
        break;
    case DBF_DOUBLE:
        atDefault = sameReal(dbReadValue<double>(value), dbReadValue<double>(field->initial));
        break;
    case DBF_INLINK:
    case DBF_OUTLINK:
    case DBF_FWDLINK:
        atDefault = linkGet(value, linkLayout::type) == CONSTANT &&
                    linkGet(value, linkLayout::constant::value) == 0.0;
        break;
    default:
        break; // DBF_DEVICE is never at its default; other codes cannot tell
    }
    return atDefault ? 1 : 0;
}
