// The conversion of a whole site: the definition file read once, every
// table, the common fields, each record type that has a header and each
// report converted by the single tools' own work, on several threads, each
// output written in the staging folder and moved into place when complete;
// then the manifest and the summary.
#pragma once

#include "outcome.h"
#include "sitePlan.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct migrationOptions {
    std::string definitionFile;           // the binary definition file
    std::string headerFolder;             // dbCommon.h and the <type>Record.h files
    std::vector<std::string> reportFiles; // short-form reports
    std::string outputFolder;             // made when missing
    unsigned threads = 1;                 // conversions run at once
    bool showProgress = false;            // a progress line on the diagnostics stream
    // Set (by a signal) to stop: no further conversion starts and a report
    // being converted ends early; nothing unfinished is moved into place.
    const std::atomic<bool>* stop = nullptr;
    // Called in the conversion's thread just before it runs, with its
    // staging folder; lets the tests put a full device where an output goes.
    std::function<void(const conversionJob&, const std::filesystem::path&)> beforeConversion;
};

// The name of the manifest in the output folder.
constexpr const char* manifestName = "migration.json";

// Runs the migration; the summary goes to `summary`, the progress line and
// the reasons a run cannot start to `diagnostics`. Returns the exit status:
// migrationComplete, migrationIncomplete or migrationNotStarted.
int runMigration(const migrationOptions& options, FILE* summary, FILE* diagnostics);
