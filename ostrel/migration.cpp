#include "migration.h"

#include "dbHandles.h"
#include "dbToolInput.h"
#include "fileNames.h"
#include "staging.h"
#include "toolCalls.h"
#include "toolIo.h"
#include "wholeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string lastError() {
    return std::generic_category().message(errno);
}

// Loads the definition file's bytes into a root of our own, for its record
// type names. The reader's reports go to `diagnostics`.
ownedRoot loadRoot(const std::vector<uint8_t>& bytes, FILE* diagnostics) {
    const errStreamScope reports(diagnostics);
    int32_t status = 0;
    return readDefinitionBytes(bytes, status);
}

// The regular files of the header folder, by name, sorted.
bool listHeaders(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
        std::error_code ignored; // an entry that vanished is no header
        if (entries->is_regular_file(ignored)) {
            names.push_back(entries->path().filename().string());
        }
    }
    if (code) {
        error = code.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

// What one conversion did.
struct jobResult {
    int status = -1;
    std::string messages;
    std::vector<outputStatus> outputs; // by output of the job
};

class siteMigration {
  public:
    siteMigration(const migrationOptions& options, const sitePlan& plan,
                  const std::vector<uint8_t>& definitionBytes, const stagingArea& staging)
        : options_(options), plan_(plan), definitionBytes_(definitionBytes), staging_(staging),
          stop_(options.stop != nullptr ? *options.stop : neverStop_), results_(plan.jobs.size()) {}

    // Runs every job on `threads` threads; `progress` is called on this
    // thread with the count of jobs done, now and then and at the end.
    void run(unsigned threads, const std::function<void(size_t)>& progress) {
        // Big reports first, so that the last thread to finish is not the
        // one that took the biggest job last.
        std::vector<size_t> order(plan_.jobs.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [this](size_t left, size_t right) {
            return plan_.jobs[left].cost > plan_.jobs[right].cost;
        });
        const size_t workerCount = std::max<size_t>(1, std::min<size_t>(threads, order.size()));
        std::vector<std::jthread> workers;
        for (size_t w = 0; w < workerCount; ++w) {
            workers.emplace_back([this, &order] {
                for (size_t next = next_++; next < order.size(); next = next_++) {
                    runJobOrFail(order[next]);
                    {
                        const std::lock_guard lock(mutex_);
                        ++done_;
                    }
                    changed_.notify_all();
                }
            });
        }
        std::unique_lock lock(mutex_);
        while (done_ < order.size()) {
            changed_.wait_for(lock, std::chrono::milliseconds(200));
            const size_t done = done_;
            lock.unlock();
            progress(done);
            lock.lock();
        }
    }

    const std::vector<jobResult>& results() const { return results_; }
    bool stopped() const { return stop_.load(); }

  private:
    // A conversion that throws (memory exhausted, say) fails alone: its
    // outputs stay out and the other conversions, the summary and the
    // manifest go on.
    void runJobOrFail(size_t index) {
        try {
            runJob(index);
        } catch (const std::exception& error) {
            jobResult& result = results_[index];
            result.status = -1;
            result.outputs.assign(plan_.jobs[index].outputs.size(), outputStatus::failed);
            result.messages += "stopped: ";
            result.messages += error.what();
            result.messages += '\n';
        }
    }

    void runJob(size_t index) {
        const conversionJob& job = plan_.jobs[index];
        jobResult& result = results_[index];
        result.outputs.assign(job.outputs.size(), outputStatus::interrupted);
        if (stop_.load()) {
            result.messages = "not run: the run was interrupted\n";
            return;
        }
        fs::path folder;
        std::string error;
        if (!staging_.makeFolder(std::to_string(index), folder, error)) {
            result.messages = "cannot make its staging folder: " + error + "\n";
            result.outputs.assign(job.outputs.size(), outputStatus::failed);
            return;
        }
        if (options_.beforeConversion) {
            options_.beforeConversion(job, folder);
        }
        if (job.tool == toolKind::pellum) {
            result.status = convertReport(job, folder, result.messages);
        } else {
            result.status = runDefinitionTool(job.tool, job.arguments, definitionBytes_,
                                              folder.string(), result.messages);
        }
        for (size_t i = 0; i < job.outputs.size(); ++i) {
            result.outputs[i] = publishOutput(result, folder / job.outputs[i], job.outputs[i]);
        }
        std::error_code ignored; // whatever is left goes with the staging folder
        fs::remove_all(folder, ignored);
    }

    // Moves a complete output into place; a run that failed leaves every
    // existing output as it was.
    outputStatus publishOutput(jobResult& result, const fs::path& staged, const std::string& name) {
        if (result.status != 0) {
            return stop_.load() ? outputStatus::interrupted : outputStatus::failed;
        }
        std::error_code code;
        if (!fs::exists(staged, code)) {
            result.messages += name + " was not written\n";
            return outputStatus::failed;
        }
        std::string error;
        if (!staging_.publish(staged, name, error)) {
            result.messages += name + " " + error + "\n";
            return outputStatus::failed;
        }
        return outputStatus::written;
    }

    int convertReport(const conversionJob& job, const fs::path& folder, std::string& messages) {
        const std::string& report = job.inputs.front();
        const int reportFd = ::open(report.c_str(), O_RDONLY | O_CLOEXEC);
        if (reportFd < 0) {
            messages += "cannot open the report " + report + ": " + lastError() + "\n";
            return 1;
        }
        const fs::path staged = folder / job.outputs.front();
        const int databaseFd =
            ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (databaseFd < 0) {
            messages += "cannot make " + job.outputs.front() + ": " + lastError() + "\n";
            (void)::close(reportFd);
            return 1;
        }
        int status = runReportConverter(job.arguments, reportFd, databaseFd, stop_, messages);
        (void)::close(reportFd); // read only: nothing to lose
        // Some file systems report a failed write only when the file is closed.
        if (::close(databaseFd) != 0 && status == 0) {
            messages += "error writing " + job.outputs.front() + ": " + lastError() + "\n";
            status = 1;
        }
        return status;
    }

    const migrationOptions& options_;
    const sitePlan& plan_;
    const std::vector<uint8_t>& definitionBytes_;
    const stagingArea& staging_;
    const std::atomic<bool> neverStop_{false};
    const std::atomic<bool>& stop_;
    std::vector<jobResult> results_; // by job; each written by the one thread that runs it
    std::atomic<size_t> next_{0};    // the next job in the run order to start
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t done_ = 0; // jobs finished, under mutex_
};

// The single program's command that makes the same outputs, for the user to
// see what each conversion is (and to repeat one by hand).
std::string commandLineOf(const conversionJob& job) {
    std::string text;
    for (const std::string& argument : job.arguments) {
        if (!text.empty()) {
            text += ' ';
        }
        text += printableName(argument);
    }
    if (job.tool == toolKind::pellum) {
        text += " < " + printableName(job.inputs.front());
    }
    return text;
}

siteOutcome outcomeOf(const migrationOptions& options, const sitePlan& plan,
                      const std::vector<jobResult>& results, bool interrupted) {
    siteOutcome outcome;
    outcome.definitionFile = options.definitionFile;
    outcome.headerFolder = options.headerFolder;
    outcome.outputFolder = options.outputFolder;
    outcome.interrupted = interrupted;
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        const conversionJob& job = plan.jobs[i];
        conversionOutcome conversion;
        conversion.tool = toolName(job.tool);
        conversion.subject = commandLineOf(job);
        conversion.inputs = job.inputs;
        for (size_t o = 0; o < job.outputs.size(); ++o) {
            conversion.outputs.push_back({job.outputs[o], results[i].outputs[o]});
        }
        conversion.messages = results[i].messages;
        outcome.conversions.push_back(std::move(conversion));
    }
    for (const skippedInput& skipped : plan.skipped) {
        conversionOutcome conversion;
        conversion.subject = skipped.subject;
        conversion.inputs = skipped.inputs;
        if (!skipped.output.empty()) {
            conversion.outputs.push_back({skipped.output, outputStatus::skipped});
        }
        conversion.messages = skipped.reason;
        outcome.conversions.push_back(std::move(conversion));
    }
    return outcome;
}

// Writes the manifest through the staging folder like every other output.
bool writeManifest(const stagingArea& staging, const std::string& text, std::string& error) {
    const fs::path staged = staging.folder() / manifestName;
    FILE* stream = std::fopen(staged.c_str(), "w");
    if (stream == nullptr) {
        error = lastError();
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const int writeErrno = errno;
    if (std::fclose(stream) != 0 || !written) {
        error = std::generic_category().message(written ? errno : writeErrno);
        return false;
    }
    return staging.publish(staged, manifestName, error);
}

} // namespace

int runMigration(const migrationOptions& options, FILE* summary, FILE* diagnostics) {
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
    std::vector<std::uintmax_t> reportSizes;
    for (const std::string& report : options.reportFiles) {
        std::error_code code;
        const std::uintmax_t size = fs::file_size(report, code);
        reportSizes.push_back(code ? 0 : size);
    }
    std::vector<const char*> typeNames;
    if (root->recType) {
        typeNames = root->recType->names;
    }
    const siteInputs inputs{options.definitionFile, options.headerFolder, options.reportFiles};
    const sitePlan plan = planSite(inputs, typeNames, headers, reportSizes);

    std::error_code code;
    fs::create_directories(options.outputFolder, code);
    if (code) {
        return cannotStart("cannot make the output folder " + options.outputFolder + ": " +
                           code.message());
    }
    const std::unique_ptr<stagingArea> staging = stagingArea::create(options.outputFolder, error);
    if (staging == nullptr) {
        return cannotStart("cannot write in the output folder " + options.outputFolder + ": " +
                           error);
    }

    siteMigration migration(options, plan, definitionBytes, *staging);
    const size_t total = plan.jobs.size();
    bool progressShown = false;
    migration.run(options.threads, [&](size_t done) {
        if (options.showProgress && done < total) {
            (void)std::fprintf(diagnostics, "\rostrel: %zu of %zu conversions done", done, total);
            (void)std::fflush(diagnostics);
            progressShown = true;
        }
    });
    if (progressShown) {
        (void)std::fprintf(diagnostics, "\r%60s\r", "");
        (void)std::fflush(diagnostics);
    }

    const siteOutcome outcome = outcomeOf(options, plan, migration.results(), migration.stopped());
    int status = exitStatusOf(outcome);
    if (!writeManifest(*staging, manifestText(outcome), error)) {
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
