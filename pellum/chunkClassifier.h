// The classification of text into structural masks (structuralIndex.h):
// each chunk's characters sorted into a few kinds, written once over the
// vector width with the compiler's vector types or looked up in a table
// with the 512-bit byte permutes, and the masks made from those kinds,
// written once for all of them.
//
// Only the files that compile it for one instruction set each include this
// (structuralIndex.cpp, structuralIndexAvx2.cpp and
// structuralIndexAvx512.cpp). Its contents lie in an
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
bool indexChunksAvx2(const char* text, std::size_t first, std::size_t last, chunkMasks* masks);
bool indexChunksAvx512(const char* text, std::size_t first, std::size_t last, chunkMasks* masks);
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

// The characters of one chunk by kind, bit i for character i: what the
// masks are made of.
struct chunkKinds {
    std::uint64_t separators = 0;
    std::uint64_t newlines = 0;
    std::uint64_t fieldNameCharacters = 0;
    std::uint64_t endMarks = 0; // form feeds and NULs
    std::uint64_t blanks = 0;
    // ':', '$', and '.' before 'P' or 'N' (the character after the chunk
    // counting for its last).
    std::uint64_t specials = 0;
};

// The kinds with vectors of `width` bytes, chunkSize / width steps a chunk.
template <unsigned width, bool portable> struct laneKinds {
    static chunkKinds of(const char* at) {
        static_assert(chunkSize % width == 0);
        using lanes = typename byteLanes<width>::type;
        chunkKinds kinds;
        for (unsigned part = 0; part < chunkSize / width; ++part) {
            lanes c;
            lanes next; // each lane's next character
            __builtin_memcpy(&c, at + std::size_t{part} * width, width);
            __builtin_memcpy(&next, at + std::size_t{part} * width + 1, width);
            const unsigned shift = part * width;
            // Lanes compare unsigned: bytes from 128 on lie above every bound.
            kinds.separators |= laneBits<width, portable>((c <= ' ') | (c == '"') | (c == '\\') |
                                                          (c == '`') | (c == 127))
                                << shift;
            kinds.newlines |= laneBits<width, portable>(c == '\n') << shift;
            kinds.fieldNameCharacters |=
                laneBits<width, portable>((c - '0' <= 9) | (c - 'A' <= 25) | (c == '_')) << shift;
            kinds.endMarks |= laneBits<width, portable>((c == '\f') | (c == 0)) << shift;
            kinds.blanks |= laneBits<width, portable>(c == ' ') << shift;
            kinds.specials |=
                laneBits<width, portable>((c == ':') | (c == '$') |
                                          ((c == '.') & ((next == 'P') | (next == 'N'))))
                << shift;
        }
        return kinds;
    }
};

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
// A character's kinds as the bits of one byte, for the 128 ASCII codes.
enum characterKind : unsigned char {
    separatorKind = 1,
    newlineKind = 2,
    fieldNameKind = 4,
    endMarkKind = 8,
    blankKind = 16,
    colonOrDollarKind = 32,
    dotKind = 64,
    pOrNKind = 128,
};
struct characterKindTable {
    unsigned char kinds[128];
    constexpr characterKindTable() : kinds() {
        for (unsigned code = 0; code < 128; ++code) {
            const auto c = static_cast<char>(code);
            unsigned kind = isWordCharacter(static_cast<unsigned char>(code)) ? 0 : separatorKind;
            kind |= c == '\n' ? newlineKind : 0;
            kind |= isFieldNameCharacter(c) ? fieldNameKind : 0;
            kind |= c == '\f' || c == 0 ? endMarkKind : 0;
            kind |= c == ' ' ? blankKind : 0;
            kind |= c == ':' || c == '$' ? colonOrDollarKind : 0;
            kind |= c == '.' ? dotKind : 0;
            kind |= c == 'P' || c == 'N' ? pOrNKind : 0;
            kinds[code] = static_cast<unsigned char>(kind);
        }
    }
};
inline constexpr characterKindTable characterKinds{};

// The kinds of all 64 characters at once: each character's kinds looked up
// as one byte in that table (bytes from 128 on are word characters of no
// other kind), and each kind's mask word taken from those bytes with one
// test.
struct tableKinds {
    static chunkKinds of(const char* at) {
        const __m512i c = _mm512_loadu_si512(at);
        const __m512i low = _mm512_loadu_si512(characterKinds.kinds);
        const __m512i high = _mm512_loadu_si512(characterKinds.kinds + 64);
        // Bytes from 128 on, whose top bit is set, get no kind.
        const __m512i kinds = _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(c), low, c, high);
        const auto has = [kinds](unsigned char kind) -> std::uint64_t {
            return _mm512_test_epi8_mask(kinds, _mm512_set1_epi8(static_cast<char>(kind)));
        };
        const auto after = static_cast<unsigned char>(at[chunkSize]);
        const std::uint64_t pOrNAfter = after == 'P' || after == 'N' ? 1 : 0;
        chunkKinds result;
        result.separators = has(separatorKind);
        result.newlines = has(newlineKind);
        result.fieldNameCharacters = has(fieldNameKind);
        result.endMarks = has(endMarkKind);
        result.blanks = has(blankKind);
        result.specials = has(colonOrDollarKind) |
                          (has(dotKind) & ((has(pOrNKind) >> 1) | (pOrNAfter << (chunkSize - 1))));
        return result;
    }
};
#endif

template <typename kindsOf>
bool classifyChunksWith(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    // The carry of the sum that finds the ends of field names: set while a
    // FIELD_NAME runs on from one chunk into the next.
    std::uint64_t nameCarry = first < last ? fieldNameGoesOn(text, first) : 0;
    // Whether the character before the chunk is a word character, and
    // whether it is a newline; after the first chunk they come from the
    // masks of the one before. The character before chunk 0 is neither.
    const auto firstBefore =
        static_cast<unsigned char>(first > 0 ? text[first * chunkSize - 1] : ' ');
    std::uint64_t wordBefore = isWordCharacter(firstBefore) ? 1 : 0;
    std::uint64_t newlineBefore = firstBefore == '\n' ? 1 : 0;
    bool wordChunk = false; // a chunk without a separator
    for (std::size_t chunk = first; chunk < last; ++chunk) {
        const char* at = text + chunk * chunkSize;
        const chunkKinds kinds = kindsOf::of(at);
        const std::uint64_t separators = kinds.separators;
        const std::uint64_t newlines = kinds.newlines;
        const std::uint64_t fieldNameCharacters = kinds.fieldNameCharacters;
        wordChunk |= separators == 0;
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
        const std::uint64_t joints = kinds.blanks & afterWords & beforeWords & ~fieldNameEnds;
        chunkMasks& out = masks[chunk];
        out.separators = separators;
        out.newlines = newlines;
        out.lineStarts = lineStarts;
        out.notFieldName = ~fieldNameCharacters;
        out.fieldNameEnds = fieldNameEnds;
        out.joints = joints;
        const std::uint64_t events = (words & ~afterWords) | kinds.endMarks;
        const std::uint64_t plainEnds = (separators & ~joints) | kinds.specials;
        wordBefore = words >> (chunkSize - 1);
        newlineBefore = newlines >> (chunkSize - 1);
        out.events = events;
        out.plainEnds = plainEnds;
    }
    return wordChunk;
}

template <unsigned width, bool portable>
bool classifyChunks(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    return classifyChunksWith<laneKinds<width, portable>>(text, first, last, masks);
}

} // namespace
} // namespace pellum
