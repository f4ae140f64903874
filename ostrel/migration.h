// The conversion of a whole site: the definition file read once, every
// table, the common fields, each record type that has a header and each
// report converted by the single tools' own work, on several threads, each
// output written in the staging folder and moved into place when complete;
// then the manifest and the summary.
#pragma once

#include "conversion.h"
#include "fileSystem.h"
#include "jobRunner.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct migrationOptions {
    std::string definitionFile;           // the binary definition file
    std::string headerFolder;             // dbCommon.h and the <type>Record.h files
    std::vector<std::string> reportFiles; // short-form reports
    std::string outputFolder;             // made when missing
    unsigned threads = 1;                 // conversions run at once
    bool showProgress = false;            // a progress line on the diagnostics stream
    bool prune = false; // remove what earlier runs left and did not change (staleOutputs.h)
    // A dry run: the conversions run in a temporary folder, and the summary
    // says what a run would do; nothing is made or changed in the output folder.
    bool checkOnly = false;
    // Each output is read back and compared with its sources before it is
    // moved into place (outputVerifier.h).
    bool verify = true;
    // Nothing converted, nothing written in the output folder: the outputs
    // it holds are verified against the inputs (verifyOnly.h).
    bool verifyOnly = false;
    // Verifying only: where the manifest goes; empty for none.
    std::string manifestFile;
    // Set (by a signal) to stop: no further conversion starts and a report
    // being converted ends early; nothing unfinished is moved into place.
    const std::atomic<bool>* stop = nullptr;
};

// The real runner: `threads` threads, each conversion run by runConversion
// with `beforeTool`.
std::unique_ptr<jobRunner> conversionRunner(const conversionRun& run, unsigned threads,
                                            beforeToolHook beforeTool = {});

// Makes the runner of a run's conversions, given what they share and the
// options' thread count.
using jobRunnerMaker =
    std::function<std::unique_ptr<jobRunner>(const conversionRun& run, unsigned threads)>;

// Where a test puts its own part in place of the real one.
struct migrationSeams {
    jobRunnerMaker makeRunner;               // empty: conversionRunner without a hook
    const outputFileSystem* files = nullptr; // null: the real file system
};

// Runs the migration; the summary goes to `summary`, the progress line and
// the reasons a run cannot start to `diagnostics`. Returns the exit status:
// migrationComplete, migrationIncomplete or migrationNotStarted.
int runMigration(const migrationOptions& options, FILE* summary, FILE* diagnostics,
                 const migrationSeams& seams = {});
