// The classification of text into structural masks (structuralIndex.h),
// written once over the vector width with the compiler's vector types.
//
// Only the files that compile it for one instruction set each include this
// (structuralIndex.cpp and structuralIndexAvx2.cpp). Its contents lie in an
// unnamed namespace so that every one of them keeps a copy of its own,
// compiled for its own instructions: a copy shared between them could be
// the one built for a wider instruction set than the processor has. For the
// same reason it includes nothing that defines inline functions.
#pragma once

#include "chunkMasks.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pellum {

// The classifications built with wider instructions, in files of their own;
// called only where the processor has those instructions.
#if defined(PELLUM_X86_VARIANTS)
void indexChunksAvx2(const char* text, std::size_t first, std::size_t last, chunkMasks* masks);
#endif

namespace {

// A vector of `width` bytes.
template <unsigned width> struct byteLanes;
template <> struct byteLanes<16> { typedef unsigned char type __attribute__((vector_size(16))); };
template <> struct byteLanes<32> { typedef unsigned char type __attribute__((vector_size(32))); };

// Bit i set where lane i of a comparison's result is set. The portable form
// reads the lanes one by one; the others take the instruction that gathers
// the top bit of every lane.
template <unsigned width, bool portable, typename lanes> std::uint64_t laneBits(lanes result) {
    if constexpr (portable) {
        std::uint64_t bits = 0;
        for (unsigned lane = 0; lane < width; ++lane) {
            bits |= static_cast<std::uint64_t>(result[lane] & 1) << lane;
        }
        return bits;
    }
#if defined(__AVX2__)
    else if constexpr (width == 32) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(result)));
    }
#endif
#if defined(__SSE2__)
    else if constexpr (width == 16) {
        return static_cast<std::uint16_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(result)));
    }
#endif
    else {
        static_assert(portable, "no instruction gathers the lanes of this width here");
        return 0;
    }
}

// Printable ASCII but '"', '\' and '`', and every byte from 128 on.
constexpr bool isWordCharacter(unsigned char code) {
    return code > ' ' && code != '"' && code != '\\' && code != '`' && code != 127;
}

// The same as a table, 1 for a word character: the character after a chunk
// is of any kind, and a lookup takes no branch.
struct wordCharacterTable {
    std::uint8_t bits[256];
    constexpr wordCharacterTable() : bits() {
        for (unsigned code = 0; code < 256; ++code) {
            bits[code] = isWordCharacter(static_cast<unsigned char>(code)) ? 1 : 0;
        }
    }
};
inline constexpr wordCharacterTable wordCharacters{};

constexpr bool isFieldNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Whether the characters of field names before chunk `chunk` reach back to a
// line start: then a FIELD_NAME may go on into the chunk. Rarely more than a
// few characters are looked at.
inline std::uint64_t fieldNameGoesOn(const char* text, std::size_t chunk) {
    std::size_t at = chunk * chunkSize;
    if (at == 0 || !isFieldNameCharacter(text[at - 1])) {
        return 0;
    }
    do {
        --at;
    } while (at > 0 && isFieldNameCharacter(text[at - 1]));
    return at > 0 && text[at - 1] == '\n' ? 1 : 0;
}

template <unsigned width, bool portable>
void classifyChunks(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    static_assert(chunkSize % width == 0);
    using lanes = typename byteLanes<width>::type;
    // The carry of the sum that finds the ends of field names: set while a
    // FIELD_NAME runs on from one chunk into the next.
    std::uint64_t nameCarry = first < last ? fieldNameGoesOn(text, first) : 0;
    // Whether the last character of the chunk before is a joint, and
    // whether it ends no run (the character before chunk 0 ends one).
    std::uint64_t jointBefore = first > 0 ? masks[first - 1].joints >> (chunkSize - 1) : 0;
    std::uint64_t plainEndBefore = first > 0 ? masks[first - 1].plainEnds >> (chunkSize - 1) : 1;
    // Whether the character before the chunk is a word character, and
    // whether it is a newline; after the first chunk they come from the
    // masks of the one before. The character before chunk 0 is neither.
    const auto firstBefore =
        static_cast<unsigned char>(first > 0 ? text[first * chunkSize - 1] : ' ');
    std::uint64_t wordBefore = isWordCharacter(firstBefore) ? 1 : 0;
    std::uint64_t newlineBefore = firstBefore == '\n' ? 1 : 0;
    for (std::size_t chunk = first; chunk < last; ++chunk) {
        const char* at = text + chunk * chunkSize;
        std::uint64_t separators = 0;
        std::uint64_t newlines = 0;
        std::uint64_t fieldNameCharacters = 0;
        std::uint64_t endMarks = 0;
        std::uint64_t blanks = 0;
        std::uint64_t specials = 0;
        for (unsigned part = 0; part < chunkSize / width; ++part) {
            lanes c;
            lanes next; // each lane's next character
            __builtin_memcpy(&c, at + std::size_t{part} * width, width);
            __builtin_memcpy(&next, at + std::size_t{part} * width + 1, width);
            const unsigned shift = part * width;
            // Lanes compare unsigned: bytes from 128 on lie above every bound.
            separators |= laneBits<width, portable>((c <= ' ') | (c == '"') | (c == '\\') |
                                                    (c == '`') | (c == 127))
                          << shift;
            newlines |= laneBits<width, portable>(c == '\n') << shift;
            fieldNameCharacters |=
                laneBits<width, portable>((c - '0' <= 9) | (c - 'A' <= 25) | (c == '_')) << shift;
            endMarks |= laneBits<width, portable>((c == '\f') | (c == 0)) << shift;
            blanks |= laneBits<width, portable>(c == ' ') << shift;
            specials |= laneBits<width, portable>((c == ':') | (c == '$') |
                                                  ((c == '.') & ((next == 'P') | (next == 'N'))))
                        << shift;
        }
        const std::uint64_t words = ~separators;
        const std::uint64_t wordAfter =
            wordCharacters.bits[static_cast<unsigned char>(at[chunkSize])];
        // Characters whose neighbour before, or after, is a word character.
        const std::uint64_t afterWords = (words << 1) | wordBefore;
        const std::uint64_t beforeWords = (words >> 1) | (wordAfter << (chunkSize - 1));
        const std::uint64_t lineStarts = (newlines << 1) | newlineBefore;
        // Adding the line starts that begin a run of field-name characters
        // to those characters carries through each such run and leaves a
        // bit just after it: where that is a separator, the run is a
        // FIELD_NAME.
        std::uint64_t partial = 0;
        std::uint64_t sum = 0;
        const bool carried =
            __builtin_add_overflow(fieldNameCharacters, lineStarts & fieldNameCharacters, &partial);
        const bool carriedAgain = __builtin_add_overflow(partial, nameCarry, &sum);
        nameCarry = carried || carriedAgain ? 1 : 0;
        const std::uint64_t fieldNameEnds = sum & ~fieldNameCharacters & separators;
        const std::uint64_t joints = blanks & afterWords & beforeWords & ~fieldNameEnds;
        chunkMasks& out = masks[chunk];
        out.separators = separators;
        out.newlines = newlines;
        out.lineStarts = lineStarts;
        out.notFieldName = ~fieldNameCharacters;
        out.fieldNameEnds = fieldNameEnds;
        out.joints = joints;
        const std::uint64_t events = (words & ~afterWords) | endMarks;
        const std::uint64_t plainEnds = (separators & ~joints) | specials;
        const std::uint64_t runStarts = events & ~((joints << 1) | jointBefore);
        const std::uint64_t runEnds = plainEnds & ((~plainEnds << 1) | (plainEndBefore ^ 1));
        jointBefore = joints >> (chunkSize - 1);
        wordBefore = words >> (chunkSize - 1);
        newlineBefore = newlines >> (chunkSize - 1);
        plainEndBefore = plainEnds >> (chunkSize - 1);
        out.events = events;
        out.plainEnds = plainEnds;
        out.runEdges = runStarts | runEnds;
        out.runHeads = runStarts & ~plainEnds;
        out.runTails = runEnds & separators & ~endMarks;
    }
}

} // namespace
} // namespace pellum
