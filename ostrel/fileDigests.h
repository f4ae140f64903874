// The digests a manifest records: of every input, so that a script can tell
// whether a site's files changed since, and of every output written, so that
// a later run knows which files of the folder it wrote and are unchanged.
#pragma once

#include "outcome.h"

#include <string>

// The digest of a regular file, empty for anything else (a pipe, a file that
// cannot be read).
std::string digestOfRegularFile(const std::string& path);

// Fills in the digest of each written output and the list of input files
// with theirs: the definition file's is `definitionDigest`, taken from the
// bytes the run converted; the others are what the conversions took, and
// those they did not take (an input not converted, an output of a folder
// verified only) are read now from the input or the output folder.
void recordDigests(siteOutcome& outcome, const std::string& definitionDigest);
