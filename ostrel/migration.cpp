/*
 * Carries a site's migration from its inputs to an exit status: as a real run, as a dry run, or by
 * a handover to verification only. A run that cannot start returns migrationNotStarted before a
 * conversion begins. Jobs planned by startSite go through a jobRunner into the staging area, and
 * their results become one siteOutcome. Stale files, digests, pruning problems and a lost summary
 * are added to that outcome in turn, so the final exit status and the manifest must come after
 * them. A dry run leaves this path once the stale files are known.
 */
#include "migration.h"

#include "checkSummary.h"
#include "extractorRefusals.h"
#include "fileDigests.h"
#include "manifest.h"
#include "progressLine.h"
#include "runLock.h"
#include "sha256.h"
#include "siteListing.h"
#include "siteStart.h"
#include "staging.h"
#include "staleOutputs.h"
#include "summary.h"
#include "threadPool.h"
#include "verifyOnly.h"
#include "wholeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Why a run could not make or write in the output folder, found without
// making anything; empty when it could.
std::string outputFolderProblem(const std::string& outputFolder) {
    std::error_code code;
    fs::path existing = fs::absolute(outputFolder, code);
    // Climbs to the nearest ancestor that exists: for /srv/site/out with only /srv present, it
    // stops at /srv. symlink_status does not follow links, so a dangling link counts as existing
    // and is then refused below as not a directory.
    while (!existing.empty() && !fs::exists(fs::symlink_status(existing, code)) &&
           existing != existing.root_path()) {
        existing = existing.parent_path();
    }
    const bool isTheFolder = existing == fs::absolute(outputFolder, code);
    const std::string action =
        isTheFolder ? "cannot write in the output folder " : "cannot make the output folder ";
    if (!fs::is_directory(existing, code)) {
        return action + outputFolder + ": " + std::generic_category().message(ENOTDIR);
    }
    // Adding an entry to a directory needs both write and search permission on it.
    if (::access(existing.c_str(), W_OK | X_OK) != 0) {
        return action + outputFolder + ": " + std::generic_category().message(errno);
    }
    return {};
}

// The end of a dry run: its summary, and the status a run would give.
int checkOutcome(const siteOutcome& outcome, const migrationOptions& options, FILE* summary,
                 FILE* diagnostics) {
    // Outputs whose names are already taken in the real output folder, so that the summary can
    // tell them apart. A dangling link counts as taken too.
    std::set<std::string> existing;
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const outputEntry& output : conversion.outputs) {
            std::error_code ignored;
            if (fs::exists(
                    fs::symlink_status(fs::path(options.outputFolder) / output.file, ignored))) {
                existing.insert(output.file);
            }
        }
    }
    std::string error;
    if (!deliverWhole(
            summary,
            [&](FILE* stream) { writeCheckSummary(stream, outcome, existing, options.prune); },
            error)) {
        (void)std::fprintf(diagnostics, "ostrel: cannot write the summary to standard output: %s\n",
                           error.c_str());
        return migrationIncomplete;
    }
    return exitStatusOf(outcome);
}

} // namespace

std::unique_ptr<jobRunner> conversionRunner(const conversionRun& run, unsigned threads,
                                            beforeToolHook beforeTool) {
    // The closure keeps a reference to run, so run must outlive the runner; the hook is moved in
    // and lives as long as the closure.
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

    const siteInputs inputs{options.definitionFile, options.headerFolder, options.reportFiles};
    startedSite site;
    std::string error;
    if (!startSite(inputs, site, error, diagnostics)) {
        return cannotStart(error);
    }
    // Leaves before the output folder is made, locked or cleared of its manifest, so none of the
    // steps below apply to verifying only.
    if (options.verifyOnly) {
        return verifyOutputFolder(options, site, summary, diagnostics);
    }
    const sitePlan& plan = site.plan;
    const std::vector<uint8_t>& definitionBytes = site.definitionBytes;
    // Checked before the folder is touched, since an output published over an input would destroy
    // what the run reads.
    if (const std::string clash =
            findOutputOverInput(plan, options.definitionFile, options.outputFolder);
        !clash.empty()) {
        return cannotStart(clash);
    }

    const outputFileSystem& files = seams.files != nullptr ? *seams.files : systemFileSystem();
    // Locals are destroyed in reverse order, so with the lock declared first the staging area goes
    // while the lock is still held, on early returns too.
    std::unique_ptr<runLock> lock;
    std::unique_ptr<stagingArea> staging;
    if (options.checkOnly) {
        // Only looked at: a dry run makes no folder and takes no lock.
        if (const std::string problem = outputFolderProblem(options.outputFolder);
            !problem.empty()) {
            return cannotStart(problem);
        }
        if (std::string holder; lockIsHeld(options.outputFolder, holder)) {
            return cannotStart(holder);
        }
        staging = stagingArea::createForCheck(options.outputFolder, error);
        if (staging == nullptr) {
            return cannotStart("cannot make a temporary folder for the check: " + error);
        }
    } else {
        std::error_code code;
        fs::create_directories(options.outputFolder, code);
        if (code) {
            return cannotStart("cannot make the output folder " + options.outputFolder + ": " +
                               code.message());
        }
        // Held to the end: the staging folder goes, and the manifest is
        // written, before another run may start.
        lock = runLock::take(options.outputFolder, error);
        if (lock == nullptr) {
            return cannotStart(error);
        }
        staging = stagingArea::create(options.outputFolder, error, files);
        if (staging == nullptr) {
            return cannotStart("cannot write in the output folder " + options.outputFolder + ": " +
                               error);
        }
    }

    // What the earlier run wrote, read before its manifest goes.
    std::string earlierManifest;
    wholeFileError readError;
    // A manifest that cannot be read, as on a first run, is no error: earlierManifest stays empty
    // and the run goes on.
    if (std::vector<uint8_t> bytes;
        readWholeFile((fs::path(options.outputFolder) / manifestName).string(), bytes, readError)) {
        earlierManifest.assign(bytes.begin(), bytes.end());
    }
    const std::map<std::string, std::string> known = outputsKnownFrom(earlierManifest);
    // The manifest describes the folder as an earlier run left it; once the
    // first output is replaced it no longer does, and it must not outlive
    // this run if this run's own manifest cannot be written.
    if (!options.checkOnly && !staging->removeDurably(manifestName, error)) {
        return cannotStart("cannot remove the manifest " + std::string(manifestName) +
                           " of the earlier run: " + error);
    }

    // Stands in when the caller gives no stop flag; run.stop can then be read without a null
    // check.
    const std::atomic<bool> neverStop{false};
    const outputVerifier verifier(definitionBytes);
    const conversionRun run{plan,
                            definitionBytes,
                            *staging,
                            options.stop != nullptr ? *options.stop : neverStop,
                            options.verify ? &verifier : nullptr,
                            !options.checkOnly,
                            options.definitionFile};
    // Declared outside the block so that the results survive the runner.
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

    // The stop flag is read here, after the jobs have ended; a stop set later no longer marks the
    // outcome as interrupted.
    siteOutcome outcome = outcomeOf(inputs, options.outputFolder, plan, results, run.stop.load());
    for (const extractorRefusal& extractor :
         extractorRefusals(*site.root, options.definitionFile.c_str())) {
        const auto& reasons = extractor.refusal.reasons;
        outcome.definitionLacks.insert(outcome.definitionLacks.end(), reasons.begin(),
                                       reasons.end());
    }
    outcome.verifying = options.verify;
    // Failed and interrupted outputs count as tried along with written ones; only skipped names
    // are left out.
    std::set<std::string> tried;
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const outputEntry& output : conversion.outputs) {
            if (output.status != outputStatus::skipped) {
                tried.insert(output.file);
            }
        }
    }
    outcome.stale =
        findStale(options.outputFolder, tried, staging->folder().filename().string(), known);
    // The dry run ends before digests, pruning and the manifest; the staging area it used is the
    // one from createForCheck.
    if (options.checkOnly) {
        return checkOutcome(outcome, options, summary, diagnostics);
    }
    // outcomeOf leaves outputDigests and inputFiles unset, and manifestText reads both, so the
    // digests must be recorded before the manifest is written.
    recordDigests(outcome, sha256Of(textOf(definitionBytes)));
    // Pruning comes before the summary and the manifest so that both can show its results. A
    // problem it adds to the outcome makes the exit status migrationIncomplete.
    if (options.prune) {
        pruneStale(options.outputFolder, outcome.stale, files, outcome.problems);
    }
    // The summary goes first, so that the manifest can say whether the user
    // saw it: a run whose summary was lost is not complete.
    if (!deliverSummary(summary, outcome, error)) {
        const std::string problem = "cannot write the summary to standard output: " + error;
        (void)std::fprintf(diagnostics, "ostrel: %s\n", problem.c_str());
        outcome.summaryWritten = false;
        // A non-empty problems list is what makes exitStatusOf return migrationIncomplete;
        // summaryWritten alone would not change the status.
        outcome.problems.push_back(problem);
    }
    // Taken after the last change to the outcome, so it agrees with the manifest's "complete",
    // which manifestText works out from the same function.
    int status = exitStatusOf(outcome);
    if (!writeManifest(*staging, outcome, error)) {
        (void)std::fprintf(diagnostics, "ostrel: the manifest %s was not written: %s\n",
                           manifestName, error.c_str());
        // The outcome is already settled, so this failure changes only the returned status, and
        // the folder is still synced for the outputs in place.
        status = migrationIncomplete;
    }
    // Comes last so that the sync also covers the manifest just published.
    if (!staging->syncOutputFolder(error)) {
        (void)std::fprintf(diagnostics, "ostrel: the output folder cannot be made durable: %s\n",
                           error.c_str());
        status = migrationIncomplete;
    }
    return status;
}
