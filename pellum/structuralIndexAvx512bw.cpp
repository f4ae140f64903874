// The classification 64 characters a step; this file alone is compiled for
// processors with the 512-bit byte instructions.
#include "chunkClassifier.h"

namespace pellum {

void indexChunksAvx512bw(const char* text, std::size_t first, std::size_t last,
                         chunkMasks* masks) {
    classifyChunks<64, false>(text, first, last, masks);
}

} // namespace pellum
