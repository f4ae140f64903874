// What a run looks up in the file system before it plans: the files of the
// header folder, what is wrong with any other entry there and with each
// report, the size of each report; and whether an output would replace an
// input.
#pragma once

#include "sitePlan.h"

#include <string>
#include <vector>

// Lists the header folder into listing.headers and listing.unusableHeaders;
// false with the reason in error when the folder cannot be read.
bool listHeaders(const std::string& folder, siteListing& listing, std::string& error);

// Fills listing.reportSizes and listing.reportProblems for the reports.
void listReports(const std::vector<std::string>& reportFiles, siteListing& listing);

// The first output of the plan that is, by device and inode, one of the
// files it reads (an output written over its own input), as a message; empty
// when there is none. An output is the entry in the output folder (a symbolic
// link there is replaced, not written through); an input the file its path
// leads to.
std::string findOutputOverInput(const sitePlan& plan, const std::string& definitionFile,
                                const std::string& outputFolder);
