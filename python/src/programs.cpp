// The programs' work, run in-process: the same functions the programs' mains
// call, with the arguments a shell would pass, their two message streams kept
// apart in memory. A run owns everything it touches (its own root, its copy
// of the arguments and of the definition bytes), so the interpreter's lock is
// released for its length. Which files a run wrote, and the naming of its
// inputs, are left to the pure-Python layer (kymconvert/_programs.py).
#include "bindings.h"
#include "captureStream.h"
#include "extractorRun.h"
#include "generator.h"
#include "pellumRun.h"

#include <pybind11/stl.h>

#include <functional>
#include <map>

namespace {

using toolWork = int (*)(int, char**, const toolIo&);

toolWork workOf(const std::string& tool) {
    static const std::map<std::string, toolWork> works = {
        {"darrow", &darrowRun},
        {"tobrin", &tobrinRun},
        {"mevask", &mevaskRun},
        {"quernel", &quernelRun},
    };
    const auto found = works.find(tool);
    if (found == works.end()) {
        throw py::value_error("no program " + tool);
    }
    return found->second;
}

// (status, standard output, standard error) of one run of a definition tool.
std::tuple<int, modelText, modelText> runTool(const std::string& tool,
                                              std::vector<std::string> arguments,
                                              const std::string& outputDir,
                                              const std::optional<py::bytes>& definition) {
    const toolWork work = workOf(tool);
    std::optional<std::vector<uint8_t>> bytes;
    if (definition) {
        const std::string_view view = *definition;
        bytes.emplace(view.begin(), view.end());
    }
    int status = -1;
    modelText out;
    modelText err;
    {
        const py::gil_scoped_release release;
        captureStream outStream;
        captureStream errStream;
        if (outStream.get() == nullptr || errStream.get() == nullptr) {
            throw std::bad_alloc();
        }
        toolIo io;
        io.out = outStream.get();
        io.err = errStream.get();
        io.outputDir = outputDir;
        io.definitionBytes = bytes ? &*bytes : nullptr;
        argumentVector argv(std::move(arguments));
        status = work(argv.count(), argv.values(), io);
        out.bytes = outStream.take();
        err.bytes = errStream.take();
    }
    return {status, std::move(out), std::move(err)};
}

// The report converter's messages, in memory.
class textSink final : public pellum::byteSink {
  public:
    bool writeAll(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

// (status, standard error) of one run of the report converter, reading the
// report from reportFd and writing the database file to databaseFd; neither
// descriptor is closed.
std::tuple<int, modelText> runReport(std::vector<std::string> arguments, int reportFd,
                                     int databaseFd) {
    int status = 1;
    modelText err;
    {
        const py::gil_scoped_release release;
        argumentVector argv(std::move(arguments));
        pellum::fdSink database(databaseFd);
        textSink errors;
        status = pellumRun(argv.count(), argv.values(), reportFd, database, errors);
        err.bytes = std::move(errors.text);
    }
    return {status, std::move(err)};
}

} // namespace

void bindPrograms(py::module_& module) {
    module.def("_run_tool", &runTool, py::arg("tool"), py::arg("arguments"), py::arg("output_dir"),
               py::arg("definition"),
               "Runs darrow, tobrin, mevask or quernel with `arguments` (argv[0] the "
               "program's name), its outputs made in `output_dir`, the definition file "
               "read from `definition` when given. Returns (status, stdout, stderr).");
    module.def("_run_report", &runReport, py::arg("arguments"), py::arg("report_fd"),
               py::arg("database_fd"),
               "Runs pellum with `arguments`, the report read from `report_fd` and the "
               "database file written to `database_fd`. Returns (status, stderr).");
}
