// Records as Python objects: finding, walking, creating, renaming and
// removing them, and their field values as text.
//
// Every call places a fresh cursor on the record it is about, so no cursor
// outlives the lock of its call. A value is stored only when the field's own
// check accepts the text; a store the library still refuses is undone, so a
// refused text leaves the field as it was.
#include "bindings.h"
#include "captureStream.h"
#include "toolIo.h"

#include <pybind11/stl.h>

#include <cstring>

namespace {

// The library's reports of one call, kept for the exception that may follow.
class reportCapture {
  public:
    // The scope is built from stream_.get(), so the library's reports go into memory from here
    // until the object is destroyed. Create it just before the library call whose reports are
    // wanted.
    reportCapture() : scope_(stream_.get()) {}
    std::string take() { return stream_.take(); }

  private:
    // Must stay declared before scope_. Members are built in declaration order and destroyed in
    // reverse, so the scope gets a stream that already exists and ends before that stream is
    // destroyed.
    captureStream stream_;
    errStreamScope scope_;
};

// A name given to a record: what the library would take and still find again.
void checkRecordName(const modelText& name) {
    if (name.bytes.empty()) {
        throw py::value_error("a record name cannot be empty");
    }
    // The limit is inclusive: a name of exactly RECORD_NAME_MAX bytes passes, one byte more is
    // refused. The size counts bytes, so a character encoded in several bytes uses up several.
    if (name.bytes.size() > RECORD_NAME_MAX) {
        throw py::value_error("a record name has at most " + std::to_string(RECORD_NAME_MAX) +
                              " characters: " + name.bytes);
    }
    // The length 2 is given because a string built from the bare literal would end at the NUL and
    // hold the period alone. The name goes on to the library as a C string, where "ab\0cd" would
    // be taken as "ab".
    if (name.bytes.find_first_of(std::string(".\0", 2)) != std::string::npos) {
        throw py::value_error("a record name holds no period and no NUL: " + name.bytes);
    }
}

// The cursor's record and record type are node's.
void placeOn(ownedCursor& cursor, recNode* node) {
    // Both members are set because a fresh cursor knows neither, and the field functions called
    // afterwards work from the cursor. Taking the type index from the node keeps the two in
    // agreement.
    cursor->recNode = node;
    cursor->recTypeIndex = node->recTypeIndex;
}

// Copies the name into a string of its own, so the result stays valid after the lock is let go and
// the record is renamed or removed.
modelText nameOf(const recNode* node) {
    return {std::string(recordName(node))};
}

// The reference keeps the root's handle and a token, not the node pointer. Later calls turn the
// token back into a node under the lock, which raises goneError for a removed record. sameRecord
// compares tokens, so use.token has to give the same token for the same node.
recordRef refTo(const std::shared_ptr<rootHandle>& handle, rootHandle::use& use, recNode* node) {
    return {handle, use.token(node)};
}

// Selects field `name` of the cursor's record; KeyError when it has none.
void selectField(ownedCursor& cursor, const std::string& name) {
    // Only names of one to four bytes reach the library: "DESC" is looked up, while "DESCR", with
    // five, is a KeyError straight away. The NUL test matters because c_str() would otherwise cut
    // the name short and could select a different field.
    if (name.empty() || name.size() > 4 || name.front() == ' ' ||
        name.find('\0') != std::string::npos) {
        throw py::key_error("no field " + name);
    }
    if (dbFindField(cursor.get(), name.c_str()) != 0) {
        // The type name serves the message only. It is replaced by an empty text when null, since
        // a std::string must not be built from a null pointer.
        const char* type = cursor->recTypeIndex > 0 ? dbGetRecTypeName(cursor.get()) : nullptr;
        throw py::key_error("record type " + std::string(type != nullptr ? type : "") +
                            " has no field " + name);
    }
}

// The current field's value as text; None without a value or a text form.
std::optional<modelText> currentText(ownedCursor& cursor) {
    if (cursor->fieldData == nullptr) {
        return std::nullopt;
    }
    return optionalText(dbGetFieldText(cursor.get()));
}

// Whether the current field's value lies over the record's name.
bool overlapsName(const ownedCursor& cursor) {
    // Two half-open byte ranges are compared: the name with its closing NUL, from 0 up to
    // RECORD_NAME_MAX + 1, and the value, from offset up to offset + width. A value at offset
    // RECORD_NAME_MAX touches the last name byte and overlaps; one at RECORD_NAME_MAX + 1 does
    // not. A value of width 0 at offset 0 does not overlap either.
    const int32_t width = dbFieldValueWidth(cursor->fldDes);
    return cursor->fldDes->offset < RECORD_NAME_MAX + 1 && cursor->fldDes->offset + width > 0;
}

// Stores text into the current field, or raises ValueError with the reason
// and leaves the record as it was.
void storeText(ownedCursor& cursor, const modelText& text) {
    // The tests from here to dbCheckFieldText throw before anything in the record is touched, so
    // they need no undoing. Only a failure of dbPutString itself has to be rolled back.
    if (cursor->fieldData == nullptr) {
        throw py::value_error("Field not found");
    }
    // The text is passed on with c_str(), so "12\0x" would be checked and stored as "12" without
    // any error.
    if (text.bytes.find('\0') != std::string::npos) {
        throw py::value_error("a value holds no NUL");
    }
    // Storing through the field would overwrite the name bytes without going through
    // dbChangeRecordName, the call rename() uses and which reports a name already taken.
    if (overlapsName(cursor)) {
        throw py::value_error("field " + fieldName(*cursor->fldDes) +
                              " holds the record's name: rename the record instead");
    }
    if (const char* reason = dbCheckFieldText(cursor.get(), text.bytes.c_str());
        reason != nullptr) {
        throw py::value_error(reason);
    }
    // The whole record, since a device choice may also change the INP or OUT link.
    recNode* node = cursor->recNode;
    // Copied after the checks, so a text they refuse costs no copy, and before dbPutString, which
    // may change the data even when it fails. The bytes are later put back in place, so node->data
    // must still have room for this many.
    const std::vector<uint8_t> before(node->data, node->data + node->dataSize);
    reportCapture reports;
    const int32_t status = dbPutString(cursor.get(), text.bytes.c_str());
    if (status != 0) {
        // Restoring comes before the message is built: building it allocates memory, and an
        // exception thrown there would otherwise leave a partly stored value behind.
        std::memcpy(node->data, before.data(), before.size());
        std::string message = statusText(status);
        std::string report = reports.take();
        // Reports end in newlines that do not belong in an exception's text: "bad value\n" is
        // added to the status text as ": bad value". A report that is empty, or only newlines,
        // adds nothing.
        while (!report.empty() && report.back() == '\n') {
            report.pop_back();
        }
        if (!report.empty()) {
            message += ": " + report;
        }
        throw py::value_error(message);
    }
}

// Works under the caller's lock, passed in as `use`, so several types can be listed in one hold.
// If there is no first record the loop body never runs and the list is empty.
std::vector<recordRef> recordsOfType(const std::shared_ptr<rootHandle>& handle,
                                     rootHandle::use& use, int16_t index) {
    std::vector<recordRef> records;
    ownedCursor cursor(use.root());
    cursor->recTypeIndex = index;
    for (int32_t status = dbGotoFirstRecord(cursor.get()); status == 0;
         status = dbGotoNextRecord(cursor.get())) {
        records.push_back(refTo(handle, use, cursor->recNode));
    }
    return records;
}

// Shared by Root.create_record and RecordType.create_record, which differ only in how they find
// the type index. The caller holds the lock, so the record cannot be removed between its creation
// and the making of its reference.
recordRef createRecord(const std::shared_ptr<rootHandle>& handle, rootHandle::use& use,
                       int16_t index, const modelText& name) {
    checkRecordName(name);
    ownedCursor cursor(use.root());
    cursor->recTypeIndex = index;
    reportCapture reports;
    const int32_t status = dbCreateRecord(cursor.get(), name.bytes.c_str());
    // Told apart from other failures so that the message names the taken name. The remaining
    // failures give the status text followed by what the library reported.
    if (status == S_dbStatic_recExists) {
        throw py::value_error("a record named " + name.bytes + " exists");
    }
    if (status != 0) {
        throw py::value_error("cannot create record " + name.bytes + ": " + statusText(status) +
                              " " + reports.take());
    }
    // Relies on dbCreateRecord leaving the cursor on the record it has just made.
    return refTo(handle, use, cursor->recNode);
}

// The record's type, name and field values, all under one lock.
struct recordView {
    // Must stay before `cursor`: the cursor is built from use.root() under the lock, and being
    // destroyed first it is gone before the lock is let go.
    rootHandle::use use;
    ownedCursor cursor;
    explicit recordView(const recordRef& record) : use(*record.handle), cursor(use.root()) {
        // Throws goneError for a removed record. The members are complete by then, so they are
        // destroyed in order and the lock is released even though no recordView comes into being.
        placeOn(cursor, use.node(*record.token));
    }
};

// The names and texts are copied into the result, so callers can make Python objects from it after
// the view, and with it the lock, is gone. A field without a value still gets an entry, holding
// nullopt.
std::vector<std::pair<modelText, std::optional<modelText>>> valuesOf(const recordRef& record,
                                                                     bool promptedOnly) {
    recordView view(record);
    std::vector<std::pair<modelText, std::optional<modelText>>> values;
    const int32_t flag = promptedOnly ? 1 : 0;
    for (int32_t status = dbGotoFirstField(view.cursor.get(), flag); status == 0;
         status = dbGotoNextField(view.cursor.get(), flag)) {
        values.emplace_back(modelText{fieldName(*view.cursor->fldDes)}, currentText(view.cursor));
    }
    return values;
}

// Takes the field order and the prompt filter from valuesOf and drops the texts, so it also pays
// for turning each value into text. The results hold only the record and the field's name; the
// field is looked up again at each use.
std::vector<recordFieldRef> fieldsOf(const recordRef& record, bool promptedOnly) {
    std::vector<recordFieldRef> fields;
    for (auto& [name, value] : valuesOf(record, promptedOnly)) {
        fields.push_back({record, name.bytes});
    }
    return fields;
}

std::vector<recordFieldRef> linksOf(const recordRef& record) {
    recordView view(record);
    std::vector<recordFieldRef> links;
    const int32_t count = dbGetNLinks(view.cursor.get());
    // Links are numbered from 0 to count - 1. One that dbGotoLink cannot reach is left out, so the
    // list can be shorter than count.
    for (int32_t link = 0; link < count; ++link) {
        if (dbGotoLink(view.cursor.get(), link) == 0) {
            links.push_back({record, fieldName(*view.cursor->fldDes)});
        }
    }
    return links;
}

// The common path of the field functions: recordView locks the root and finds the record,
// selectField finds the field, then the work is done. A removed record therefore raises goneError
// before a wrong field name can raise KeyError.
std::optional<modelText> fieldText(const recordFieldRef& field) {
    recordView view(field.record);
    selectField(view.cursor, field.name);
    return currentText(view.cursor);
}

// One view spans the check, the store and a possible restore, so another thread that waits for the
// root never sees the value half stored.
void setFieldText(const recordFieldRef& field, const modelText& text) {
    recordView view(field.record);
    selectField(view.cursor, field.name);
    storeText(view.cursor, text);
}

// The kind is carried out of the inner block as a plain integer, so the view has ended and the
// root's lock is free before the import and the LinkKind call run Python code.
py::object linkKind(const recordFieldRef& field) {
    int32_t kind = 0;
    {
        recordView view(field.record);
        selectField(view.cursor, field.name);
        if (!dbIsLinkFieldType(view.cursor->fldDes->fieldType)) {
            return py::none();
        }
        kind = dbGetLinkKind(view.cursor.get());
    }
    return py::module_::import("kymconvert._types").attr("LinkKind")(kind);
}

bool sameRecord(const recordRef& record, const py::object& other) {
    // The type test comes first because the cast would throw for another kind of object; comparing
    // with one gives False. No lock is taken and the record is not looked up, so references to a
    // removed record can still be compared. The hash uses the same token pointer, which keeps
    // equal references equal in hash.
    return py::isinstance<recordRef>(other) && other.cast<const recordRef&>().token == record.token;
}

} // namespace

// The classes were registered before this call, so methods are only added to them. The
// py::key_error and py::value_error thrown below reach Python as KeyError and ValueError.
void bindRecords(py::module_& /*module*/, moduleClasses& classes) {
    classes.root
        .def(
            "records",
            [](const std::shared_ptr<rootHandle>& handle) {
                // One hold of the lock covers the types and their records, so the list shows the
                // root at a single moment.
                rootHandle::use use(*handle);
                std::vector<recordRef> records;
                for (const recordTypeRef& type : recordTypesOf(handle, use)) {
                    std::vector<recordRef> ofType = recordsOfType(handle, use, type.index);
                    records.insert(records.end(), ofType.begin(), ofType.end());
                }
                return records;
            },
            "Every record: record types in index order, each type's records in name order.")
        .def(
            "record",
            [](const std::shared_ptr<rootHandle>& handle, const modelText& name) {
                rootHandle::use use(*handle);
                ownedCursor cursor(use.root());
                // Names that checkRecordName would refuse are turned away before the lookup, here
                // as a KeyError. Without the NUL test, "a\0b" would reach the library as "a" and
                // find that record.
                if (name.bytes.empty() || name.bytes.size() > RECORD_NAME_MAX ||
                    name.bytes.find_first_of(std::string(".\0", 2)) != std::string::npos ||
                    dbLookupRecord(cursor.get(), name.bytes.c_str()) != 0) {
                    throw py::key_error("no record " + name.bytes);
                }
                return refTo(handle, use, cursor->recNode);
            },
            py::arg("name"), "The record of that exact name, of any type; KeyError when none.")
        .def(
            "__contains__",
            [](rootHandle& handle, const modelText& name) {
                rootHandle::use use(handle);
                ownedCursor cursor(use.root());
                // The same conditions as in record(), turned round. The lookup stands last so that
                // && skips it for a name that must not reach the library.
                return !name.bytes.empty() && name.bytes.size() <= RECORD_NAME_MAX &&
                       name.bytes.find_first_of(std::string(".\0", 2)) == std::string::npos &&
                       dbLookupRecord(cursor.get(), name.bytes.c_str()) == 0;
            },
            py::arg("name"), "Whether a record of that name exists.")
        .def(
            "create_record",
            [](const std::shared_ptr<rootHandle>& handle, const modelText& type,
               const modelText& name) {
                rootHandle::use use(*handle);
                ownedCursor cursor(use.root());
                // The type is looked up before createRecord checks the name, so an unknown type
                // together with a bad name gives KeyError, not ValueError.
                if (dbLookupRecType(cursor.get(), type.bytes.c_str()) != 0) {
                    throw py::key_error("no record type " + type.bytes);
                }
                return createRecord(handle, use, cursor->recTypeIndex, name);
            },
            py::arg("record_type"), py::arg("name"),
            "Creates a record of the named record type with its default values.\n\n"
            "KeyError for an unknown record type; ValueError when the name is taken "
            "(by a record of any type), too long, empty or holds a period.");

    classes.recordType
        .def(
            "records",
            [](const recordTypeRef& type) {
                rootHandle::use use(*type.handle);
                return recordsOfType(type.handle, use, type.index);
            },
            "The record type's records in name order.")
        .def(
            "__len__",
            [](const recordTypeRef& type) {
                rootHandle::use use(*type.handle);
                ownedCursor cursor(use.root());
                cursor->recTypeIndex = type.index;
                // Python refuses a negative length, so a negative result from the library, such as
                // -1, is given as 0.
                return std::max<int32_t>(0, dbCountRecords(cursor.get()));
            },
            "The number of records of the record type.")
        .def(
            "create_record",
            [](const recordTypeRef& type, const modelText& name) {
                rootHandle::use use(*type.handle);
                return createRecord(type.handle, use, type.index, name);
            },
            py::arg("name"),
            "Creates a record of this type with its default values; ValueError as "
            "Root.create_record.");

    classes.record
        .def_property_readonly(
            "name",
            [](const recordRef& record) {
                recordView view(record);
                return nameOf(view.cursor->recNode);
            },
            "The record's name.")
        .def_property_readonly(
            "type",
            [](const recordRef& record) {
                recordView view(record);
                return recordTypeRef{record.handle, view.cursor->recTypeIndex};
            },
            "The record's record type.")
        .def_property_readonly(
            "exists",
            [](const recordRef& record) {
                try {
                    // Built only to see whether its constructor throws. Just goneError means
                    // False; any other exception goes on to the caller.
                    const recordView view(record);
                    return true;
                } catch (const goneError&) {
                    return false;
                }
            },
            "False once the record was removed or its root closed.")
        .def(
            "__getitem__",
            [](const recordRef& record, const modelText& field) {
                return fieldText(recordFieldRef{record, field.bytes});
            },
            py::arg("field"),
            "The field's value as text (None when it has no value or no text form); "
            "KeyError for a field the record type lacks.")
        .def(
            "__setitem__",
            [](const recordRef& record, const modelText& field, const modelText& text) {
                setFieldText(recordFieldRef{record, field.bytes}, text);
            },
            py::arg("field"), py::arg("text"),
            "Stores the text as the field's value, converted by the field's type.\n\n"
            "ValueError with the field check's reason when the text is refused; the "
            "record is then unchanged.")
        .def(
            "field",
            [](const recordRef& record, const modelText& name) {
                recordView view(record);
                // Looked up now so that a wrong name fails here and not at the first use of the
                // field object, which keeps only the name.
                selectField(view.cursor, name.bytes);
                return recordFieldRef{record, name.bytes};
            },
            py::arg("name"), "The record's field of that name; KeyError when there is none.")
        .def("fields", &fieldsOf, py::arg("prompted") = false,
             "The record's fields in field order; with prompted=True only those with a "
             "prompt group.")
        .def(
            "values",
            [](const recordRef& record, bool promptedOnly) {
                py::dict values;
                // valuesOf has returned and let the lock go before the loop makes Python objects.
                // A Python dict keeps insertion order, so the keys come out in field order.
                for (auto& [name, text] : valuesOf(record, promptedOnly)) {
                    values[py::cast(name)] = py::cast(text);
                }
                return values;
            },
            py::arg("prompted") = false,
            "Every field's value as text by field name, in field order.")
        .def_property_readonly("links", &linksOf, "The record's link fields, in link order.")
        .def(
            "rename",
            [](const recordRef& record, const modelText& name) {
                // Checked before the record is looked up, so a bad name raises ValueError even
                // when the record is already gone.
                checkRecordName(name);
                recordView view(record);
                reportCapture reports;
                const int32_t status = dbChangeRecordName(view.cursor.get(), name.bytes.c_str());
                if (status == S_dbStatic_recExists) {
                    throw py::value_error("a record named " + name.bytes + " exists");
                }
                if (status != 0) {
                    throw py::value_error("cannot rename the record: " + statusText(status) + " " +
                                          reports.take());
                }
            },
            py::arg("name"), "Gives the record a new name; ValueError as Root.create_record.")
        .def(
            "remove",
            [](const recordRef& record) {
                recordView view(record);
                recNode* node = view.cursor->recNode;
                // The token has to be cut loose while the node still exists, since the pointer
                // must not be used after the removal. Other references to the record share the
                // token, so they raise goneError too.
                view.use.forget(node);
                (void)dbRemoveRecord(view.cursor.get());
            },
            "Removes the record from its root; the object, and every other object of "
            "the record, raises GoneError from then on.")
        .def("__eq__", &sameRecord, py::arg("other"), "The same record.")
        .def(
            "__hash__",
            [](const recordRef& record) { return std::hash<const void*>()(record.token.get()); },
            "A hash agreeing with ==.")
        .def(
            "__repr__",
            [](const recordRef& record) {
                // A repr is often asked for in debuggers and error messages, so a gone record
                // gives a fixed text here instead of an exception.
                try {
                    const recordView view(record);
                    return modelText{"<Record " + nameOf(view.cursor->recNode).bytes + ">"};
                } catch (const goneError&) {
                    return modelText{"<Record (gone)>"};
                }
            },
            "The record's name.");

    classes.recordField
        .def_readonly("record", &recordFieldRef::record, "The record the field belongs to.")
        .def_property_readonly(
            "name", [](const recordFieldRef& field) { return modelText{field.name}; },
            "The field's name.")
        .def_property_readonly(
            "definition",
            [](const recordFieldRef& field) {
                recordView view(field.record);
                selectField(view.cursor, field.name);
                return describeField(view.use.root(), view.cursor->recTypeIndex,
                                     view.cursor->fieldIndex);
            },
            "The field's description.")
        .def_property("text", &fieldText, &setFieldText,
                      "The value as text; setting it stores a text as Record.__setitem__ does.")
        .def("set", &setFieldText, py::arg("text"),
             "Stores the text as the field's value; ValueError with the reason when refused.")
        .def(
            "check",
            [](const recordFieldRef& field, const modelText& text) -> std::optional<modelText> {
                recordView view(field.record);
                selectField(view.cursor, field.name);
                // Refusals of the text come back as the result, where storeText would throw them.
                // A gone record or an unknown field still raises, from the two lines above.
                if (view.cursor->fieldData == nullptr) {
                    return modelText{"Field not found"};
                }
                if (text.bytes.find('\0') != std::string::npos) {
                    return modelText{"a value holds no NUL"};
                }
                return optionalText(dbCheckFieldText(view.cursor.get(), text.bytes.c_str()));
            },
            py::arg("text"),
            "None when the text is an acceptable value of the field, else the reason; "
            "nothing is stored.")
        .def_property_readonly(
            "at_default",
            [](const recordFieldRef& field) {
                recordView view(field.record);
                selectField(view.cursor, field.name);
                return dbFieldAtDefault(view.cursor.get()) != 0;
            },
            "Whether the field holds its default value.")
        .def_property_readonly(
            "range",
            [](const recordFieldRef& field) {
                recordView view(field.record);
                selectField(view.cursor, field.name);
                return optionalText(dbDescribeRange(view.cursor.get()));
            },
            "The range or kind of values the field takes (\"0<->255\", \"menu\"), or None.")
        .def_property_readonly("link_kind", &linkKind,
                               "The kind of link a link field holds (LinkKind), None for a "
                               "field that holds no link.")
        .def(
            "__repr__",
            [](const recordFieldRef& field) {
                // The view is needed for the record's present name only. The field's name comes
                // from the object itself, so it can still be shown when the record is gone.
                try {
                    const recordView view(field.record);
                    return modelText{"<RecordField " + nameOf(view.cursor->recNode).bytes + "." +
                                     field.name + ">"};
                } catch (const goneError&) {
                    return modelText{"<RecordField (gone)." + field.name + ">"};
                }
            },
            "Record and field name.");
}
