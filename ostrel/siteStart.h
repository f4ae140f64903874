// The start of every run over a site: the definition file read once and
// loaded, the header folder listed, the reports looked at, and the plan of
// its conversions made; or the reason the run cannot start.
#pragma once

#include "dbHandles.h"
#include "sitePlan.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct startedSite {
    std::vector<uint8_t> definitionBytes; // the definition file, as read
    ownedRoot root;                       // loaded from them
    sitePlan plan;                        // the conversions of the site
};

// Reads and plans the site of `inputs`; false, with why in `reason`, when the
// definition file cannot be read or loaded (the reader's reports go to
// `diagnostics`), the header folder cannot be listed, or two reports would
// write the same file.
bool startSite(const siteInputs& inputs, startedSite& site, std::string& reason, FILE* diagnostics);
