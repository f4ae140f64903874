// Every value of many records as text, record after record: what a script
// that reads a whole site wants, at a cost near the C++ loop over
// dbGetFieldText.
//
// The texts of a run of records are collected under the root's lock into
// one buffer, through one cursor, and made Python objects only after the
// lock is let go (no Python object is made while it is held). The next run
// starts after the last record of the one before, held by its token, so a
// record removed between two runs ends the iteration with GoneError instead
// of a pointer to freed memory. The field names of a record
// type are made once and shared as the keys of all its records' dicts, and a
// text equal to the one before it in the same field is the same object.
#include "bindings.h"

#include <pybind11/stl.h>

namespace {

// Records whose texts are collected under one hold of the lock.
constexpr size_t recordsPerRun = 4096;

// Record names and field values of a run of records, one after another: for
// each record its name, then one entry per field of its type.
struct valueRun {
    std::string bytes;         // every text, back to back
    std::vector<size_t> ends;  // where each entry ends in bytes
    std::vector<uint8_t> none; // per entry: 1 for a value without a text
    size_t records = 0;

    void clear() {
        bytes.clear();
        ends.clear();
        none.clear();
        records = 0;
    }
    void add(const char* text) {
        if (text != nullptr) {
            bytes.append(text);
        }
        ends.push_back(bytes.size());
        none.push_back(text == nullptr ? 1 : 0);
    }
};

class recordValues {
  public:
    recordValues(std::shared_ptr<rootHandle> handle, std::vector<int16_t> types, bool promptedOnly)
        : handle_(std::move(handle)), types_(std::move(types)), flag_(promptedOnly ? 1 : 0) {}

    // The next (record name, {field name: text}); StopIteration after the last.
    py::tuple next() {
        while (taken_ == run_.records) {
            if (typeAt_ == types_.size()) {
                throw py::stop_iteration();
            }
            collect();
        }
        ++taken_;
        const py::object name = text(0);
        // Made at its final size: no dict of a record grows while it is filled.
        auto values = py::reinterpret_steal<py::dict>(
            _PyDict_NewPresized(static_cast<py::ssize_t>(keys_.size())));
        if (!values) {
            throw py::error_already_set();
        }
        for (size_t field = 0; field < keys_.size(); ++field) {
            const py::object value = text(field + 1);
            if (PyDict_SetItem(values.ptr(), keys_[field].ptr(), value.ptr()) != 0) {
                throw py::error_already_set();
            }
        }
        return py::make_tuple(name, values);
    }

  private:
    // The texts of the next run of records, of the current record type or,
    // past its last, of the next one that has records.
    void collect() {
        run_.clear();
        taken_ = 0;
        entry_ = 0;
        start_ = 0;
        std::vector<std::string> fieldNames;
        const bool newType = !lastRecord_;
        {
            rootHandle::use use(*handle_);
            ownedCursor cursor(use.root());
            cursor->recTypeIndex = types_[typeAt_];
            int32_t status = 0;
            if (newType) {
                status = dbGotoFirstRecord(cursor.get());
            } else {
                cursor->recNode = use.node(*lastRecord_); // goneError once removed
                status = dbGotoNextRecord(cursor.get());
            }
            while (status == 0) {
                run_.add(dbCurrentRecordName(cursor.get()));
                for (int32_t field = dbGotoFirstField(cursor.get(), flag_); field == 0;
                     field = dbGotoNextField(cursor.get(), flag_)) {
                    if (newType && run_.records == 0) {
                        fieldNames.push_back(fieldName(*cursor->fldDes));
                    }
                    run_.add(cursor->fieldData != nullptr ? dbGetFieldText(cursor.get()) : nullptr);
                }
                if (++run_.records == recordsPerRun) {
                    break; // the cursor stays on the last record collected
                }
                status = dbGotoNextRecord(cursor.get());
            }
            if (status != 0) {
                ++typeAt_; // the type is done: the next run starts with the next one
                lastRecord_.reset();
            } else {
                lastRecord_ = use.token(cursor->recNode);
            }
        }
        if (newType) {
            keys_.clear();
            for (std::string& name : fieldNames) {
                keys_.push_back(py::cast(modelText{std::move(name)}));
            }
            last_.assign(keys_.size() + 1, column{});
        }
    }

    // The next text of the run, in column `at` (0: the record's name).
    py::object text(size_t at) {
        const size_t begin = start_;
        const size_t end = run_.ends[entry_];
        const bool none = run_.none[entry_] != 0;
        ++entry_;
        start_ = end;
        if (none) {
            return py::none();
        }
        const std::string_view bytes(run_.bytes.data() + begin, end - begin);
        column& last = last_[at];
        if (last.made && last.bytes == bytes) {
            return last.made;
        }
        PyObject* made = PyUnicode_DecodeUTF8(bytes.data(), static_cast<py::ssize_t>(bytes.size()),
                                              "surrogateescape");
        if (made == nullptr) {
            throw py::error_already_set();
        }
        last.made = py::reinterpret_steal<py::object>(made);
        last.bytes.assign(bytes);
        return last.made;
    }

    // The last text made in one column.
    struct column {
        std::string bytes;
        py::object made;
    };

    std::shared_ptr<rootHandle> handle_;
    std::vector<int16_t> types_;              // record type indexes, in order
    int32_t flag_;                            // promptedOnly for dbGotoFirstField
    size_t typeAt_ = 0;                       // the record type being read
    std::shared_ptr<recordToken> lastRecord_; // the last record collected of it; null before
    valueRun run_;
    size_t taken_ = 0;             // records of the run made Python objects
    size_t entry_ = 0;             // the next entry of the run
    size_t start_ = 0;             // where it starts in the run's bytes
    std::vector<py::object> keys_; // field names of the record type
    std::vector<column> last_;     // by column: the name, then each field
};

std::vector<int16_t> indexesOf(const std::vector<recordTypeRef>& types) {
    std::vector<int16_t> indexes;
    indexes.reserve(types.size());
    for (const recordTypeRef& type : types) {
        indexes.push_back(type.index);
    }
    return indexes;
}

} // namespace

void bindRecordValues(py::module_& module, moduleClasses& classes) {
    py::class_<recordValues>(module, "RecordValues",
                             "An iterator of (record name, {field name: text}), record after "
                             "record.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &recordValues::next);
    classes.root.def(
        "values",
        [](const std::shared_ptr<rootHandle>& handle, bool promptedOnly) {
            std::vector<int16_t> types;
            {
                rootHandle::use use(*handle);
                types = indexesOf(recordTypesOf(handle, use));
            }
            return recordValues(handle, std::move(types), promptedOnly);
        },
        py::arg("prompted") = false,
        "Every record's values as text: (record name, {field name: text}) pairs in the "
        "order of records(), each dict as Record.values() gives it (dict(root.values()) "
        "for one mapping). Much faster than asking each record. GoneError when a record "
        "not yet reached is removed or renamed while the iteration goes on.");
    classes.recordType.def(
        "values",
        [](const recordTypeRef& type, bool promptedOnly) {
            return recordValues(type.handle, {type.index}, promptedOnly);
        },
        py::arg("prompted") = false,
        "The values as text of every record of this type, as Root.values() gives them.");
}
