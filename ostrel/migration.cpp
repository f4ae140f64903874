#include "migration.h"

#include "dbHandles.h"
#include "dbToolInput.h"
#include "extractorRefusals.h"
#include "manifest.h"
#include "progressLine.h"
#include "siteListing.h"
#include "staging.h"
#include "summary.h"
#include "threadPool.h"
#include "toolIo.h"
#include "wholeFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How long the progress line may go without a redraw.
constexpr std::chrono::milliseconds progressInterval{200};

// Loads the definition file's bytes into a root of our own, for its record
// type names. The reader's reports go to `diagnostics`.
ownedRoot loadRoot(const std::vector<uint8_t>& bytes, FILE* diagnostics) {
    const errStreamScope reports(diagnostics);
    int32_t status = 0;
    return readDefinitionBytes(bytes, status);
}

// Runs every job of the plan through the runner and returns what each did,
// by job index.
std::vector<jobResult> runJobs(const sitePlan& plan, jobRunner& runner, progressLine& progress) {
    // Big reports first, so that the last thread to finish is not the one
    // that took the biggest job last.
    std::vector<size_t> order(plan.jobs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&plan](size_t left, size_t right) {
        return plan.jobs[left].cost > plan.jobs[right].cost;
    });
    std::vector<jobResult> results(plan.jobs.size());
    size_t started = 0;
    size_t done = 0;
    while (done < order.size()) {
        while (started < order.size() && runner.canStartMore()) {
            runner.start(order[started++]);
        }
        if (std::optional<finishedJob> finished = runner.wait(progressInterval)) {
            results.at(finished->index) = std::move(finished->result);
            ++done;
        }
        progress.show(done);
    }
    return results;
}

} // namespace

std::unique_ptr<jobRunner> conversionRunner(const conversionRun& run, unsigned threads,
                                            beforeToolHook beforeTool) {
    return std::make_unique<threadPoolRunner>(threads,
                                              [&run, hook = std::move(beforeTool)](size_t index) {
                                                  return runConversion(run, index, hook);
                                              });
}

int runMigration(const migrationOptions& options, FILE* summary, FILE* diagnostics,
                 const migrationSeams& seams) {
    const auto cannotStart = [diagnostics](const std::string& reason) {
        (void)std::fprintf(diagnostics, "ostrel: %s\n", reason.c_str());
        return migrationNotStarted;
    };

    std::vector<uint8_t> definitionBytes;
    wholeFileError readError;
    if (!readWholeFile(options.definitionFile, definitionBytes, readError)) {
        return cannotStart("cannot read the definition file " + options.definitionFile + ": " +
                           readError.reason);
    }
    const ownedRoot root = loadRoot(definitionBytes, diagnostics);
    if (root == nullptr) {
        return cannotStart("the definition file " + options.definitionFile +
                           " cannot be read (see the reader's report above)");
    }
    std::string error;
    std::vector<std::string> headers;
    if (!listHeaders(options.headerFolder, headers, error)) {
        return cannotStart("cannot read the header folder " + options.headerFolder + ": " + error);
    }
    if (const std::string clash = findReportClash(options.reportFiles); !clash.empty()) {
        return cannotStart(clash);
    }
    std::vector<const char*> typeNames;
    if (root->recType) {
        typeNames = root->recType->names;
    }
    const siteInputs inputs{options.definitionFile, options.headerFolder, options.reportFiles};
    const sitePlan plan = planSite(inputs, typeNames, headers, reportSizes(options.reportFiles));

    std::error_code code;
    fs::create_directories(options.outputFolder, code);
    if (code) {
        return cannotStart("cannot make the output folder " + options.outputFolder + ": " +
                           code.message());
    }
    const outputFileSystem& files = seams.files != nullptr ? *seams.files : systemFileSystem();
    const std::unique_ptr<stagingArea> staging =
        stagingArea::create(options.outputFolder, error, files);
    if (staging == nullptr) {
        return cannotStart("cannot write in the output folder " + options.outputFolder + ": " +
                           error);
    }

    const std::atomic<bool> neverStop{false};
    const conversionRun run{plan, definitionBytes, *staging,
                            options.stop != nullptr ? *options.stop : neverStop};
    std::vector<jobResult> results;
    {
        // The runner goes before the staging folder that its jobs write in.
        const std::unique_ptr<jobRunner> runner = seams.makeRunner
                                                      ? seams.makeRunner(run, options.threads)
                                                      : conversionRunner(run, options.threads);
        progressLine progress(diagnostics, plan.jobs.size(), options.showProgress);
        results = runJobs(plan, *runner, progress);
        progress.finish();
    }

    siteOutcome outcome = outcomeOf(inputs, options.outputFolder, plan, results, run.stop.load());
    for (const extractorRefusal& extractor :
         extractorRefusals(*root, options.definitionFile.c_str())) {
        const auto& reasons = extractor.refusal.reasons;
        outcome.definitionLacks.insert(outcome.definitionLacks.end(), reasons.begin(),
                                       reasons.end());
    }
    int status = exitStatusOf(outcome);
    if (!writeManifest(*staging, outcome, error)) {
        (void)std::fprintf(diagnostics, "ostrel: the manifest %s was not written: %s\n",
                           manifestName, error.c_str());
        status = migrationIncomplete;
    }
    if (!staging->syncOutputFolder(error)) {
        (void)std::fprintf(diagnostics, "ostrel: the output folder cannot be made durable: %s\n",
                           error.c_str());
        status = migrationIncomplete;
    }
    writeSummary(summary, outcome);
    if (std::fflush(summary) != 0) {
        status = migrationIncomplete;
    }
    return status;
}
