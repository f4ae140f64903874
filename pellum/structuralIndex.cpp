#include "structuralIndex.h"

#include "chunkClassifier.h"

namespace pellum {
namespace {

void indexChunksPortable(const char* text, std::size_t first, std::size_t last,
                         chunkMasks* masks) {
    classifyChunks<16, true>(text, first, last, masks);
}

#if defined(__SSE2__)
void indexChunksSse2(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    classifyChunks<16, false>(text, first, last, masks);
}
#endif

struct variantTable {
    indexVariant variants[4];
    std::size_t count = 0;
};

variantTable findRunnableVariants() {
    variantTable table{};
    table.variants[table.count++] = {"portable", 16, indexChunksPortable};
#if defined(__SSE2__)
    table.variants[table.count++] = {"sse2", 16, indexChunksSse2};
#endif
#if defined(PELLUM_X86_VARIANTS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        table.variants[table.count++] = {"avx2", 32, indexChunksAvx2};
    }
    if (__builtin_cpu_supports("avx512bw")) {
        table.variants[table.count++] = {"avx512bw", 64, indexChunksAvx512bw};
    }
#endif
    return table;
}

const variantTable& runnableVariants() {
    static const variantTable table = findRunnableVariants();
    return table;
}

} // namespace

std::span<const indexVariant> runnableIndexVariants() {
    const variantTable& table = runnableVariants();
    return {table.variants, table.count};
}

indexFunction bestIndexFunction() {
    static const indexFunction best = runnableIndexVariants().back().index;
    return best;
}

} // namespace pellum
