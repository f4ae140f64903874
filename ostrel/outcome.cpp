#include "outcome.h"

#include "fileNames.h"

namespace {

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
        conversion.subject = commandLineOf(job);
        conversion.inputs = job.inputs;
        const std::vector<outputStatus>& statuses = results[i].outputs;
        for (size_t o = 0; o < job.outputs.size(); ++o) {
            // An output its runner says nothing of did not come.
            conversion.outputs.push_back(
                {job.outputs[o], o < statuses.size() ? statuses[o] : outputStatus::failed});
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

outputStatus worstStatus(const conversionOutcome& conversion) {
    if (conversion.outputs.empty()) {
        return outputStatus::skipped;
    }
    outputStatus worst = outputStatus::written;
    for (const outputEntry& output : conversion.outputs) {
        if (static_cast<int>(output.status) > static_cast<int>(worst)) {
            worst = output.status;
        }
    }
    return worst;
}

int exitStatusOf(const siteOutcome& outcome) {
    for (const conversionOutcome& conversion : outcome.conversions) {
        if (worstStatus(conversion) != outputStatus::written) {
            return migrationIncomplete;
        }
    }
    return outcome.interrupted || !outcome.problems.empty() ? migrationIncomplete
                                                            : migrationComplete;
}
