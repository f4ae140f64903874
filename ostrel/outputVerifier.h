// Verification of a run's outputs: each output read back and compared with
// what it came from by verify/, which shares no code with the tools, so that
// a file that says something else than its source is found before a site
// relies on it.
#pragma once

#include "dbHandles.h"
#include "sitePlan.h"
#include "verification.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class outputVerifier {
  public:
    // `definitionBytes`, already read by the run and accepted by the reader,
    // must outlive the verifier.
    explicit outputVerifier(const std::vector<uint8_t>& definitionBytes)
        : definitionBytes_(definitionBytes) {}

    // Verifies `text` as the output `name` of `job`, against the job's
    // inputs; nothing, with why in `note`, when a source cannot be read
    // again (a report that is a pipe). Safe to call from several threads.
    std::optional<verify::verification> check(const conversionJob& job, const std::string& name,
                                              std::string_view text, std::string& note) const;

  private:
    // A root of the definition file for one thread at a time: one taken
    // from those loaded before, or a new one; null when it cannot be loaded.
    ownedRoot borrowRoot() const;
    void returnRoot(ownedRoot root) const;

    const std::vector<uint8_t>& definitionBytes_; // the run's definition file
    mutable std::mutex mutex_;                    // guards idleRoots_
    mutable std::vector<ownedRoot> idleRoots_;    // loaded, not in use
};
