// The inspector's walk over a definition file, for Python. The walk is
// rendered by the inspector's own JSON view, so that a script sees every
// section, problem and verdict exactly as `orvane --json` shows them; only
// the texts change convention on the way: the view maps each byte of a text
// from the file to the character of the same number, and here the bytes are
// recovered and given to Python as every other text of the module is
// (UTF-8 with surrogateescape).
#include "inspection.h"
#include "bindings.h"
#include "captureStream.h"
#include "sectionJson.h"
#include "toolIo.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The bytes a text of the view stands for: each character below 256 one
// byte. A text holding a larger character was not made from the file's
// bytes, and is given as it is.
std::string fileBytesOf(const std::string& shown) {
    std::string bytes;
    bytes.reserve(shown.size());
    for (size_t at = 0; at < shown.size(); ++at) {
        const auto lead = static_cast<unsigned char>(shown[at]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && at + 1 < shown.size()) {
            const auto next = static_cast<unsigned char>(shown[++at]);
            bytes += static_cast<char>(((lead & 0x03U) << 6U) | (next & 0x3FU));
        } else {
            return shown;
        }
    }
    return bytes;
}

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
        return py::cast(modelText{fileBytesOf(value.get_ref<const std::string&>())});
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
std::tuple<py::object, std::string, modelText> inspectBytes(const py::bytes& data) {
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
        }
        view = sectionsJson(file);
        view.erase("file"); // the caller knows the file: this one is unnamed
        verdict = verdictText(file.walk);
    }
    return {pythonOf(view), std::move(verdict), modelText{reports.take()}};
}

} // namespace

void bindInspection(py::module_& module) {
    module.def("_inspect", &inspectBytes, py::arg("data"),
               "Walks `data` as a binary definition file as the inspector does. Returns "
               "(its JSON view as Python objects, the verdict in words, the reader's "
               "reports).");
}
