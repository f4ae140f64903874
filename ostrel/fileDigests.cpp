/*
 * Gathers the digests of a run into its outcome, preferring those the conversions already took and
 * reading a file only where one is absent. Both results are cleared first, so a second call
 * replaces them rather than adding to them.
 */
#include "fileDigests.h"

#include "sha256.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

std::string digestOfRegularFile(const std::string& path) {
    // Reading a pipe again would wait for a writer that is gone.
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        return {};
    }
    std::string digest;
    std::string ignored; // an input that cannot be read again has no digest
    return sha256OfFile(path, digest, ignored) ? digest : std::string();
}

void recordDigests(siteOutcome& outcome, const std::string& definitionDigest) {
    outcome.inputFiles.clear();
    outcome.outputDigests.clear();
    outcome.inputFiles.push_back({outcome.definitionFile, definitionDigest});
    // Starting with the definition file keeps a conversion that lists it as an input from adding
    // it again. Other inputs shared by conversions are likewise listed once, with what the first
    // conversion gives.
    std::set<std::string> listed = {outcome.definitionFile};
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (size_t i = 0; i < conversion.inputs.size(); ++i) {
            const std::string& input = conversion.inputs[i];
            if (!listed.insert(input).second) {
                continue;
            }
            // The digests may be fewer than the inputs. An empty string that was taken counts as
            // taken, so that file is not read again.
            const bool taken =
                i < conversion.inputDigests.size() && conversion.inputDigests[i].has_value();
            outcome.inputFiles.push_back(
                {input, taken ? *conversion.inputDigests[i] : digestOfRegularFile(input)});
        }
        for (const outputEntry& output : conversion.outputs) {
            if (output.status == outputStatus::written) {
                outcome.outputDigests[output.file] =
                    output.sha256.has_value()
                        ? *output.sha256
                        : digestOfRegularFile(
                              (fs::path(outcome.outputFolder) / output.file).string());
            }
        }
    }
}
