// What a run looks up in the file system before it plans: the files of the
// header folder, what is wrong with any other entry there and with each
// report, and the size of each report.
#pragma once

#include "sitePlan.h"

#include <string>
#include <vector>

// Lists the header folder into listing.headers and listing.unusableHeaders;
// false with the reason in error when the folder cannot be read.
bool listHeaders(const std::string& folder, siteListing& listing, std::string& error);

// Fills listing.reportSizes and listing.reportProblems for the reports.
void listReports(const std::vector<std::string>& reportFiles, siteListing& listing);
