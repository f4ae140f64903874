// Verification of the suite's outputs and the short-form report reader that
// it checks database files with, for Python. The calls give plain tuples;
// kymconvert._verification makes the Verification, Difference and Report
// objects of them. Each call copies the texts it is given before it lets go
// of the interpreter's lock, and one that reads a root holds the root's
// mutex for as long as it reads it, so a comparison runs beside other Python
// threads but never beside another call on the same root.
#include "verification.h"
#include "bindings.h"
#include "reportSource.h"

#include <pybind11/stl.h>

#include <optional>

namespace {

using differenceTuple = std::tuple<modelText, uint32_t, modelText, modelText, modelText>;
using verificationTuple = std::tuple<modelText, std::vector<differenceTuple>>;

// Flattens a result into nested tuples: two differences give (file, [(file, line, item, source,
// written), (file, line, item, source, written)]). Nothing in a tuple names its parts, so callers
// depend on this order.
verificationTuple tupleOf(const verify::verification& found) {
    std::vector<differenceTuple> differences;
    differences.reserve(found.differences.size());
    for (const verify::difference& each : found.differences) {
        differences.emplace_back(modelText{each.file}, each.line, modelText{each.item},
                                 modelText{each.source}, modelText{each.written});
    }
    return {modelText{found.file}, std::move(differences)};
}

// The file name a caller gave, or none for the comparison's own default.
std::string nameOr(const std::optional<modelText>& fileName, std::string_view fallback) {
    // A Python None arrives as an empty optional and selects the fallback; a given name is used as
    // it stands.
    return fileName ? fileName->bytes : std::string(fallback);
}

// Runs `compare` on the root of `handle` with the interpreter's lock released.
template <typename comparison>
verificationTuple onRoot(rootHandle& handle, const comparison& compare) {
    // Made while the interpreter's lock is still held, as the wait for a busy mutex releases and
    // retakes that lock itself. A closed root throws goneError here, before any comparison starts.
    rootHandle::use use(handle);
    // Declared outside the block so that the result, built without the interpreter's lock, is
    // still there once the lock is back.
    std::optional<verify::verification> found;
    {
        // Nothing up to the end of this block may touch a Python object. The lock is taken back
        // there even when compare throws, so the exception reaches pybind11 with the lock held.
        const py::gil_scoped_release release;
        found.emplace(compare(*use.root()));
    }
    // The tuple holds C++ values only. pybind11 makes Python objects of it after this function has
    // returned and `use` has unlocked the mutex, so none is made while the mutex is held.
    return tupleOf(*found);
}

verificationTuple menuFile(rootHandle& handle, int menuIndex, const py::bytes& text,
                           const std::optional<modelText>& fileName) {
    // Reading a Python bytes object needs the interpreter's lock, which the lambda below runs
    // without.
    const std::string output(text);
    const std::string name = nameOr(fileName, {});
    // Capturing by reference is enough because onRoot calls the lambda before it returns, while
    // output and name still exist.
    return onRoot(handle, [&](const dbRoot& root) {
        return verify::verifyMenuFile(root, menuIndex, output, name);
    });
}

verificationTuple deviceFile(rootHandle& handle, const py::bytes& text,
                             const std::optional<modelText>& fileName) {
    const std::string output(text);
    // None becomes device.dbd here, whereas the menu and record type calls leave the name to the
    // comparison.
    const std::string name = nameOr(fileName, "device.dbd");
    return onRoot(handle,
                  [&](const dbRoot& root) { return verify::verifyDeviceFile(root, output, name); });
}

verificationTuple driverFile(rootHandle& handle, const py::bytes& text,
                             const std::optional<modelText>& fileName) {
    const std::string output(text);
    const std::string name = nameOr(fileName, "driver.dbd");
    return onRoot(handle,
                  [&](const dbRoot& root) { return verify::verifyDriverFile(root, output, name); });
}

// The header and the text are Python bytes and need copies of their own. recordType is already a
// C++ value that lasts for the whole call, so the lambda reads it in place without the
// interpreter's lock.
verificationTuple recordTypeFile(rootHandle& handle, const modelText& recordType,
                                 const py::bytes& header, const py::bytes& text,
                                 const std::optional<modelText>& fileName) {
    const std::string headerBytes(header);
    const std::string output(text);
    const std::string name = nameOr(fileName, {});
    return onRoot(handle, [&](const dbRoot& root) {
        return verify::verifyRecordTypeFile(root, recordType.bytes, headerBytes, output, name);
    });
}

// Compares with the bytes of a report instead of a root, so there is no handle to lock and two
// such calls can run side by side. The file name is not optional here, because no default is
// chosen for it.
verificationTuple databaseFile(const py::bytes& report, const py::bytes& text,
                               const modelText& fileName) {
    const std::string reportBytes(report);
    const std::string output(text);
    std::optional<verify::verification> found;
    {
        const py::gil_scoped_release release;
        found.emplace(verify::verifyDatabaseFile(reportBytes, output, fileName.bytes));
    }
    return tupleOf(*found);
}

// Takes the parts in the order in which tupleOf lays out a difference, so a tuple from there can
// be passed on as positional arguments. The two orders have to change together.
modelText differenceText(const modelText& file, uint32_t line, const modelText& item,
                         const modelText& source, const modelText& written) {
    return modelText{verify::differenceText({.file = file.bytes,
                                             .line = line,
                                             .item = item.bytes,
                                             .source = source.bytes,
                                             .written = written.bytes})};
}

// These words are the first part of the failure tuple that Python sees, so renaming one changes
// the interface. Without a default label, a compiler that checks enum switches can point out a
// kind added later; the last return answers values outside the enumerators.
const char* failureKindName(verify::reportFailureKind kind) {
    switch (kind) {
    case verify::reportFailureKind::none:
        return "none";
    case verify::reportFailureKind::syntaxError:
        return "syntaxError";
    case verify::reportFailureKind::wordTooLong:
        return "wordTooLong";
    case verify::reportFailureKind::readError:
        return "readError";
    }
    return "none";
}

using fieldTuple = std::tuple<modelText, modelText, std::size_t>;
using recordTuple = std::tuple<modelText, modelText, std::size_t, std::vector<fieldTuple>, bool>;
using failureTuple = std::tuple<std::string, std::size_t, modelText, modelText>;

// (records, ended, failure or None) of a report; each record (type, name,
// line, fields, closed), each field (name, value, line), a failure (kind,
// line, token, the converter's message).
std::tuple<std::vector<recordTuple>, bool, std::optional<failureTuple>>
readReport(const py::bytes& report) {
    // Declared before contents and so destroyed after it: whatever the reader's result refers to
    // in this text stays valid until the tuples are built.
    const std::string bytes(report);
    std::optional<verify::reportContents> contents;
    {
        const py::gil_scoped_release release;
        contents.emplace(verify::readReportSource(std::string_view(bytes)));
    }
    std::vector<recordTuple> records;
    records.reserve(contents->records.size());
    // Runs whether or not the report was accepted, so the records read before a failure are
    // returned along with it. The texts are copied into strings of their own, which lets the
    // tuples outlive `bytes`.
    for (verify::reportRecord& record : contents->records) {
        std::vector<fieldTuple> fields;
        fields.reserve(record.fields.size());
        for (verify::reportField& field : record.fields) {
            fields.emplace_back(modelText{std::string(field.name)},
                                modelText{std::string(field.value)}, field.line);
        }
        // The fields are moved, not copied; the vector is made anew for the next record.
        records.emplace_back(modelText{std::string(record.type)},
                             modelText{std::string(record.name)}, record.line, std::move(fields),
                             record.closed);
    }
    std::optional<failureTuple> failure;
    // An accepted report leaves this empty, which Python sees as None. `ended` is returned
    // separately, so a caller can look at both.
    if (!contents->accepted()) {
        const verify::reportFailure& at = contents->failure;
        failure.emplace(failureKindName(at.kind), at.line, modelText{at.token},
                        modelText{verify::converterMessage(at)});
    }
    return {std::move(records), contents->ended, std::move(failure)};
}

} // namespace

void bindVerification(py::module_& module) {
    // Shared by the definitions below so that the keywords are spelled alike. pybind11 matches
    // names to parameters by position, so each list must follow the parameter order of its
    // function.
    const auto root = py::arg("root");
    const auto text = py::arg("text");
    const auto fileName = py::arg("file_name");
    // file_name has no default value in the binding: a caller must always pass it, with None to
    // ask for the default name.
    module.def("_verify_menu_file", &menuFile, root, py::arg("menu_index"), text, fileName,
               "Verifies `text` as the file of global menu `menu_index` of `root`; "
               "(file, differences).");
    module.def("_verify_device_file", &deviceFile, root, text, fileName,
               "Verifies `text` as device.dbd of `root`; (file, differences).");
    module.def("_verify_driver_file", &driverFile, root, text, fileName,
               "Verifies `text` as driver.dbd of `root`; (file, differences).");
    module.def("_verify_record_type_file", &recordTypeFile, root, py::arg("record_type"),
               py::arg("header"), text, fileName,
               "Verifies `text` as the file of `record_type` (\"dbCommon\" for the common "
               "fields) of `root` with the bytes of its header; (file, differences).");
    module.def("_verify_database_file", &databaseFile, py::arg("report"), text, fileName,
               "Verifies `text` as the database file converted from the bytes `report`; "
               "(file, differences).");
    // Works on the name alone, so it needs neither a root nor its mutex.
    module.def(
        "_global_menu_of_file",
        [](const modelText& name) { return verify::globalMenuOfFile(name.bytes); }, fileName,
        "The global menu index of a menu file name (\"menuScan.dbd\" gives 1), or -1.");
    module.def("_difference_text", &differenceText, py::arg("file"), py::arg("line"),
               py::arg("item"), py::arg("source"), py::arg("written"),
               "A difference in words, as the migration's summary gives it.");
    module.def("_read_report", &readReport, py::arg("report"),
               "Reads the bytes of a short-form report as the report converter does: "
               "(records, ended, failure or None).");
}
