// The inspector's walk over a definition file, for Python. The walk is
// rendered by the inspector's own JSON view, so that a script sees every
// section, problem and verdict exactly as `orvane --json` shows them; only
// the texts change convention on the way: the view writes a text that is not
// UTF-8 as an object holding its bytes (jsonText.h), and here every text is
// given to Python as every other text of the module is (UTF-8 with
// surrogateescape).
#include "inspection.h"
#include "bindings.h"
#include "captureStream.h"
#include "jsonText.h"
#include "programChecks.h"
#include "sectionJson.h"
#include "toolIo.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

py::object pythonOf(const json& value) {
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return py::none();
    case json::value_t::boolean:
        return py::bool_(value.get<bool>());
    case json::value_t::number_integer:
        return py::int_(value.get<int64_t>());
    case json::value_t::number_unsigned:
        return py::int_(value.get<uint64_t>());
    case json::value_t::number_float:
        return py::float_(value.get<double>());
    case json::value_t::string:
        return py::cast(modelText{value.get<std::string>()});
    case json::value_t::binary:
        return py::bytes(std::string(value.get_binary().begin(), value.get_binary().end()));
    case json::value_t::array: {
        py::list items;
        for (const json& item : value) {
            items.append(pythonOf(item));
        }
        return items;
    }
    case json::value_t::object: {
        std::string bytes;
        if (value.size() == 2 && value.contains("text") && bytesOfJsonText(value, bytes)) {
            return py::cast(modelText{std::move(bytes)});
        }
        py::dict members;
        for (const auto& [key, member] : value.items()) {
            members[py::str(key)] = pythonOf(member);
        }
        return members;
    }
    }
    return py::none();
}

// (the inspector's view as a dict, the verdict in words, what the reader
// reported on the way) for the bytes of one file.
std::tuple<py::object, std::string, modelText> inspectBytes(const py::bytes& data,
                                                            const std::string& name) {
    inspection file;
    json view;
    std::string verdict;
    captureStream reports;
    {
        const std::string_view bytes = data;
        const py::gil_scoped_release release;
        file.bytes.assign(bytes.begin(), bytes.end());
        {
            const errStreamScope scope(reports.get());
            (void)dbWalkFile(file.bytes.data(), file.bytes.size(), &file.walk);
            file.programs = checkPrograms(name, file.bytes, file.walk);
        }
        view = sectionsJson(file);
        view.erase("file"); // the caller knows the file: this one is unnamed
        verdict = verdictText(file);
    }
    return {pythonOf(view), std::move(verdict), modelText{reports.take()}};
}

} // namespace

void bindInspection(py::module_& module) {
    module.def("_inspect", &inspectBytes, py::arg("data"), py::arg("name"),
               "Walks `data` as a binary definition file as the inspector does, the "
               "programs' refusals naming the file `name`. Returns "
               "(its JSON view as Python objects, the verdict in words, the reader's "
               "reports).");
}
