// The classification 64 characters a step through a table of their kinds;
// this file alone is compiled for processors with the 512-bit byte
// permutes.
#include "chunkClassifier.h"

namespace pellum {

bool indexChunksAvx512(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    return classifyChunksWith<tableKinds>(text, first, last, masks);
}

} // namespace pellum
