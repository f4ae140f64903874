// The summary of a dry run (--check): what a run would write, replace, fail
// or not convert, what it would leave or remove that is not from it, and the
// status it would end with.
#pragma once

#include "outcome.h"

#include <cstdio>
#include <set>
#include <string>

// Writes the summary of a dry run whose outcome is `outcome`; `existing`
// holds the names of the outputs already in the output folder, and
// `prune` says whether the run would prune.
void writeCheckSummary(FILE* stream, const siteOutcome& outcome,
                       const std::set<std::string>& existing, bool prune);
