// The masks of the report converter's first pass (structuralIndex.h), on
// their own: the files built for wider instruction sets include this and
// nothing that defines inline functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellum {

// Characters a mask word covers.
inline constexpr std::size_t chunkSize = 64;

// The structural positions of one chunk of text: bit i of each word stands
// for character i of the chunk.
struct alignas(64) chunkMasks {
    std::uint64_t separators;   // characters outside words, all of which vanish
    std::uint64_t newlines;     // newlines, counted for the line numbers
    std::uint64_t lineStarts;   // characters just after a newline
    std::uint64_t notFieldName; // characters that cannot be part of a field name
    // Where a token may start: the first character of each run of word
    // characters, form feeds and NULs.
    std::uint64_t events;
    // The separator just after a FIELD_NAME: a run of capitals, digits and
    // '_' that starts a line and ends before a separator.
    std::uint64_t fieldNameEnds;
    // Single blanks between two word characters but after a FIELD_NAME:
    // they join the words of a run of plain words.
    std::uint64_t joints;
    // Where a run of plain words (words joined by single blanks that can be
    // neither a keyword nor hold a link option) ends: every separator but a
    // joint, and the word characters ':' and '$' (every keyword holds one)
    // and '.' before 'P' or 'N' (where a link option can start).
    std::uint64_t plainEnds;
};
static_assert(sizeof(chunkMasks) == 64, "a chunk's masks fill one cache line");

// Classifies chunks `first` to `last` - 1 of `text` into `masks` (indexed
// by chunk). Reads the character before chunk `first` and the masks of the
// chunk before it when `first` > 0, and the character after chunk
// `last` - 1; the character before chunk 0 counts as a separator that is no
// newline. Returns whether one of those chunks holds no separator: only
// there can a run of word characters be longer than a chunk.
using indexFunction = bool (*)(const char* text, std::size_t first, std::size_t last,
                               chunkMasks* masks);

} // namespace pellum
