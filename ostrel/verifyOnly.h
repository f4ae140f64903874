// A run that converts nothing: the outputs an output folder already holds (a
// folder made by the single programs long ago, or edited by hand) are read
// and compared with the site's inputs, and nothing is written in the folder.
#pragma once

#include "migration.h"
#include "siteStart.h"

#include <cstdio>

// Verifies the outputs of options.outputFolder against `site`, under the
// folder's lock taken shared where the folder lets it be; the summary goes
// to `summary`, the manifest to options.manifestFile when one is named.
// Returns migrationComplete when every output the site gives is present and
// verified, migrationIncomplete when one is missing, differs, cannot be read
// or is left from an input that is no longer converted, and
// migrationNotStarted when the folder cannot be read or a run writes it.
int verifyOutputFolder(const migrationOptions& options, const startedSite& site, FILE* summary,
                       FILE* diagnostics);
