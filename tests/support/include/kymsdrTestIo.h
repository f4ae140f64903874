// Small stream helpers for tests that feed built files to a reader and check
// its error reports. Independent of the library like the builder itself.
#pragma once

#include "kymsdrBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kymsdr {

// An anonymous temporary stream holding bytes, positioned at its start; the
// caller closes it. Null when no temporary file can be made.
std::FILE* openStream(const byteVector& bytes);

// The lines of captured error output, each with the " line <n>" that follows
// the source path removed: "<path> line 12: text" becomes "<path>: text".
std::vector<std::string> reportLines(const std::string& captured);

} // namespace kymsdr
