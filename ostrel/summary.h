// The summary of a migration for the user: what the definition file lacks,
// what was written, what failed or was not converted and why, and the counts.
#pragma once

#include "outcome.h"

#include <cstdio>
#include <functional>
#include <string>

// The section of the outputs verified that differ from their sources, each
// with its differences indented under it; the number of them.
size_t writeDifferences(FILE* stream, const siteOutcome& outcome, const char* title);

// Lines indented under the output or conversion they belong to, each made
// printable as a whole, one per line of `messages`.
std::string indentedLines(const std::string& messages);

// Writes the summary; the caller checks the stream for a failed write.
void writeSummary(FILE* stream, const siteOutcome& outcome);

// Writes the summary and flushes the stream; false with the reason in error
// when a write or the flush fails (a full disk, a closed pipe).
bool deliverSummary(FILE* stream, const siteOutcome& outcome, std::string& error);

// Writes what `write` writes to `stream`, made whole in memory first, and
// flushes the stream; false with the reason in error as deliverSummary.
bool deliverWhole(FILE* stream, const std::function<void(FILE*)>& write, std::string& error);
