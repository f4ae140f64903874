// What a run looks up in the file system before it plans: the files of the
// header folder and the size of each report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The regular files of the header folder, by name, sorted; false with the
// reason in error when the folder cannot be read.
bool listHeaders(const std::string& folder, std::vector<std::string>& names, std::string& error);

// The size of each report, 0 for one whose size cannot be had (it fails
// later, when it is opened, with the reason).
std::vector<std::uintmax_t> reportSizes(const std::vector<std::string>& reportFiles);
