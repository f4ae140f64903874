// First pass of the report converter: the structural index of the held text.
//
// Each refill of the scanner's buffer turns the text, 64 characters at a
// time, into one mask word per kind of structural position (chunkMasks.h):
// line starts, characters of field names, separators (blanks, quotes and the
// other characters that vanish), joints between plain words, and the places
// where a keyword or a link option can start. The second pass (fieldPass.h)
// and the token scanner (reportScanner.h) then find every position they act
// on with a bit search instead of looking at the characters between them.
//
// The classification is written once, over the width of the vector unit
// (chunkClassifier.h), and built for 16-byte vectors (portable and SSE2)
// and 32-byte ones (AVX2); with the 512-bit byte permutes and the affine
// transforms over GF(2), a chunk's characters are instead looked up in a
// table of their kinds, all 64 at once, and the masks are made for eight
// chunks at a time, one in each lane of a 512-bit register
// (structuralIndexAvx512.cpp). The widest variant this processor runs is
// chosen at run time, and every variant gives the same masks. The 64-byte
// comparisons of the vector types are not built: with this compiler they go
// through vector registers and back, and were measured no faster than
// 32-byte ones.
//
// The masks of a chunk depend on its own 64 characters, the one before it
// (for word starts, joints and line starts) and the one after it (for joints
// and link options), nothing else: a chunk is classified again whenever one
// of those changes.
#pragma once

#include "chunkMasks.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace pellum {

// One way of classifying: the vector width and the instructions it needs.
struct indexVariant {
    const char* name;    // "portable", "sse2", "avx2", "avx512vbmi"
    unsigned width;      // bytes classified a step
    indexFunction index; // the classification
};

// The variants this processor can run, the fastest last.
std::span<const indexVariant> runnableIndexVariants();

// The fastest of them, chosen once.
indexFunction bestIndexFunction();

// The newlines from position `from` up to, not including, `to`, for the
// line numbers. Two ways, alike in result: one with the processor's
// population count instruction where it has one, and the portable one.
using newlineCounter = std::int64_t (*)(const chunkMasks* masks, std::size_t from, std::size_t to);
std::span<const newlineCounter> runnableNewlineCounters();
newlineCounter bestNewlineCounter();

// The runs of plain words and field names of one chunk as the second pass
// walks them (fieldPass.cpp), start and end in turn: where a run starts (an
// event not after a joint) and where it ends (the first of plainEnds after
// it). In a stretch of plain words the bits alternate start, end, start, ...
struct chunkRuns {
    std::uint64_t edges; // the starts and the ends
    std::uint64_t heads; // the starts that begin a word character of a run
    // The ends at a separator that is no form feed or NUL: the run before
    // them is whole and plain.
    std::uint64_t tails;
};

// The runs of the chunk `chunk` points to among `masks`, from its masks and
// those of the chunk before (the character before chunk 0 counts as a
// separator that is no joint).
inline chunkRuns runsOf(const chunkMasks* masks, const chunkMasks* chunk) {
    const std::uint64_t jointBefore = chunk > masks ? chunk[-1].joints >> (chunkSize - 1) : 0;
    const std::uint64_t plainEndBefore = chunk > masks ? chunk[-1].plainEnds >> (chunkSize - 1) : 1;
    const std::uint64_t starts = chunk->events & ~((chunk->joints << 1) | jointBefore);
    const std::uint64_t ends = chunk->plainEnds & ((~chunk->plainEnds << 1) | (plainEndBefore ^ 1));
    // Form feeds and NULs are the events that are separators.
    const std::uint64_t endMarks = chunk->events & chunk->separators;
    return {starts | ends, starts & ~chunk->plainEnds, ends & chunk->separators & ~endMarks};
}

// Searches over masks that cover a text chunk by chunk; `kind` picks the
// mask, as in &chunkMasks::separators.
using maskKind = std::uint64_t chunkMasks::*;

// Whether the bit of `position` is set.
inline bool maskBitAt(const chunkMasks* masks, maskKind kind, std::size_t position) {
    return ((masks[position / chunkSize].*kind >> (position % chunkSize)) & 1) != 0;
}

// The bits of the 64 positions from `from` on, bit 0 for `from`. The mask
// word after that of `from` must exist; only bits of indexed chunks mean
// anything.
inline std::uint64_t maskWindow(const chunkMasks* masks, maskKind kind, std::size_t from) {
    const std::size_t chunk = from / chunkSize;
    const auto offset = static_cast<unsigned>(from % chunkSize);
    return (masks[chunk].*kind >> offset) |
           ((masks[chunk + 1].*kind << 1) << (chunkSize - 1 - offset));
}

// The first set bit at or after `from`; one must be set.
inline std::size_t firstSetFrom(const chunkMasks* masks, maskKind kind, std::size_t from) {
    std::size_t chunk = from / chunkSize;
    std::uint64_t bits = masks[chunk].*kind & (~std::uint64_t{0} << (from % chunkSize));
    while (bits == 0) {
        bits = masks[++chunk].*kind;
    }
    return chunk * chunkSize + static_cast<std::size_t>(__builtin_ctzll(bits));
}

// The same when the bit lies within 64 positions, as it nearly always does:
// the two mask words around `from` are read as one, with no loop. The mask
// word after that of `from` must exist.
inline std::size_t firstSetNear(const chunkMasks* masks, maskKind kind, std::size_t from) {
    const std::uint64_t bits = maskWindow(masks, kind, from);
    if (bits != 0) {
        return from + static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    return firstSetFrom(masks, kind, from + chunkSize);
}

// The bit of `position` as 0 or 1, for arithmetic without branches.
inline unsigned maskBit(const chunkMasks* masks, maskKind kind, std::size_t position) {
    return static_cast<unsigned>(masks[position / chunkSize].*kind >> (position % chunkSize)) & 1;
}

// The number of set bits. Without a population count instruction in the
// baseline instruction set the builtin is a library call; this is as short
// and is inlined.
inline int countBits(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// Calls visit(chunk, bits) for the bits from `from` up to, not including,
// `to`, chunk by chunk.
template <typename visitor>
void forBitsBetween(std::size_t from, std::size_t to, const visitor& visit) {
    while (from < to) {
        const std::size_t chunk = from / chunkSize;
        const std::size_t chunkEnd = (chunk + 1) * chunkSize;
        std::uint64_t bits = ~std::uint64_t{0} << (from % chunkSize);
        if (to < chunkEnd) {
            bits &= (std::uint64_t{1} << (to % chunkSize)) - 1;
        }
        visit(chunk, bits);
        from = chunkEnd;
    }
}

// The last set bit from `from` up to, not including, `to`, or `to` when
// there is none.
inline std::size_t lastSetBefore(const chunkMasks* masks, maskKind kind, std::size_t from,
                                 std::size_t to) {
    std::size_t last = to;
    forBitsBetween(from, to, [&](std::size_t chunk, std::uint64_t bits) {
        bits &= masks[chunk].*kind;
        if (bits != 0) {
            last = chunk * chunkSize + 63 - static_cast<std::size_t>(__builtin_clzll(bits));
        }
    });
    return last;
}

} // namespace pellum
