#include "outcome.h"

#include "fileNames.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// path as an absolute path, its "." parts left out ("..", which a link
// can change the meaning of, stays).
std::string absolutePath(const std::string& path) {
    std::error_code ignored;
    const fs::path absolute = fs::absolute(path, ignored);
    fs::path result;
    for (const fs::path& part : absolute.empty() ? fs::path(path) : absolute) {
        if (part != ".") {
            result /= part;
        }
    }
    return result.string();
}

// The single program's command that makes the same outputs, written so that
// pasted into a POSIX shell from any folder it does exactly that conversion:
// into the output folder, where the single programs write, every path
// absolute and every word quoted. The definition tools take the file as
// their one argument (darrow given two ignores both).
std::string commandLineOf(const conversionJob& job, const std::string& outputFolder) {
    std::string text =
        "cd " + shellQuoted(absolutePath(outputFolder)) + " && " + job.arguments.front();
    for (size_t i = 1; i < job.arguments.size(); ++i) {
        const std::string& argument = job.arguments[i];
        // The tool's own words stay words; files become absolute paths.
        const bool isFile =
            job.tool != toolKind::pellum && (job.tool != toolKind::quernel || i > 1);
        text += ' ' + shellQuoted(isFile ? absolutePath(argument) : argument);
    }
    if (job.tool == toolKind::pellum) {
        text += " < " + shellQuoted(absolutePath(job.inputs.front())) + " > " +
                shellQuoted(job.outputs.front());
    }
    return text;
}

} // namespace

const char* statusName(outputStatus status) {
    switch (status) {
    case outputStatus::written:
        return "written";
    case outputStatus::failed:
        return "failed";
    case outputStatus::skipped:
        return "skipped";
    case outputStatus::interrupted:
        return "interrupted";
    case outputStatus::missing:
        return "missing";
    }
    return "?";
}

siteOutcome outcomeOf(const siteInputs& inputs, const std::string& outputFolder,
                      const sitePlan& plan, const std::vector<jobResult>& results,
                      bool interrupted) {
    siteOutcome outcome;
    outcome.definitionFile = inputs.definitionFile;
    outcome.headerFolder = inputs.headerFolder;
    outcome.outputFolder = outputFolder;
    outcome.interrupted = interrupted;
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        const conversionJob& job = plan.jobs[i];
        conversionOutcome conversion;
        conversion.tool = toolName(job.tool);
        conversion.subject = commandLineOf(job, outputFolder);
        conversion.inputs = job.inputs;
        const std::vector<outputStatus>& statuses = results[i].outputs;
        const auto& checks = results[i].checks;
        const auto& digests = results[i].outputDigests;
        for (size_t o = 0; o < job.outputs.size(); ++o) {
            // An output its runner says nothing of did not come.
            conversion.outputs.push_back({job.outputs[o],
                                          o < statuses.size() ? statuses[o] : outputStatus::failed,
                                          o < checks.size() ? checks[o] : std::nullopt,
                                          o < digests.size() ? digests[o] : std::nullopt});
        }
        conversion.inputDigests = results[i].inputDigests;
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

// The status under which a conversion's messages are shown: its worst.
outputStatus worstStatus(const conversionOutcome& conversion) {
    // With no outputs to compare, skipped places the entry under "Not converted" and makes the
    // exit status 1.
    if (conversion.outputs.empty()) {
        return outputStatus::skipped;
    }
    outputStatus worst = outputStatus::written;
    for (const outputEntry& output : conversion.outputs) {
        // Relies on the order of the enumerators, from written up to interrupted; reordering them
        // would change which section shows the messages.
        if (static_cast<int>(output.status) > static_cast<int>(worst)) {
            worst = output.status;
        }
    }
    return worst;
}

bool differsFromSource(const outputEntry& output) {
    return output.check && !output.check->verified();
}

int exitStatusOf(const siteOutcome& outcome) {
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const outputEntry& output : conversion.outputs) {
            const bool faithful = output.status == outputStatus::written &&
                                  !differsFromSource(output) &&
                                  (output.check || !outcome.verifyOnly);
            // Verifying only, an input that is not converted counts only
            // where the folder holds a file of its output's name.
            const bool leftover = output.status != outputStatus::skipped || output.check;
            if (!faithful && (!outcome.verifyOnly || leftover)) {
                return migrationIncomplete;
            }
        }
        if (conversion.outputs.empty() && !outcome.verifyOnly) {
            return migrationIncomplete;
        }
    }
    return outcome.interrupted || !outcome.problems.empty() ? migrationIncomplete
                                                            : migrationComplete;
}
