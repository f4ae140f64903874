// ostrel: converts a whole site in one command: the tables, the common
// fields, every record type that has a header, and every report, each output
// exactly what the single tool writes for it.
#include "manifest.h"
#include "migration.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>
#include <unistd.h>

#ifndef OSTREL_VERSION
#define OSTREL_VERSION "unknown"
#endif

namespace {

std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

// The first signal asks the run to stop; the handler is then reset, so a
// second one ends the program at once (what was not finished stays inside
// the partial folder, never under an output's name).
extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
    stopRequested.store(true);
}

// A standard stream closed when the program started gets a descriptor that
// cannot be written, so that no file the run opens takes its number (the
// summary would go into it) and a write to it fails as it should.
void occupyClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            (void)::open("/dev/null", O_RDONLY); // takes the lowest free number: fd
        }
    }
}

// Each conversion, and the verification of what it wrote, takes and frees
// buffers of a few megabytes. Given back to the system when freed, they come
// back as fresh pages for the next job, each page a fault, and on many threads
// the faults and the unmapping wait on one another; kept, they are reused.
void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
    constexpr int mappedFrom = 32 << 20;   // blocks this large still get their own mapping
    constexpr int trimmedFrom = 128 << 20; // free space kept at a heap's top before it shrinks
    (void)mallopt(M_MMAP_THRESHOLD, mappedFrom);
    (void)mallopt(M_TRIM_THRESHOLD, trimmedFrom);
#endif
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before = {};
        (void)sigaction(signal, &action, &before);
        // A signal ignored when the program started (a background job of a
        // script) stays ignored.
        if (before.sa_handler == SIG_IGN) {
            (void)sigaction(signal, &before, nullptr);
        }
    }
    // A closed pipe on the summary is a failed write, not a silent end.
    (void)std::signal(SIGPIPE, SIG_IGN);
}

constexpr const char* exitStatuses = R"(Exit status:
  0  every output was converted and is in place
  1  some conversion failed or was not converted, or an output differs from
     its source (listed in the summary); every other output is complete.
     Also when the summary or the manifest cannot be written
  2  the run could not start: a usage error, a definition file that cannot
     be read or that the reader refuses, a header folder that cannot be
     read, two reports that would write the same file, an output that
     would be one of the inputs, an output folder that cannot be made or
     written, or that another run is writing
Interrupted (SIGINT, SIGTERM, SIGHUP), the run starts no further conversion,
lets a report being converted stop at its next write, leaves every
unfinished output out, writes the summary and the manifest, and ends by the
signal.
With --verify-only: 0 when every output of the site is in the folder and
verified, 1 when one is missing, differs from its source, cannot be read or
is left from an input no longer converted, 2 when the run could not start.)";

} // namespace

namespace {

int runProgram(int argc, char** argv) {
    static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores to it");
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    migrationOptions options;
    options.threads = cores;

    CLI::App app("Converts a site's binary definition file, its record type headers and its "
                 "short-form reports into ASCII definition and database files, in one run.",
                 "ostrel");
    app.set_version_flag("--version", "ostrel " OSTREL_VERSION);
    app.add_option("-d,--definition", options.definitionFile, "The binary definition file")
        ->required()
        ->type_name("FILE");
    app.add_option("-H,--headers", options.headerFolder,
                   "Folder of the C headers: dbCommon.h and <type>Record.h")
        ->required()
        ->type_name("FOLDER");
    app.add_option("-o,--output", options.outputFolder,
                   "Folder of the outputs and the manifest " + std::string(manifestName) +
                       "; made when missing")
        ->required()
        ->type_name("FOLDER");
    app.add_option("-j,--jobs", options.threads, "Conversions run at once (default: the cores)")
        ->check(CLI::Range(1u, 4096u))
        ->type_name("N");
    app.add_flag("--prune", options.prune,
                 "Remove what is not from this run and that an earlier run wrote and nobody "
                 "changed since, and the partial folders of runs that did not end");
    app.add_flag("--check", options.checkOnly,
                 "Write and make nothing: run the conversions in a temporary folder and say what "
                 "a run would write, replace, fail, not convert, leave or remove, and its status");
    bool noVerify = false;
    CLI::Option* noVerifyFlag = app.add_flag(
        "--no-verify", noVerify,
        "Do not read each output back and compare it with its sources before it is put in place");
    CLI::Option* verifyOnlyFlag =
        app.add_flag("--verify-only", options.verifyOnly,
                     "Convert nothing and write nothing in the output folder: verify the outputs "
                     "it holds against the inputs");
    app.add_option("--manifest", options.manifestFile,
                   "With --verify-only: write the manifest of the verification to FILE")
        ->type_name("FILE")
        ->needs(verifyOnlyFlag);
    verifyOnlyFlag->excludes(noVerifyFlag);
    verifyOnlyFlag->excludes("--check");
    verifyOnlyFlag->excludes("--prune");
    app.add_option("reports", options.reportFiles,
                   "Short-form reports; each gives <name>.db, the name being the report's file "
                   "name without its last extension")
        ->type_name("REPORT");
    app.footer(exitStatuses);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error); // --help or --version
        }
        (void)std::fprintf(stderr, "ostrel: %s\nRun 'ostrel --help' for the options.\n",
                           error.what());
        return migrationNotStarted;
    }

    occupyClosedStandardStreams();
    catchStopSignals();
    keepFreedMemoryForReuse();
    options.stop = &stopRequested;
    options.showProgress = ::isatty(STDERR_FILENO) != 0;
    options.verify = !noVerify;
    const int status = runMigration(options, stdout, stderr);
    if (stopSignal != 0) {
        (void)std::signal(stopSignal, SIG_DFL);
        (void)std::raise(stopSignal);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& error) {
        // Out of memory, most likely. Outputs only ever move into place
        // complete, so whatever was written is whole.
        (void)std::fprintf(stderr, "ostrel: stopped: %s\n", error.what());
        return migrationIncomplete;
    }
}
