// What a migration did, conversion by conversion: the record from which the
// summary on the terminal and the manifest in the output folder are written.
#pragma once

#include "sitePlan.h"

#include <string>
#include <vector>

enum class outputStatus {
    written,    // complete, in place
    failed,     // its conversion failed; an existing file of that name is unchanged
    skipped,    // not converted, for the reason given
    interrupted // not converted: the run was interrupted first
};

const char* statusName(outputStatus status);

// What one conversion did, as its runner reports it.
struct jobResult {
    int status = -1;                   // the tool's exit status
    std::string messages;              // what the tool printed, and why an output is missing
    std::vector<outputStatus> outputs; // by output of the job
};

struct outputEntry {
    std::string file;                            // name in the output folder; empty for none
    outputStatus status = outputStatus::skipped; // what became of it
};

// One conversion (one run of a single tool), or one input that is not converted.
struct conversionOutcome {
    std::string tool;    // the tool that converts it; empty when not converted
    std::string subject; // printable: the single program's command, or what is not converted
    std::vector<std::string> inputs;  // the input files, as given
    std::vector<outputEntry> outputs; // what it gives, in the job's order
    std::string messages;             // what the tool printed, or the reason it was not converted
};

struct siteOutcome {
    std::string definitionFile;                 // as given
    std::string headerFolder;                   // as given
    std::string outputFolder;                   // as given
    std::vector<conversionOutcome> conversions; // the plan's jobs in order, then the skipped inputs
    bool interrupted = false;                   // the run was stopped by a signal
    // Why darrow, tobrin or mevask refuse the definition file, in their words;
    // what does not need it (the reports) is converted all the same.
    std::vector<std::string> definitionLacks;
};

// Exit statuses of the migration program.
constexpr int migrationComplete = 0;   // every output converted
constexpr int migrationIncomplete = 1; // some failed or were skipped; the others are complete
constexpr int migrationNotStarted = 2; // usage, or an input or output folder that cannot be used

// The record of a run: `results` holds the result of each job of `plan`, by
// job index, whatever order they ran in.
siteOutcome outcomeOf(const siteInputs& inputs, const std::string& outputFolder,
                      const sitePlan& plan, const std::vector<jobResult>& results,
                      bool interrupted);

// The status under which a conversion's messages are shown: the worst of its
// outputs, skipped for an input that gives none.
outputStatus worstStatus(const conversionOutcome& conversion);

// 0 when every conversion wrote all its outputs, else 1.
int exitStatusOf(const siteOutcome& outcome);
