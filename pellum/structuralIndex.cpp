/*
 * Chooses at run time how text is classified into masks and how the newlines in those masks are
 * counted. Each choice has a table that starts with the portable entry and gains faster ones as
 * the build and the processor allow; the best function is the table's last entry, so the order of
 * the appends matters. Tables and choices are function-local statics, so detection runs once, on
 * first use, and later calls only read the result.
 */
#include "structuralIndex.h"

#include "chunkClassifier.h"

namespace pellum {
namespace {

void indexChunksPortable(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    classifyChunks<16, true>(text, first, last, masks);
}

#if defined(__SSE2__)
void indexChunksSse2(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    classifyChunks<16, false>(text, first, last, masks);
}
#endif

struct variantTable {
    // The size must cover every append in findRunnableVariants, three when all are built in.
    indexVariant variants[3];
    std::size_t count = 0;
};

variantTable findRunnableVariants() {
    variantTable table{};
    table.variants[table.count++] = {"portable", 16, indexChunksPortable};
#if defined(__SSE2__)
    table.variants[table.count++] = {"sse2", 16, indexChunksSse2};
#endif
#if defined(PELLUM_X86_VARIANTS)
    // Fills in the feature data first, since this may run during static initialisation, before the
    // runtime has done so.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        table.variants[table.count++] = {"avx2", 32, indexChunksAvx2};
    }
#endif
    return table;
}

const variantTable& runnableVariants() {
    static const variantTable table = findRunnableVariants();
    return table;
}

// The newlines of the masks between two positions, chunk by chunk.
template <typename counter>
std::int64_t countNewlinesWith(const chunkMasks* masks, std::size_t from, std::size_t to,
                               const counter& count) {
    std::int64_t lines = 0;
    forBitsBetween(from, to, [&](std::size_t chunk, std::uint64_t bits) {
        lines += count(masks[chunk].newlines & bits);
    });
    return lines;
}

std::int64_t countNewlinesPortable(const chunkMasks* masks, std::size_t from, std::size_t to) {
    return countNewlinesWith(masks, from, to, countBits);
}

#if defined(PELLUM_X86_VARIANTS)
// The same with the population count instruction: every step of it is
// inlined into this function, which alone is compiled for it.
__attribute__((target("popcnt"))) std::int64_t
countNewlinesPopcnt(const chunkMasks* masks, std::size_t from, std::size_t to) {
    std::int64_t lines = 0;
    while (from < to) {
        const std::size_t chunk = from / chunkSize;
        const std::size_t chunkEnd = (chunk + 1) * chunkSize;
        std::uint64_t bits = masks[chunk].newlines & (~std::uint64_t{0} << (from % chunkSize));
        // From 70 to 130, chunk 1 keeps bits 6 to 63 and chunk 2 keeps bits 0 and 1. When `to`
        // equals chunkEnd the cut must be skipped: to % chunkSize is then 0, and the mask would
        // drop the whole chunk.
        if (to < chunkEnd) {
            bits &= (std::uint64_t{1} << (to % chunkSize)) - 1;
        }
        lines += __builtin_popcountll(bits);
        from = chunkEnd;
    }
    return lines;
}
#endif

struct counterTable {
    newlineCounter counters[2];
    std::size_t count = 0;
};

counterTable findRunnableCounters() {
    counterTable table{};
    table.counters[table.count++] = countNewlinesPortable;
#if defined(PELLUM_X86_VARIANTS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt")) {
        table.counters[table.count++] = countNewlinesPopcnt;
    }
#endif
    return table;
}

} // namespace

std::span<const newlineCounter> runnableNewlineCounters() {
    // Static because the returned span points into the table.
    static const counterTable table = findRunnableCounters();
    return {table.counters, table.count};
}

newlineCounter bestNewlineCounter() {
    static const newlineCounter best = runnableNewlineCounters().back();
    return best;
}

std::span<const indexVariant> runnableIndexVariants() {
    const variantTable& table = runnableVariants();
    return {table.variants, table.count};
}

indexFunction bestIndexFunction() {
    // The portable entry is added unconditionally, so back() never meets an empty span.
    static const indexFunction best = runnableIndexVariants().back().index;
    return best;
}

} // namespace pellum
