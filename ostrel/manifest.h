// The manifest of a migration, migration.json in the output folder: every
// output with its input files, status and messages, and the inputs that were
// not converted, as JSON for scripts to read.
#pragma once

#include "outcome.h"
#include "staging.h"

#include <string>

// The name of the manifest in the output folder.
constexpr const char* manifestName = "migration.json";

// The manifest's format: raised when members are added; a later format only
// adds members, so that a script written for this one keeps working.
constexpr int manifestFormatVersion = 3;

// The manifest's text. Paths are made absolute; "complete" holds exactly
// when the run's exit status is 0.
std::string manifestText(const siteOutcome& outcome);

// Writes the manifest through the staging folder like every other output, so
// that it is replaced only whole; false with the reason in error.
bool writeManifest(const stagingArea& staging, const siteOutcome& outcome, std::string& error);

// Writes the manifest to the file at `path`, replacing what it held; false
// with the reason in error.
bool writeManifestFile(const std::string& path, const siteOutcome& outcome, std::string& error);
