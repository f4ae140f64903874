// One conversion of a migration: a staging folder of its own, the single
// tool's work run in-process (a report through descriptors of its own), and
// its outputs moved into place only when the tool succeeded.
#pragma once

#include "outcome.h"
#include "outputVerifier.h"
#include "sitePlan.h"
#include "staging.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What every conversion of one run shares.
struct conversionRun {
    const sitePlan& plan;                        // the jobs, by index
    const std::vector<uint8_t>& definitionBytes; // the definition file, read once
    const stagingArea& staging;                  // where outputs wait until complete
    // Set (by a signal) to stop: no further conversion starts and a report
    // being converted ends early.
    const std::atomic<bool>& stop;
    // Reads each output back before it is moved into place; null: no
    // output is verified.
    const outputVerifier* verifier = nullptr;
    // Take the digests of the job's inputs and written outputs for the
    // manifest; the definition file's is taken once, from its bytes.
    bool takeDigests = false;
    std::string definitionFile{}; // as given
};

// Called in the conversion's thread just before its tool runs, with the
// conversion's staging folder: where a test puts a full device in place of
// an output, or makes the conversion throw.
using beforeToolHook =
    std::function<void(const conversionJob& job, const std::filesystem::path& folder)>;

// Runs the plan's job at `index`, verifying each output written before it is
// moved into place: one that differs from its source is still published,
// exactly as the tool wrote it, with what differs. Never throws: a conversion that throws
// (memory exhausted, say) fails alone, with its outputs left out, and the
// other conversions, the summary and the manifest go on.
jobResult runConversion(const conversionRun& run, size_t index,
                        const beforeToolHook& beforeTool = {});
