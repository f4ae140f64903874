// A site converted by the suite's own writers, run in-process into a fresh
// folder, with everything its outputs came from, so that a test can verify
// every output, or a copy of one with a fault planted in it.
#pragma once

#include "dbHandles.h"
#include "toolRun.h"
#include "verification.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace verify {

// The sources of one site.
struct siteSources {
    std::vector<uint8_t> definition;            // the binary definition file
    std::map<std::string, std::string> headers; // by record type ("dbCommon" too): the C header
    std::map<std::string, std::string> reports; // by database name: the short-form report
};

// The sample site of examples/, as the build leaves it.
siteSources sampleSite();

// What the writers made of the sources, and the sources loaded.
struct convertedSite {
    siteSources sources;
    ownedRoot root;                             // the definition file, read by the library
    std::map<std::string, std::string> outputs; // by file name: what the writers wrote
    std::string messages;                       // the writers' warnings, for failure messages
};

// Runs darrow, tobrin, mevask, quernel (for every header) and pellum (for
// every report) in-process on the sources.
convertedSite convertSite(siteSources sources);

// Verifies text as the output fileName of the site, by the comparison the
// file name calls for.
verification verifyOutput(const convertedSite& site, const std::string& fileName,
                          const std::string& text);

// Every difference of every output of the site, each as differenceText gives it.
std::vector<std::string> siteDifferences(const convertedSite& site);

} // namespace verify
