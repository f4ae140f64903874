// What a migration did, conversion by conversion: the record from which the
// summary on the terminal and the manifest in the output folder are written.
#pragma once

#include "sitePlan.h"
#include "verification.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

enum class outputStatus {
    written,     // complete, in place
    failed,      // its conversion failed; an existing file of that name is unchanged
    skipped,     // not converted, for the reason given
    interrupted, // not converted: the run was interrupted first
    missing      // verifying only: the output folder does not hold it
};

const char* statusName(outputStatus status);

// What one conversion did, as its runner reports it.
struct jobResult {
    int status = -1;                   // the tool's exit status
    std::string messages;              // what the tool printed, and why an output is missing
    std::vector<outputStatus> outputs; // by output of the job
    // By output of the job: what reading it back found; nothing for an
    // output not verified. Empty when none was.
    std::vector<std::optional<verify::verification>> checks{};
    // Taken in the conversion's thread, so that the end of the run only
    // assembles them; nothing for one not taken there. By input of the job:
    // empty for one that is not a regular file.
    std::vector<std::optional<std::string>> inputDigests{};
    // By output of the job: of each written, as it was moved into place.
    std::vector<std::optional<std::string>> outputDigests{};
};

struct outputEntry {
    std::string file;                            // name in the output folder; empty for none
    outputStatus status = outputStatus::skipped; // what became of it
    std::optional<verify::verification> check{}; // read back; nothing when not verified
    std::optional<std::string> sha256{};         // taken by its conversion; nothing when not
};

// An input file of the run with its digest.
struct inputDigest {
    std::string path;   // as given
    std::string sha256; // empty when it could not be read again (a pipe, say)
};

// One conversion (one run of a single tool), or one input that is not converted.
struct conversionOutcome {
    std::string tool; // the tool that converts it; empty when not converted
    // The single program's command that repeats the conversion, exact bytes
    // (see commandLineOf); or, printable, what is not converted.
    std::string subject;
    std::vector<std::string> inputs;  // the input files, as given
    std::vector<outputEntry> outputs; // what it gives, in the job's order
    std::string messages;             // what the tool printed, or the reason it was not converted
    // By input: its digest as its conversion took it; nothing for one it did not.
    std::vector<std::optional<std::string>> inputDigests{};
};

// A file or folder of the output folder that is not from this run: an
// output of an earlier run that this one did not write, or the partial
// folder of a run that did not end.
struct staleEntry {
    std::string name;            // in the output folder
    bool partialFolder = false;  // a partial folder, rather than a file
    std::string sha256;          // of the file as it is; empty for a folder or a link
    std::string writtenSha256;   // of the file as a run of the program wrote it, when known
    bool knownToProgram = false; // an earlier run's manifest lists it
    bool unchanged = false;      // ...with the digest it has now
    bool removed = false;        // removed by --prune
};

struct siteOutcome {
    std::string definitionFile;                 // as given
    std::string headerFolder;                   // as given
    std::string outputFolder;                   // as given
    std::vector<conversionOutcome> conversions; // the plan's jobs in order, then the skipped inputs
    bool interrupted = false;                   // the run was stopped by a signal
    std::vector<inputDigest> inputFiles;        // every input once, the definition file first
    std::map<std::string, std::string> outputDigests; // of each output written, by file name
    std::vector<staleEntry> stale;     // what the folder holds that is not from this run
    bool summaryWritten = true;        // the summary reached standard output
    std::vector<std::string> problems; // what else keeps the run from being complete
    // Why darrow, tobrin or mevask refuse the definition file, in their words;
    // what does not need it (the reports) is converted all the same.
    std::vector<std::string> definitionLacks;
    bool verifying = true;   // outputs are read back and compared with their sources
    bool verifyOnly = false; // nothing converted: the folder's outputs checked
    // Verifying only: the lock could not be taken as the folder is read-only.
    bool withoutLock = false;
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

// Whether an output was verified and differs from its source.
bool differsFromSource(const outputEntry& output);

// 0 when every conversion wrote all its outputs, none of which differs from
// its source, and nothing else went wrong, else 1. Verifying only: 0 when
// every output is present and verified, and no input that is not converted
// left a file of its output's name.
int exitStatusOf(const siteOutcome& outcome);
