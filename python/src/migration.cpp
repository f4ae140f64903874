// The site migration, run in-process: the same runMigration the program's
// main calls, on a thread of its own, while the calling thread waits with the
// interpreter's lock released and looks for Ctrl-C between waits. An
// interrupt sets the migration's stop flag, as the program's signal handler
// does, and the run then ends as an interrupted program run ends (nothing
// unfinished moved into place, the manifest and the summary written, the
// partial folder removed) before KeyboardInterrupt goes on up.
#include "migration.h"
#include "bindings.h"
#include "captureStream.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

// How often the waiting thread looks for a signal.
constexpr std::chrono::milliseconds signalPoll{50};

// One option of the program, set from the Python value of the keyword of
// the same name. A new option of the program is one more line here and one
// more keyword of kymconvert.migrate.
using optionSetter = std::function<void(migrationOptions&, py::handle)>;

const std::map<std::string, optionSetter>& optionSetters() {
    static const std::map<std::string, optionSetter> setters = {
        {"definition",
         [](migrationOptions& options, py::handle value) {
             options.definitionFile = value.cast<modelText>().bytes;
         }},
        {"headers", [](migrationOptions& options,
                       py::handle value) { options.headerFolder = value.cast<modelText>().bytes; }},
        {"output", [](migrationOptions& options,
                      py::handle value) { options.outputFolder = value.cast<modelText>().bytes; }},
        {"reports",
         [](migrationOptions& options, py::handle value) {
             for (const modelText& report : value.cast<std::vector<modelText>>()) {
                 options.reportFiles.push_back(report.bytes);
             }
         }},
        {"jobs", [](migrationOptions& options,
                    py::handle value) { options.threads = value.cast<unsigned>(); }},
        {"prune",
         [](migrationOptions& options, py::handle value) { options.prune = value.cast<bool>(); }},
        {"check", [](migrationOptions& options,
                     py::handle value) { options.checkOnly = value.cast<bool>(); }},
        {"verify",
         [](migrationOptions& options, py::handle value) { options.verify = value.cast<bool>(); }},
        {"verify_only", [](migrationOptions& options,
                           py::handle value) { options.verifyOnly = value.cast<bool>(); }},
        {"manifest",
         [](migrationOptions& options, py::handle value) {
             options.manifestFile = value.cast<modelText>().bytes;
         }},
    };
    return setters;
}

migrationOptions optionsFrom(const py::dict& given) {
    migrationOptions options;
    options.threads = std::max(1u, std::thread::hardware_concurrency()); // as the program
    const auto& setters = optionSetters();
    for (const auto& [key, value] : given) {
        const auto name = key.cast<std::string>();
        const auto setter = setters.find(name);
        if (setter == setters.end()) {
            throw py::type_error("ostrel has no option " + name);
        }
        setter->second(options, value);
    }
    return options;
}

// The run on its worker thread, and what the waiting thread learns of it.
class backgroundMigration {
  public:
    backgroundMigration(migrationOptions options, FILE* summary, FILE* diagnostics)
        : options_(std::move(options)) {
        options_.stop = &stop_;
        worker_ = std::thread([this, summary, diagnostics] {
            int status = migrationIncomplete;
            std::exception_ptr failure;
            try {
                status = runMigration(options_, summary, diagnostics);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            status_ = status;
            failure_ = failure;
            done_ = true;
            ended_.notify_all();
        });
    }
    ~backgroundMigration() {
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    backgroundMigration(const backgroundMigration&) = delete;
    backgroundMigration& operator=(const backgroundMigration&) = delete;

    // Waits at most `patience`; true once the run has ended.
    bool waitFor(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> lock(mutex_);
        return ended_.wait_for(lock, patience, [this] { return done_; });
    }
    void requestStop() { stop_.store(true); }

    // The exit status once the run has ended; rethrows what the run threw.
    int finish() {
        worker_.join();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return status_;
    }

  private:
    migrationOptions options_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    int status_ = migrationIncomplete;
    std::exception_ptr failure_;
    std::thread worker_;
};

// (status, summary, diagnostics) of one migration. KeyboardInterrupt (or
// whatever a signal handler raised) once the run it stopped has ended.
std::tuple<int, modelText, modelText> runSiteMigration(const py::dict& given) {
    migrationOptions options = optionsFrom(given);
    captureStream summary;
    captureStream diagnostics;
    if (summary.get() == nullptr || diagnostics.get() == nullptr) {
        throw std::bad_alloc();
    }
    bool interrupted = false;
    int status = migrationIncomplete;
    std::exception_ptr failure;
    {
        const py::gil_scoped_release release;
        backgroundMigration run(std::move(options), summary.get(), diagnostics.get());
        while (!run.waitFor(signalPoll)) {
            if (interrupted) {
                continue; // a later signal waits for the run's end like the first
            }
            const py::gil_scoped_acquire acquire;
            if (PyErr_CheckSignals() != 0) {
                // The exception stays set in this thread until it is raised below.
                interrupted = true;
                run.requestStop();
            }
        }
        try {
            status = run.finish();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (interrupted) {
        throw py::error_already_set();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    modelText summaryText{summary.take()};
    modelText diagnosticsText{diagnostics.take()};
    return {status, std::move(summaryText), std::move(diagnosticsText)};
}

} // namespace

void bindMigration(py::module_& module) {
    module.def("_run_migration", &runSiteMigration, py::arg("options"),
               "Runs ostrel with `options`, a dict from option names (definition, headers, "
               "output, reports, jobs, prune, check, verify, verify_only, manifest) to their "
               "values. Returns (status, summary, "
               "diagnostics); a signal's exception is raised once the stopped run has "
               "ended.");
}
