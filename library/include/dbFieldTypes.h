// What is known of each field type (DBF_* of dbModel.h), in one table that
// the library's field operations and the tools read: the name a definition
// file gives it, the class dbGetFieldType returns, and the width of its value
// in record data. What is done with a value of each type (its text, its
// check, its store) stays with the code that does it.
#pragma once

#include "dbModel.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Field classes returned by dbGetFieldType.
enum : int32_t {
    FLDCLASS_STRING = 0,
    FLDCLASS_INTEGER = 1,
    FLDCLASS_REAL = 2,
    FLDCLASS_MENU = 3,
    FLDCLASS_DEVICE = 4,
    FLDCLASS_INLINK = 5,
    FLDCLASS_OUTLINK = 6,
    FLDCLASS_FWDLINK = 7,
    FLDCLASS_NOACCESS = 8
};

// The facts of one field type.
struct dbFieldTypeFacts {
    const char* name;   // as a definition file names it: the three menu types are all DBF_MENU
    int32_t fieldClass; // FLDCLASS_*
    int32_t valueWidth; // bytes of a value; 0 where the field's own size is its width
};

// Bytes of a link value (linkValueSize of linkValue.h, which the field
// operations assert).
inline constexpr int32_t dbLinkValueWidth = 48;

// The number of field type codes, DBF_STRING to DBF_NOACCESS.
inline constexpr int dbFieldTypeCount = DBF_NOACCESS + 1;

// The facts of every field type, by code.
inline constexpr std::array<dbFieldTypeFacts, dbFieldTypeCount> dbFieldTypeTable = {{
    {"DBF_STRING", FLDCLASS_STRING, 0},
    {"DBF_CHAR", FLDCLASS_INTEGER, 1},
    {"DBF_UCHAR", FLDCLASS_INTEGER, 1},
    {"DBF_SHORT", FLDCLASS_INTEGER, 2},
    {"DBF_USHORT", FLDCLASS_INTEGER, 2},
    {"DBF_LONG", FLDCLASS_INTEGER, 4},
    {"DBF_ULONG", FLDCLASS_INTEGER, 4},
    {"DBF_FLOAT", FLDCLASS_REAL, 4},
    {"DBF_DOUBLE", FLDCLASS_REAL, 8},
    {"DBF_ENUM", FLDCLASS_INTEGER, 2},
    {"DBF_MENU", FLDCLASS_MENU, 2},
    {"DBF_MENU", FLDCLASS_MENU, 2},
    {"DBF_MENU", FLDCLASS_MENU, 2},
    {"DBF_DEVICE", FLDCLASS_DEVICE, 2},
    {"DBF_INLINK", FLDCLASS_INLINK, dbLinkValueWidth},
    {"DBF_OUTLINK", FLDCLASS_OUTLINK, dbLinkValueWidth},
    {"DBF_FWDLINK", FLDCLASS_FWDLINK, dbLinkValueWidth},
    {"DBF_NOACCESS", FLDCLASS_NOACCESS, 0},
}};

// The facts of field type code fieldType, or null for a code no field type has.
constexpr const dbFieldTypeFacts* dbFieldTypeOf(int fieldType) {
    if (fieldType < 0 || fieldType >= dbFieldTypeCount) {
        return nullptr;
    }
    return &dbFieldTypeTable[static_cast<size_t>(fieldType)];
}

// The FLDCLASS_* of field type code fieldType; FLDCLASS_NOACCESS for a code no
// field type has.
constexpr int32_t dbFieldClassOf(int fieldType) {
    const dbFieldTypeFacts* facts = dbFieldTypeOf(fieldType);
    return facts != nullptr ? facts->fieldClass : FLDCLASS_NOACCESS;
}

// Whether field type code fieldType holds a link value (input, output or forward).
constexpr bool dbIsLinkFieldType(int fieldType) {
    const int32_t fieldClass = dbFieldClassOf(fieldType);
    return fieldClass == FLDCLASS_INLINK || fieldClass == FLDCLASS_OUTLINK ||
           fieldClass == FLDCLASS_FWDLINK;
}

// Whether field type code fieldType holds a number or a choice of its own
// width, whose default is the first bytes of the field's initial value.
constexpr bool dbIsScalarFieldType(int fieldType) {
    const int32_t fieldClass = dbFieldClassOf(fieldType);
    return fieldClass == FLDCLASS_INTEGER || fieldClass == FLDCLASS_REAL ||
           fieldClass == FLDCLASS_MENU || fieldClass == FLDCLASS_DEVICE;
}

static_assert(dbFieldTypeOf(DBF_MENU_RECORD)->fieldClass == FLDCLASS_MENU);
static_assert(dbFieldTypeOf(DBF_FWDLINK)->valueWidth == dbLinkValueWidth);
static_assert(dbFieldTypeOf(DBF_NOACCESS + 1) == nullptr);
