// The summary of a migration for the user: what was written, what failed or
// was not converted and why, and the counts.
#pragma once

#include "outcome.h"

#include <cstdio>
#include <string>

// Writes the summary; the caller checks the stream for a failed write.
void writeSummary(FILE* stream, const siteOutcome& outcome);

// Writes the summary and flushes the stream; false with the reason in error
// when a write or the flush fails (a full disk, a closed pipe).
bool deliverSummary(FILE* stream, const siteOutcome& outcome, std::string& error);
