// The summary of a run that only verifies: what is verified, what differs
// from its source and how, what is missing or cannot be read, and the counts.
#pragma once

#include "outcome.h"

#include <cstdio>

// Writes the summary; the caller checks the stream for a failed write.
void writeVerifySummary(FILE* stream, const siteOutcome& outcome);
