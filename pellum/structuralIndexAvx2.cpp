// The classification 32 characters a step; this file alone is compiled for
// processors with the 256-bit integer instructions.
#include "chunkClassifier.h"

namespace pellum {

bool indexChunksAvx2(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    return classifyChunks<32, false>(text, first, last, masks);
}

} // namespace pellum
