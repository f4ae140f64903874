// The module _kymconvert: the database definition library and the programs'
// work for Python. The package kymconvert around it adds the exception
// classes, the link kinds and the programs as functions.
#include "bindings.h"

PYBIND11_MODULE(_kymconvert, module) {
    module.doc() = "The database definition library and the conversion programs, in-process.";
    // The exception classes live in Python; import them first so that a
    // failure to find them shows at import and not at the first error.
    (void)py::module_::import("kymconvert._types");
    bindErrors(module);

    moduleClasses classes{
        rootClass(module, "Root",
                  "One loaded binary definition file: its definitions and its records. "
                  "Used by one thread at a time (calls from several threads wait for "
                  "each other); close() or a with block releases it early."),
        py::class_<recordTypeRef>(module, "RecordType",
                                  "A record type of a root; its records and its field "
                                  "descriptions."),
        py::class_<fieldInfo>(module, "Field", "A field description, as the file gives it."),
        py::class_<menuInfo>(module, "Menu", "A menu: its choice texts by index."),
        py::class_<deviceChoiceInfo>(module, "DeviceChoice",
                                     "A device choice of a record type and its support "
                                     "module."),
        py::class_<namedTableInfo>(module, "NamedTable", "A named table of the file."),
        py::class_<recordRef>(module, "Record",
                              "A record of a root. Raises GoneError once the record is "
                              "removed or the root closed."),
        py::class_<recordFieldRef>(module, "RecordField",
                                   "One field of one record: its value as text, its "
                                   "checks and its link kind."),
    };
    bindReadWrite(module, classes);
    bindModel(module, classes);
    bindRecords(module, classes);
    bindRecordValues(module, classes);
    bindPrograms(module);
    bindMigration(module);
    bindInspection(module);
    bindAscii(module);
    bindVerification(module);
}
