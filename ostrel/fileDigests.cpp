#include "fileDigests.h"

#include "sha256.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The digest of a regular file, empty for anything else: reading a pipe
// again would wait for a writer that is gone.
std::string digestOfRegularFile(const std::string& path) {
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        return {};
    }
    std::string digest;
    std::string ignored; // an input that cannot be read again has no digest
    return sha256OfFile(path, digest, ignored) ? digest : std::string();
}

} // namespace

void recordDigests(siteOutcome& outcome, const std::vector<uint8_t>& definitionBytes) {
    outcome.inputFiles.clear();
    outcome.outputDigests.clear();
    outcome.inputFiles.push_back(
        {outcome.definitionFile, sha256Of({reinterpret_cast<const char*>(definitionBytes.data()),
                                           definitionBytes.size()})});
    std::set<std::string> listed = {outcome.definitionFile};
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const std::string& input : conversion.inputs) {
            if (listed.insert(input).second) {
                outcome.inputFiles.push_back({input, digestOfRegularFile(input)});
            }
        }
        for (const outputEntry& output : conversion.outputs) {
            if (output.status == outputStatus::written) {
                outcome.outputDigests[output.file] =
                    digestOfRegularFile((fs::path(outcome.outputFolder) / output.file).string());
            }
        }
    }
}
