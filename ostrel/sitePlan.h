// What a site's conversion consists of: one job per run of a single tool, and
// the inputs that cannot be converted, each with its reason. Made from names
// only (the file's record type names, the header folder's file names, the
// reports' paths), so that it is decided before anything is written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class toolKind { darrow, tobrin, mevask, quernel, pellum };

const char* toolName(toolKind tool);

// One run of a single tool.
struct conversionJob {
    toolKind tool = toolKind::darrow;
    std::vector<std::string> arguments; // the single program's argv, argv[0] its name
    std::vector<std::string> outputs;   // file names it writes in the output folder
    std::vector<std::string> inputs;    // the files it reads, for the manifest
    std::uintmax_t cost = 0;            // rough size of the work, to start big jobs first
};

// An input, or an output it would give, that is not converted.
struct skippedInput {
    std::string output;              // the output it would have given; empty when it has none
    std::string subject;             // what it is, printable: "record type x", "header y"
    std::vector<std::string> inputs; // the files involved
    std::string reason;              // why it is not converted
};

struct siteInputs {
    std::string definitionFile;           // path of the binary definition file
    std::string headerFolder;             // folder of dbCommon.h and the <type>Record.h files
    std::vector<std::string> reportFiles; // short-form reports, in command-line order
};

struct sitePlan {
    std::vector<conversionJob> jobs; // in the order the summary and the manifest list them
    std::vector<skippedInput> skipped;
};

// What the file system says of the inputs, looked up before planning.
struct siteListing {
    std::vector<std::string> headers{}; // names of the regular files of the header folder
    // The other entries of the header folder, by name, each with why it
    // cannot be read ("is not a regular file", "is a dangling symbolic link").
    std::map<std::string, std::string> unusableHeaders{};
    std::vector<std::uintmax_t> reportSizes{}; // by report, 0 when unknown
    // By report: why it cannot be converted (a folder, say), or nothing. A
    // report that is missing fails when it is opened, with the reason.
    std::vector<std::optional<std::string>> reportProblems{};
};

// Plans the conversion of a site. `recordTypeNames` holds the file's record
// type names by record type index, null for an empty slot. Two reports that
// would write the same database file are a usage error, refused before
// planning (see findReportClash).
sitePlan planSite(const siteInputs& inputs, const std::vector<const char*>& recordTypeNames,
                  const siteListing& listing);

// The first two reports (by command-line position) whose database files have
// the same name, as a message; empty when there are none.
std::string findReportClash(const std::vector<std::string>& reportFiles);
