// The ASCII reader's model of a .dbd or .db file, for Python. The model is
// never changed once read, so every Python object is a view: a pointer to
// an item of the model and a share of the file object that owns it (and the
// text its values point into). No item is copied until Python asks for it,
// and no view outlives its file, whatever order they are dropped in.
#include "bindings.h"
#include "dbAsciiReader.h"

#include <pybind11/stl.h>

namespace {

using fileShare = std::shared_ptr<const dbAsciiFile>;

// One item of a file's model.
template <typename item> struct asciiView {
    // Keeps the whole model alive for as long as this view exists, even after Python has dropped
    // the AsciiFile it came from.
    fileShare file;
    // Points into the model that `file` owns. The getters dereference it without a check, so a
    // view handed to Python has to come from viewOf, which always sets it.
    const item* at = nullptr;
};

// `of` must be a reference to an item inside the model of `file`. A view of a local copy would
// compile just as well and leave `at` dangling once the copy is gone.
template <typename item> asciiView<item> viewOf(const fileShare& file, const item& of) {
    return {file, &of};
}

// A list of views of every item of `items`.
template <typename item> py::list viewsOf(const fileShare& file, std::span<const item> items) {
    // Each call builds a new list, so a caller may change the list without touching the model, and
    // reading a property twice gives different view objects of the same items. No items give an
    // empty list. `item` is deduced from the argument, which must therefore already be a std::span
    // of const items; a vector would not match.
    py::list views;
    for (const item& each : items) {
        views.append(viewOf(file, each));
    }
    return views;
}

// Copies the bytes, because modelText owns its string. Its type caster then decodes them with
// surrogateescape, so bytes that are no UTF-8 reach Python without an error.
modelText textOf(std::string_view text) {
    return modelText{std::string(text)};
}

// line and column of a view whose item has a member `position`.
template <typename item> void addPlace(py::class_<asciiView<item>>& type) {
    // Reads `position` as a data member. asciiValue offers it as a function instead, so bindValue
    // defines its own line and column.
    type.def_property_readonly(
            "line", [](const asciiView<item>& view) { return view.at->position.line; },
            "The line of its first word, from 1.")
        .def_property_readonly(
            "column", [](const asciiView<item>& view) { return view.at->position.column; },
            "The column of its first word, from 1, in bytes.");
}

// A member of an item that is a value, as a property named `name`.
template <typename item>
void addValue(py::class_<asciiView<item>>& type, const char* name, asciiValue item::*member,
              const char* doc) {
    // The property yields an AsciiValue view rather than a str, so Python can still ask where the
    // word stands and whether it was quoted. `member` is captured by value because the getter
    // lives on long after this call has returned.
    type.def_property_readonly(
        name, [member](const asciiView<item>& view) { return viewOf(view.file, view.at->*member); },
        doc);
}

using valueView = asciiView<asciiValue>;

void bindValue(py::module_& module) {
    py::class_<valueView>(module, "AsciiValue",
                          "A value as written in the file: a bare word or a quoted string.")
        .def_property_readonly(
            "value", [](const valueView& view) { return textOf(view.at->value()); },
            "What it stands for: each backslash dropped, the byte after it kept.")
        .def_property_readonly(
            "text", [](const valueView& view) { return textOf(view.at->text()); },
            "The bytes as written; for a string those between the quotes, escapes kept.")
        .def_property_readonly(
            "quoted", [](const valueView& view) { return view.at->quoted(); },
            "Whether it is written as a quoted string.")
        .def_property_readonly(
            "line", [](const valueView& view) { return view.at->position().line; },
            "The line of its first byte (of a string, its opening quote), from 1.")
        .def_property_readonly(
            "column", [](const valueView& view) { return view.at->position().column; },
            "The column of its first byte, from 1, in bytes.")
        .def("__str__", [](const valueView& view) { return textOf(view.at->value()); })
        .def("__repr__", [](const valueView& view) {
            return "<AsciiValue " +
                   py::repr(py::cast(textOf(view.at->value()))).cast<std::string>() + " at " +
                   std::to_string(view.at->position().line) + ":" +
                   std::to_string(view.at->position().column) + ">";
        });
}

void bindMenus(py::module_& module) {
    py::class_<asciiView<asciiChoice>> choice(module, "AsciiChoice",
                                              "choice(identifier,\"text\") of a menu.");
    addValue(choice, "identifier", &asciiChoice::identifier, "The choice's identifier.");
    addValue(choice, "text", &asciiChoice::text, "The choice's text.");
    addPlace(choice);

    py::class_<asciiView<asciiMenu>> menu(module, "AsciiMenu", "menu(name) { choice ... }");
    addValue(menu, "name", &asciiMenu::name, "The menu's name.");
    menu.def_property_readonly(
        "choices",
        [](const asciiView<asciiMenu>& view) { return viewsOf(view.file, view.at->choices); },
        "Its choices, in file order.");
    addPlace(menu);
}

void bindRecordTypes(py::module_& module) {
    // Registered before AsciiField, whose attribute() method returns this class: pybind11 writes
    // the signature when the method is added and can name only classes it already knows.
    py::class_<asciiView<asciiAttribute>> attribute(
        module, "AsciiAttribute", "One attribute line of a field block, such as prompt(\"...\").");
    attribute.def_property_readonly(
        "kind",
        [](const asciiView<asciiAttribute>& view) {
            // The lookup in attribute() compares against the same asciiAttributeName, so a kind
            // read here can be passed back there.
            return std::string(asciiAttributeName(view.at->kind));
        },
        "Its keyword: prompt, promptgroup, asl, special, pp, base, interest, size, menu, "
        "extra or initial.");
    addValue(attribute, "value", &asciiAttribute::value, "What is inside its parentheses.");
    addPlace(attribute);

    py::class_<asciiView<asciiField>> field(module, "AsciiField",
                                            "field(NAME,TYPE) { attribute ... } of a record type.");
    addValue(field, "name", &asciiField::name, "The field's name.");
    addValue(field, "type", &asciiField::type, "Its type as written (DBF_DOUBLE).");
    field
        .def_property_readonly(
            "attributes",
            [](const asciiView<asciiField>& view) {
                return viewsOf(view.file, view.at->attributes);
            },
            "Its attributes in file order; one given twice is there twice.")
        .def(
            "attribute",
            [](const asciiView<asciiField>& view,
               const std::string& kind) -> std::optional<asciiView<asciiAttribute>> {
                // Scans in file order and stops at the first match, so with size(5) followed by
                // size(10) the caller gets the 5. The comparison is exact, case included, and an
                // unknown keyword is no error: it finds nothing and gives None.
                for (const asciiAttribute& each : view.at->attributes) {
                    if (asciiAttributeName(each.kind) == kind) {
                        // `each` is a reference into the model, which is what keeps this pointer
                        // valid after the loop; taken by value it would point to a dead copy.
                        return viewOf(view.file, each);
                    }
                }
                return std::nullopt;
            },
            py::arg("kind"), "The first attribute of that keyword, or None.");
    addPlace(field);

    py::class_<asciiView<asciiInclude>> include(module, "AsciiInclude",
                                                "include \"file\" of a record type.");
    addValue(include, "file", &asciiInclude::file, "The file it names (never followed).");
    addPlace(include);

    py::class_<asciiView<asciiRecordType>> recordType(module, "AsciiRecordType",
                                                      "recordtype(name) { include ... field ... }");
    addValue(recordType, "name", &asciiRecordType::name, "The record type's name.");
    // Includes and fields come as two separate lists, so how they were interleaved in the file
    // shows only in their lines and columns.
    recordType
        .def_property_readonly(
            "includes",
            [](const asciiView<asciiRecordType>& view) {
                return viewsOf(view.file, view.at->includes);
            },
            "Its include lines, in file order.")
        .def_property_readonly(
            "fields",
            [](const asciiView<asciiRecordType>& view) {
                return viewsOf(view.file, view.at->fields);
            },
            "Its field blocks, in file order.");
    addPlace(recordType);
}

void bindDevicesAndRecords(py::module_& module) {
    py::class_<asciiView<asciiDevice>> device(module, "AsciiDevice",
                                              "device(recordType,linkType,support,\"choice\")");
    addValue(device, "record_type", &asciiDevice::recordType, "The record type it serves.");
    addValue(device, "link_type", &asciiDevice::linkType, "The link type of its choice.");
    addValue(device, "support", &asciiDevice::support, "The device support module.");
    addValue(device, "choice", &asciiDevice::choice, "The choice text.");
    addPlace(device);

    py::class_<asciiView<asciiDriver>> driver(module, "AsciiDriver", "driver(name)");
    addValue(driver, "name", &asciiDriver::name, "The driver's name.");
    addPlace(driver);

    // A field line of a record, with a name and a value. AsciiField, by contrast, is the
    // definition of a field, with a type and attributes.
    py::class_<asciiView<asciiFieldValue>> fieldValue(module, "AsciiFieldValue",
                                                      "field(NAME,\"value\") of a record.");
    addValue(fieldValue, "name", &asciiFieldValue::name, "The field's name.");
    addValue(fieldValue, "value", &asciiFieldValue::value, "Its value.");
    addPlace(fieldValue);

    py::class_<asciiView<asciiRecord>> record(module, "AsciiRecord",
                                              "record(type,\"name\") { field ... }");
    addValue(record, "type", &asciiRecord::type, "The record type.");
    addValue(record, "name", &asciiRecord::name, "The record's name.");
    record
        .def_property_readonly(
            "fields",
            [](const asciiView<asciiRecord>& view) { return viewsOf(view.file, view.at->fields); },
            "Its field lines, in file order.")
        .def(
            "values",
            [](const asciiView<asciiRecord>& view) {
                // Builds a new dict of copied strings at each call. Assigning to a key again
                // replaces its value but keeps its place: VAL "1", DESC "x", VAL "2" gives {"VAL":
                // "2", "DESC": "x"}. To see both VAL lines, use `fields`.
                py::dict values;
                for (const asciiFieldValue& each : view.at->fields) {
                    values[py::cast(textOf(each.name.value()))] =
                        py::cast(textOf(each.value.value()));
                }
                return values;
            },
            "Each field's value by its name, in file order; of a field given twice, the "
            "last.");
    addPlace(record);
}

// Sets kymconvert.AsciiError for a refusal.
[[noreturn]] void raiseRefusal(const asciiError& error) {
    // The class is defined in Python and looked up at each refusal. If the import or the lookup
    // fails, that error propagates instead.
    const py::object type = py::module_::import("kymconvert._types").attr("AsciiError");
    const bool placed = error.position.line != 0;
    // The order of the arguments must match what the constructor of AsciiError takes.
    const py::object raised = type(py::cast(textOf(error.text())), py::cast(textOf(error.fileName)),
                                   placed ? py::cast(error.position.line) : py::none(),
                                   placed ? py::cast(error.position.column) : py::none(),
                                   py::cast(textOf(error.message)));
    // The error must be set before the throw, because error_already_set picks up the pending
    // Python error when it is constructed.
    PyErr_SetObject(type.ptr(), raised.ptr());
    throw py::error_already_set();
}

std::shared_ptr<dbAsciiFile> readText(const py::bytes& data, const modelText& fileName) {
    // Declared outside the block so that the result outlives it, and optional so that it can be
    // built inside, while the GIL is released.
    std::optional<asciiReadResult> result;
    {
        // Taken while the GIL is still held, since it asks Python for the buffer. The bytes object
        // is immutable and `data` holds it, so the view stays valid while other threads run.
        const std::string_view text = data;
        const py::gil_scoped_release release;
        // Nothing here may touch a Python object. The end of the block takes the GIL back, also
        // when the reader throws, before raiseRefusal needs it.
        result.emplace(readAsciiDefinition(text, fileName.bytes));
    }
    if (!result->ok()) {
        raiseRefusal(result->error());
    }
    // Views are made only from the file in this final place, so no `at` pointer is taken before
    // the move.
    return std::make_shared<dbAsciiFile>(std::move(result->file()));
}

} // namespace

void bindAscii(py::module_& module) {
    // Comes first because the properties made by addValue return AsciiValue, and their signatures
    // can name it only once it is registered.
    bindValue(module);
    bindMenus(module);
    bindRecordTypes(module);
    bindDevicesAndRecords(module);

    using file = std::shared_ptr<dbAsciiFile>;
    // Turns a member function of dbAsciiFile into a property getter. The getter takes the shared
    // pointer, not a plain reference, so that each view can hold a share; converting it to
    // fileShare keeps the same reference count.
    const auto items = [](auto member) {
        return [member](const file& of) { return viewsOf(fileShare(of), ((*of).*member)()); };
    };
    // No constructor is bound, so Python gets an instance from _read_ascii. The shared_ptr holder
    // lets the Python object and the views own the file together.
    py::class_<dbAsciiFile, file>(module, "AsciiFile",
                                  "What one .dbd or .db file holds, each kind of statement in "
                                  "file order, every item with its line and column.")
        .def_property_readonly(
            "file_name", [](const file& of) { return textOf(of->fileName()); },
            "The name it was read under.")
        .def_property_readonly("menus", items(&dbAsciiFile::menus), "The menu statements.")
        .def_property_readonly("record_types", items(&dbAsciiFile::recordTypes),
                               "The recordtype statements.")
        .def_property_readonly("common_fields", items(&dbAsciiFile::commonFields),
                               "The field blocks outside any record type (dbCommon.dbd holds "
                               "only these).")
        .def_property_readonly("devices", items(&dbAsciiFile::devices), "The device statements.")
        .def_property_readonly("drivers", items(&dbAsciiFile::drivers), "The driver statements.")
        .def_property_readonly("records", items(&dbAsciiFile::records), "The record statements.");
    // Takes the contents, not a path: `data` must be bytes, and a str is refused with a TypeError.
    module.def("_read_ascii", &readText, py::arg("data"), py::arg("file_name"),
               "Reads `data` as an ASCII definition or database file named `file_name` in "
               "errors; a refusal raises AsciiError.");
}
