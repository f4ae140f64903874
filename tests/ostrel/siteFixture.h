// The sample site of examples/ as the migration tests use it, and what they
// look at in an output folder.
#pragma once

#include "migration.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace siteFixture {

namespace fs = std::filesystem;

inline const fs::path definitionFile{SAMPLE_DEFINITION};
inline const fs::path headerFolder{SAMPLE_HEADERS};
inline const fs::path report{SAMPLE_REPORT};
inline const fs::path reportDatabase{SAMPLE_DATABASE}; // what pellum writes for report

// Every output the sample site gives, the manifest aside.
std::set<std::string> sampleOutputs();

// The entries of `folder` (not recursive), by name, with the bytes of the
// regular files ("<folder>" for a folder).
std::map<std::string, std::string> entriesOf(const fs::path& folder);

// Copies the sample headers into `folder`, leaving out those in `leaveOut`.
void copyHeaders(const fs::path& folder, const std::set<std::string>& leaveOut = {});

// A migration run in-process, with what it wrote on its two streams.
struct migrationResult {
    int status = -1;
    std::string summary;
    std::string diagnostics;
};

migrationResult migrate(const migrationOptions& options, const migrationSeams& seams = {});

// The options that migrate the sample site into `output` on four threads.
migrationOptions sampleOptions(const fs::path& output);

} // namespace siteFixture
