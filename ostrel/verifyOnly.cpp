/*
 * Compares the outputs a folder already holds with the inputs that should give them, converting
 * nothing. verifyOutputFolder takes the shared lock, has verifyJob check the plan's jobs on a
 * thread pool and joins the results into one siteOutcome, to which findLeftovers adds files of
 * inputs no longer converted. The exit status is read from that outcome, so the leftovers must be
 * in it by then. The manifest comes last, so that it can also tell of a summary that could not be
 * delivered.
 */
#include "verifyOnly.h"

#include "fileDigests.h"
#include "fileNames.h"
#include "manifest.h"
#include "outputVerifier.h"
#include "runLock.h"
#include "sha256.h"
#include "summary.h"
#include "threadPool.h"
#include "verifySummary.h"
#include "wholeFile.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the folder holds under each output name of the plan's job at
// `index`, verified against the job's inputs.
jobResult verifyJob(const sitePlan& plan, size_t index, const fs::path& folder,
                    const outputVerifier& verifier, const std::atomic<bool>& stop) {
    const conversionJob& job = plan.jobs[index];
    jobResult result;
    result.status = 0;
    // outputs and checks run parallel to job.outputs. Starting as interrupted gives the right
    // status to the outputs that a stop leaves unreached.
    result.outputs.assign(job.outputs.size(), outputStatus::interrupted);
    result.checks.resize(job.outputs.size());
    for (size_t i = 0; i < job.outputs.size(); ++i) {
        if (stop.load()) {
            break;
        }
        const std::string& name = job.outputs[i];
        const fs::path path = folder / name;
        std::error_code code;
        // The link itself is looked at and not its target, so a symbolic link to nothing is not
        // missing: it goes on to the read, which fails with a reason.
        if (!fs::exists(fs::symlink_status(path, code))) {
            result.outputs[i] = outputStatus::missing;
            continue;
        }
        std::vector<uint8_t> bytes;
        wholeFileError error;
        if (!readWholeFile(path.string(), bytes, error)) {
            result.messages += "cannot read " + name + ": " + error.reason + "\n";
            result.outputs[i] = outputStatus::failed;
            continue;
        }
        std::string note;
        result.checks[i] = verifier.check(job, name, textOf(bytes), note);
        if (!note.empty()) {
            // Messages are kept for the whole job, so the name in front tells which output the
            // note is about.
            result.messages.append(name).append(" ").append(note).append("\n");
        }
        // Here written means present and read; whether the content agrees with its source is told
        // by checks[i] alone.
        result.outputs[i] = outputStatus::written;
    }
    return result;
}

// A file under the output name of an input that is no longer converted is
// what an earlier conversion left: a difference, since the site no longer
// gives it.
void findLeftovers(siteOutcome& outcome, const fs::path& folder) {
    for (conversionOutcome& conversion : outcome.conversions) {
        // A conversion with a tool was already checked by verifyJob; only one without a tool can
        // leave such a file.
        if (!conversion.tool.empty()) {
            continue;
        }
        for (outputEntry& output : conversion.outputs) {
            std::error_code code;
            if (!fs::exists(fs::symlink_status(folder / output.file, code))) {
                continue;
            }
            std::string reason = conversion.messages;
            // The reason becomes part of a difference's text, so the newlines at its end must go:
            // "no header\n" becomes "no header".
            while (reason.ends_with('\n')) {
                reason.pop_back();
            }
            // Setting the check also takes the output out of the summary's section of those not
            // converted and not in the folder.
            output.check =
                verify::verification{output.file,
                                     {{output.file, 0, "conversion", "not converted: " + reason,
                                       "a file left from an earlier conversion"}}};
        }
    }
}

} // namespace

int verifyOutputFolder(const migrationOptions& options, const startedSite& site, FILE* summary,
                       FILE* diagnostics) {
    const auto cannotStart = [diagnostics](const std::string& reason) {
        (void)std::fprintf(diagnostics, "ostrel: %s\n", reason.c_str());
        return migrationNotStarted;
    };
    const fs::path folder = options.outputFolder;
    std::error_code code;
    if (!fs::is_directory(folder, code) || ::access(folder.c_str(), R_OK | X_OK) != 0) {
        return cannotStart(
            "cannot read the output folder " + options.outputFolder + ": " +
            (code ? code.message()
                  : std::generic_category().message(fs::exists(folder) ? errno : ENOENT)));
    }
    std::string error;
    bool readOnly = false;
    // Held to the end, so that no run replaces an output while it is read.
    const std::unique_ptr<runLock> lock = runLock::share(folder, error, readOnly);
    // No lock ends the run unless the folder is read-only; the run then goes on without one, and
    // withoutLock lets the summary say so.
    if (lock == nullptr && !readOnly) {
        return cannotStart(error);
    }

    // Stands in when the caller gives no stop flag. The pool's jobs use the flag by reference, so
    // it has to live as long as they do.
    const std::atomic<bool> neverStop{false};
    const std::atomic<bool>& stop = options.stop != nullptr ? *options.stop : neverStop;
    const outputVerifier verifier(site.definitionBytes);
    std::vector<jobResult> results;
    {
        // The block ends the pool, and with it the threads that use the plan and the verifier by
        // reference, before the results are put together.
        threadPoolRunner runner(options.threads, [&](size_t index) {
            try {
                return verifyJob(site.plan, index, folder, verifier, stop);
            } catch (const std::exception& failure) {
                // A job must not throw, since an exception leaving a pool thread would end the
                // program. A std::exception is turned into a result with all the job's outputs
                // failed and its text as the reason.
                jobResult result;
                result.outputs.assign(site.plan.jobs[index].outputs.size(), outputStatus::failed);
                result.messages = std::string("stopped: ") + failure.what() + "\n";
                return result;
            }
        });
        progressLine progress(diagnostics, site.plan.jobs.size(), options.showProgress);
        results = runJobs(site.plan, runner, progress);
        progress.finish();
    }

    const siteInputs inputs{options.definitionFile, options.headerFolder, options.reportFiles};
    siteOutcome outcome = outcomeOf(inputs, options.outputFolder, site.plan, results, stop.load());
    outcome.verifyOnly = true;
    outcome.withoutLock = readOnly;
    // Before exitStatusOf, so that a leftover is in the outcome the status is taken from.
    findLeftovers(outcome, folder);
    recordDigests(outcome, sha256Of(textOf(site.definitionBytes)));

    int status = exitStatusOf(outcome);
    if (!deliverWhole(
            summary, [&](FILE* stream) { writeVerifySummary(stream, outcome); }, error)) {
        (void)std::fprintf(diagnostics, "ostrel: cannot write the summary to standard output: %s\n",
                           error.c_str());
        // Kept in the outcome as well as printed, because the manifest written below is made from
        // it.
        outcome.summaryWritten = false;
        outcome.problems.push_back("cannot write the summary to standard output: " + error);
        status = migrationIncomplete;
    }
    if (!options.manifestFile.empty() && !writeManifestFile(options.manifestFile, outcome, error)) {
        (void)std::fprintf(diagnostics, "ostrel: the manifest %s was not written: %s\n",
                           options.manifestFile.c_str(), error.c_str());
        status = migrationIncomplete;
    }
    return status;
}
