#include "structuralIndex.h"

#include "chunkClassifier.h"

namespace pellum {
namespace {

bool indexChunksPortable(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    return classifyChunks<16, true>(text, first, last, masks);
}

#if defined(__SSE2__)
bool indexChunksSse2(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    return classifyChunks<16, false>(text, first, last, masks);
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
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("gfni")) {
        table.variants[table.count++] = {"avx512vbmi", 64, indexChunksAvx512};
    }
#endif
    return table;
}

const variantTable& runnableVariants() {
    static const variantTable table = findRunnableVariants();
    return table;
}

// The newlines of the masks between two positions: the first and the last
// chunk masked, the whole ones between them counted in a loop that takes no
// branch but its end (a refill counts nearly all the held text).
struct newlineSpan {
    std::size_t first;  // chunk of the first position
    std::size_t last;   // chunk of the last
    std::uint64_t head; // the first chunk's bits from the first position on
    std::uint64_t tail; // the last chunk's bits up to the last position
};

newlineSpan spanOf(std::size_t from, std::size_t to) {
    return {from / chunkSize, (to - 1) / chunkSize, ~std::uint64_t{0} << (from % chunkSize),
            ~std::uint64_t{0} >> (chunkSize - 1 - (to - 1) % chunkSize)};
}

// The count written once over the way of counting a word's bits.
template <typename bitCounter>
[[gnu::always_inline]] inline std::int64_t
countNewlinesWith(const chunkMasks* masks, std::size_t from, std::size_t to, bitCounter count) {
    if (from >= to) {
        return 0;
    }
    const newlineSpan span = spanOf(from, to);
    if (span.first == span.last) {
        return count(masks[span.first].newlines & span.head & span.tail);
    }
    std::int64_t lines = count(masks[span.first].newlines & span.head) +
                         count(masks[span.last].newlines & span.tail);
    for (std::size_t chunk = span.first + 1; chunk < span.last; ++chunk) {
        lines += count(masks[chunk].newlines);
    }
    return lines;
}

std::int64_t countNewlinesPortable(const chunkMasks* masks, std::size_t from, std::size_t to) {
    return countNewlinesWith(masks, from, to, [](std::uint64_t bits) { return countBits(bits); });
}

#if defined(PELLUM_X86_VARIANTS)
// The same with the population count instruction: this function alone is
// compiled for it, and the count is inlined into it.
struct populationCount {
    [[gnu::always_inline]] int operator()(std::uint64_t bits) const {
        return __builtin_popcountll(bits);
    }
};

__attribute__((target("popcnt"))) std::int64_t
countNewlinesPopcnt(const chunkMasks* masks, std::size_t from, std::size_t to) {
    return countNewlinesWith(masks, from, to, populationCount{});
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
