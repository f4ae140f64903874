// The large case of the generator: one record type of 300 fields, 150 of them
// without access, and a 20,000-line header whose declarations come last, where
// a scan from the top has the most to read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quernelBench {

constexpr int fieldCount = 300;
constexpr int noAccessCount = 150;
constexpr int headerLines = 20000;
constexpr const char* recordTypeName = "bench";

// The names of the fields without access, in field order.
std::vector<std::string> noAccessNames();

// Writes bench.kymsdr and benchRecord.h into directory; false when a write fails.
bool writeBenchInput(const std::filesystem::path& directory);

} // namespace quernelBench
