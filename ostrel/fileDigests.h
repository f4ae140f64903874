// The digests a manifest records: of every input, so that a script can tell
// whether a site's files changed since, and of every output written, so that
// a later run knows which files of the folder it wrote and are unchanged.
#pragma once

#include "outcome.h"

#include <cstdint>
#include <vector>

// Fills in the digest of each written output (read back from the output
// folder) and the list of input files with theirs: the definition file from
// `definitionBytes`, the bytes the run converted, and the others read again
// if they are regular files.
void recordDigests(siteOutcome& outcome, const std::vector<uint8_t>& definitionBytes);
