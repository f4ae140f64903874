// The summary of a migration for the user: what the definition file lacks,
// what was written, what failed or was not converted and why, and the counts.
#pragma once

#include "outcome.h"

#include <cstdio>

// Writes the summary; the caller checks the stream for a failed write.
void writeSummary(FILE* stream, const siteOutcome& outcome);
