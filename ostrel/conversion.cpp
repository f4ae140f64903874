#include "conversion.h"

#include "fileDigests.h"
#include "sha256.h"
#include "toolCalls.h"
#include "wholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string lastError() {
    return std::generic_category().message(errno);
}

// pellum on the report, into the staged database file.
int convertReport(const conversionRun& run, const conversionJob& job, const fs::path& folder,
                  std::string& messages) {
    const std::string& report = job.inputs.front();
    const int reportFd = ::open(report.c_str(), O_RDONLY | O_CLOEXEC);
    if (reportFd < 0) {
        messages += "cannot open the report " + report + ": " + lastError() + "\n";
        return 1;
    }
    const fs::path staged = folder / job.outputs.front();
    const int databaseFd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (databaseFd < 0) {
        messages += "cannot make " + job.outputs.front() + ": " + lastError() + "\n";
        (void)::close(reportFd);
        return 1;
    }
    int status = runReportConverter(job.arguments, reportFd, databaseFd, run.stop, messages);
    (void)::close(reportFd); // read only: nothing to lose
    // Some file systems report a failed write only when the file is closed.
    if (::close(databaseFd) != 0 && status == 0) {
        messages += "error writing " + job.outputs.front() + ": " + lastError() + "\n";
        status = 1;
    }
    return status;
}

// Reads the staged output back and compares it with its sources; nothing
// when it was not written or is not verified. The bytes read back give the
// output's digest as well, when the run takes them.
std::optional<verify::verification> verifyStaged(const conversionRun& run, const conversionJob& job,
                                                 const fs::path& staged, const std::string& name,
                                                 jobResult& result,
                                                 std::optional<std::string>& digest) {
    if (run.verifier == nullptr || result.status != 0 || run.stop.load()) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    wholeFileError error;
    if (!readWholeFile(staged.string(), bytes, error)) {
        return std::nullopt; // not written: publishing says so
    }
    if (run.takeDigests) {
        digest = sha256Of(textOf(bytes));
    }
    std::string note;
    std::optional<verify::verification> found = run.verifier->check(job, name, textOf(bytes), note);
    if (!note.empty()) {
        result.messages.append(name).append(" ").append(note).append("\n");
    }
    return found;
}

// Moves a complete output into place; a run that failed leaves every
// existing output as it was.
outputStatus publishOutput(const conversionRun& run, jobResult& result, const fs::path& staged,
                           const std::string& name) {
    if (result.status != 0) {
        return run.stop.load() ? outputStatus::interrupted : outputStatus::failed;
    }
    std::error_code code;
    if (!fs::exists(staged, code)) {
        result.messages += name + " was not written\n";
        return outputStatus::failed;
    }
    std::string error;
    if (!run.staging.publish(staged, name, error)) {
        result.messages += name + " " + error + "\n";
        return outputStatus::failed;
    }
    return outputStatus::written;
}

// An existing output the user could not open for writing fails the
// conversion, with the single program's own message, before any of its
// outputs is replaced: true when it does.
bool refuseProtectedOutputs(const conversionRun& run, const conversionJob& job, jobResult& result) {
    bool refused = false;
    for (const std::string& name : job.outputs) {
        std::string reason;
        if (run.staging.replaceable(name, reason)) {
            continue;
        }
        refused = true;
        // pellum writes to standard output, so it has no message of its own.
        if (job.tool == toolKind::pellum) {
            result.messages.append("cannot replace ").append(name).append(": ").append(reason);
        } else {
            result.messages.append("Error opening file ").append(name);
        }
        result.messages += '\n';
    }
    if (refused) {
        result.status = job.tool == toolKind::pellum ? 1 : -1;
        result.outputs.assign(job.outputs.size(), outputStatus::failed);
    }
    return refused;
}

// The digests of the files the job read but the definition file, whose is
// taken once from its bytes: here, so that they are spread over the threads
// with the conversions, while the files are fresh in the page cache.
void takeInputDigests(const conversionRun& run, const conversionJob& job, jobResult& result) {
    result.inputDigests.resize(job.inputs.size());
    for (size_t i = 0; i < job.inputs.size(); ++i) {
        if (job.inputs[i] != run.definitionFile) {
            result.inputDigests[i] = digestOfRegularFile(job.inputs[i]);
        }
    }
}

void convert(const conversionRun& run, size_t index, const beforeToolHook& beforeTool,
             jobResult& result) {
    const conversionJob& job = run.plan.jobs[index];
    result.outputs.assign(job.outputs.size(), outputStatus::interrupted);
    if (run.stop.load()) {
        result.messages = "not run: the run was interrupted\n";
        return;
    }
    if (refuseProtectedOutputs(run, job, result)) {
        return;
    }
    fs::path folder;
    std::string error;
    if (!run.staging.makeFolder(std::to_string(index), folder, error)) {
        result.messages = "cannot make its staging folder: " + error + "\n";
        result.outputs.assign(job.outputs.size(), outputStatus::failed);
        return;
    }
    if (beforeTool) {
        beforeTool(job, folder);
    }
    if (job.tool == toolKind::pellum) {
        result.status = convertReport(run, job, folder, result.messages);
    } else {
        result.status = runDefinitionTool(job.tool, job.arguments, run.definitionBytes,
                                          folder.string(), result.messages);
    }
    if (run.takeDigests) {
        takeInputDigests(run, job, result);
    }
    if (result.status == 0) {
        // Written to the disk while they are read back and compared, rather
        // than only once each is published.
        for (const std::string& name : job.outputs) {
            run.staging.startWriting(folder / name);
        }
    }
    result.checks.resize(job.outputs.size());
    result.outputDigests.resize(job.outputs.size());
    for (size_t i = 0; i < job.outputs.size(); ++i) {
        const fs::path staged = folder / job.outputs[i];
        std::optional<std::string> digest;
        std::optional<verify::verification> check =
            verifyStaged(run, job, staged, job.outputs[i], result, digest);
        if (run.takeDigests && !digest.has_value() && result.status == 0) {
            // Still in the page cache, just written.
            std::string taken;
            std::string ignored; // not written: publishing says so
            if (sha256OfFile(staged.string(), taken, ignored)) {
                digest = std::move(taken);
            }
        }
        result.outputs[i] = publishOutput(run, result, staged, job.outputs[i]);
        if (result.outputs[i] == outputStatus::written) {
            result.checks[i] = std::move(check);
            result.outputDigests[i] = std::move(digest);
        }
    }
    std::error_code ignored; // whatever is left goes with the staging folder
    fs::remove_all(folder, ignored);
}

} // namespace

jobResult runConversion(const conversionRun& run, size_t index, const beforeToolHook& beforeTool) {
    jobResult result;
    try {
        convert(run, index, beforeTool, result);
    } catch (const std::exception& error) {
        result.status = -1;
        result.outputs.assign(run.plan.jobs[index].outputs.size(), outputStatus::failed);
        result.messages += "stopped: ";
        result.messages += error.what();
        result.messages += '\n';
    }
    return result;
}
