// A generated site for the migration benchmark: a definition file of many
// record types, each with its own menu, devices and fields without access,
// and the C headers of all of them.
#pragma once

#include <filesystem>
#include <string>

namespace migrateBench {

// The name of record type `index` (from 0): bt000, bt001, ...
std::string recordTypeName(int index);

// Writes `folder`/site.kymsdr and `folder`/include/ (dbCommon.h and one
// <type>Record.h per record type); false when a file cannot be written.
bool writeSite(const std::filesystem::path& folder, int recordTypes);

} // namespace migrateBench
