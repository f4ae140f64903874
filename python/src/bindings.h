// The Python classes of the module and what each instance holds. Every class
// is made once, in module.cpp, before any method is added to it, so that the
// signatures in the docstrings name the module's own classes; each concern
// then adds its methods in a file of its own.
#pragma once

#include "rootHandle.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

// A text of the model or of a caller, as bytes. Python sees it as str, the
// bytes decoded as UTF-8 with "surrogateescape", so that a text of an old or
// damaged file that is no UTF-8 still comes through and goes back unchanged.
struct modelText {
    std::string bytes;
};

namespace pybind11::detail {
template <> struct type_caster<modelText> {
    PYBIND11_TYPE_CASTER(modelText, const_name("str"));

    bool load(handle source, bool /*convert*/) {
        if (!PyUnicode_Check(source.ptr())) {
            return false;
        }
        const auto encoded = reinterpret_steal<object>(
            PyUnicode_AsEncodedString(source.ptr(), "utf-8", "surrogateescape"));
        if (!encoded) {
            PyErr_Clear();
            return false;
        }
        value.bytes.assign(PyBytes_AS_STRING(encoded.ptr()),
                           static_cast<size_t>(PyBytes_GET_SIZE(encoded.ptr())));
        return true;
    }

    static handle cast(const modelText& text, return_value_policy /*policy*/, handle /*parent*/) {
        return PyUnicode_DecodeUTF8(text.bytes.data(), static_cast<py::ssize_t>(text.bytes.size()),
                                    "surrogateescape");
    }
};
} // namespace pybind11::detail

// A record type of a root, by its record type index.
struct recordTypeRef {
    std::shared_ptr<rootHandle> handle;
    int16_t index = 0;
};

// A menu as it was when asked for: its choices by index.
struct menuInfo {
    std::optional<modelText> name;                 // a global menu's name
    std::vector<std::optional<modelText>> choices; // null entries as None
};

// One device choice of a record type, with the support module that goes with it.
struct deviceChoiceInfo {
    std::optional<modelText> text;
    int32_t linkType = 0;
    std::optional<modelText> support;
};

// One named table: its name and how many items it holds.
struct namedTableInfo {
    std::optional<modelText> name;
    int32_t count = 0;
};

// A field description as it was when asked for; descriptions never change.
struct fieldInfo {
    modelText recordType; // name of the record type it describes
    int16_t index = 0;    // field index within the record type
    modelText name;       // without the blank padding
    modelText prompt;
    int16_t promptGroup = 0;
    int16_t fieldType = 0;
    int16_t size = 0;
    int16_t offset = 0;
    int16_t special = 0;
    int16_t ppFlag = 0;
    int16_t menuIndex = 0;
    int16_t hexBase = 0;
    int16_t interest = 0;
    int16_t accessLevel = 0;
    std::string initial;          // the 8 bytes of the initial value
    std::optional<menuInfo> menu; // the menu of a menu field
};

// A record of a root.
struct recordRef {
    std::shared_ptr<rootHandle> handle;
    std::shared_ptr<recordToken> token;
};

// One field of one record.
struct recordFieldRef {
    recordRef record;
    std::string name; // as the caller gave it, checked to be one to four characters
};

using rootClass = py::class_<rootHandle, std::shared_ptr<rootHandle>>;

struct moduleClasses {
    rootClass root;
    py::class_<recordTypeRef> recordType;
    py::class_<fieldInfo> field;
    py::class_<menuInfo> menu;
    py::class_<deviceChoiceInfo> deviceChoice;
    py::class_<namedTableInfo> namedTable;
    py::class_<recordRef> record;
    py::class_<recordFieldRef> recordField;
};

// ---- Helpers shared by the concerns ----

// A text of the model as Python sees it: None for a null entry.
std::optional<modelText> optionalText(const char* text);

// A field's name without its blank padding.
std::string fieldName(const fldDes& field);

// The description of field `fieldIndex` of record type `recordTypeIndex`, or null.
const fldDes* fieldDescription(dbRoot* root, int recordTypeIndex, int fieldIndex);

// The snapshot of a field description.
fieldInfo describeField(dbRoot* root, int recordTypeIndex, int fieldIndex);

// The record types of the root in the library's order, empty slots left out.
std::vector<recordTypeRef> recordTypesOf(const std::shared_ptr<rootHandle>& handle,
                                         rootHandle::use& use);

void bindReadWrite(py::module_& module, moduleClasses& classes);
void bindModel(py::module_& module, moduleClasses& classes);
void bindRecords(py::module_& module, moduleClasses& classes);
void bindRecordValues(py::module_& module, moduleClasses& classes);
void bindPrograms(py::module_& module);
void bindMigration(py::module_& module);
void bindInspection(py::module_& module);
void bindAscii(py::module_& module);
void bindVerification(py::module_& module);
