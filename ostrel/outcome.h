// What a migration did, conversion by conversion: the record from which the
// summary on the terminal and the manifest in the output folder are written.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum class outputStatus {
    written,    // complete, in place
    failed,     // its conversion failed; an existing file of that name is unchanged
    skipped,    // not converted, for the reason given
    interrupted // not converted: the run was interrupted first
};

const char* statusName(outputStatus status);

struct outputEntry {
    std::string file; // name in the output folder; empty for an input that gives none
    outputStatus status = outputStatus::skipped;
};

// One conversion (one run of a single tool), or one input that is not converted.
struct conversionOutcome {
    std::string tool;    // the tool that converts it; empty when not converted
    std::string subject; // printable: the single program's command, or what is not converted
    std::vector<std::string> inputs; // the input files, as given
    std::vector<outputEntry> outputs;
    std::string messages; // what the tool printed, or the reason it was not converted
};

struct siteOutcome {
    std::string definitionFile;
    std::string headerFolder;
    std::string outputFolder;
    std::vector<conversionOutcome> conversions; // the plan's jobs in order, then the skipped inputs
    bool interrupted = false;                   // the run was stopped by a signal
};

// Exit statuses of the migration program.
constexpr int migrationComplete = 0;   // every output converted
constexpr int migrationIncomplete = 1; // some failed or were skipped; the others are complete
constexpr int migrationNotStarted = 2; // usage, or an input or output folder that cannot be used

// 0 when every conversion wrote all its outputs, else 1.
int exitStatusOf(const siteOutcome& outcome);

// The summary for the user: what was written, what failed or was skipped and why.
void writeSummary(FILE* stream, const siteOutcome& outcome);

// The manifest: every output with its input files, status and messages, as JSON.
std::string manifestText(const siteOutcome& outcome);
