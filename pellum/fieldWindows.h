// The second pass a window of 64 characters at a time (fieldSteps.h),
// written once over the way of gathering bytes.
//
// A window starts at a separator, or at a word after one, and takes every
// word that ends inside it: the word characters are kept, a separator run
// between two words of a field becomes one blank (none after a field name,
// none before a word with a link option), the dots of a link option become
// blanks, and a field name closes the field line before it and opens its
// own. Which characters stay is one mask word, so a window's text is
// gathered in one step, and only field names break it into pieces. The
// next window starts where the last word taken ends. A window stops early
// before a word that needs a closer look: one with a ':', a '$' or a dot
// before 'P' or 'N' that is not its only link option, a form feed or a NUL
// (the end marker too), and in a record's first field the next field name.
//
// Only the files that build it for one instruction set include this
// (fieldWindows.cpp, fieldWindowsAvx512.cpp); its contents lie in an unnamed
// namespace and it includes nothing that defines inline functions, for the
// reason chunkClassifier.h gives.
#pragma once

#include "fieldSteps.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pellum {
namespace {

// The lowest `count` bits, for `count` from 0 to 63.
inline std::uint64_t bitsBelow(unsigned count) {
    return (std::uint64_t{1} << count) - 1;
}

// The bits below the lowest set one, all of them when none is set.
inline std::uint64_t bitsBeforeFirst(std::uint64_t bits) {
    return (bits & -bits) - 1;
}

inline unsigned highestBit(std::uint64_t bits) {
    return 63 - static_cast<unsigned>(__builtin_clzll(bits));
}

// The 64 bits of mask `kind` from `from` on; the mask word after that of
// `from` exists.
inline std::uint64_t windowOf(const chunkMasks* masks, std::uint64_t chunkMasks::*kind,
                              std::size_t from) {
    const std::size_t chunk = from / chunkSize;
    const auto offset = static_cast<unsigned>(from % chunkSize);
    return (masks[chunk].*kind >> offset) |
           ((masks[chunk + 1].*kind << 1) << (chunkSize - 1 - offset));
}

constexpr std::uint64_t textBytesOf(const char* text, unsigned size) {
    std::uint64_t bytes = 0;
    for (unsigned at = size; at-- > 0;) {
        bytes = (bytes << 8) | static_cast<unsigned char>(text[at]);
    }
    return bytes;
}

// Whether one of the four link options starts at `dot`, and if so the
// offset of its second dot from the first (3 or 4), else 0. The text has
// eight readable characters from `dot`.
inline unsigned linkOptionAt(const char* dot) {
    std::uint64_t option = 0;
    __builtin_memcpy(&option, dot, sizeof option);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    option = __builtin_bswap64(option);
#endif
    const unsigned afterPp = (option & 0xffffffffu) == textBytesOf(".PP.", 4) ? 1 : 0;
    const unsigned afterNpp = (option & 0xffffffffffu) == textBytesOf(".NPP.", 5) ? 1 : 0;
    const std::uint64_t tail = option >> (32 + 8 * afterNpp);
    const unsigned tailFound = ((tail & 0xffffu) == textBytesOf("MS", 2) ? 1 : 0) |
                               ((tail & 0xffffffu) == textBytesOf("NMS", 3) ? 1 : 0);
    return ((afterPp | afterNpp) & tailFound) * (3 + afterNpp);
}

// Gathering with plain code: the reference for the others.
struct portableBytes {
    struct window {
        char bytes[chunkSize];
    };
    static window load(const char* text) {
        window w;
        __builtin_memcpy(w.bytes, text, chunkSize);
        return w;
    }
    static window blank(window w, std::uint64_t where) {
        for (; where != 0; where &= where - 1) {
            w.bytes[__builtin_ctzll(where)] = ' ';
        }
        return w;
    }
    static char* gather(char* out, const window& w, std::uint64_t keep) {
        for (; keep != 0; keep &= keep - 1) {
            *out++ = w.bytes[__builtin_ctzll(keep)];
        }
        return out;
    }
    // The link options that start at `specials` (the ':', '$' and dots
    // before 'P' or 'N' of whole words of the window `w`, whose first
    // character is `text`) into `options`, their dots into `dots`; returns
    // the first of `specials` that is neither an option's start nor its
    // second dot.
    static std::uint64_t findLinkOptions(const window& /*w*/, const char* text,
                                         std::uint64_t specials, std::uint64_t& options,
                                         std::uint64_t& dots) {
        while (specials != 0) {
            const auto dot = static_cast<unsigned>(__builtin_ctzll(specials));
            const unsigned secondDot = linkOptionAt(text + dot);
            if (secondDot == 0) {
                return specials & -specials;
            }
            // The option's characters are word characters: its word, whole
            // in the window, holds both dots.
            options |= std::uint64_t{1} << dot;
            dots |= (std::uint64_t{1} << dot) | (std::uint64_t{1} << (dot + secondDot));
            specials &= ~((std::uint64_t{2} << (dot + secondDot)) - 1);
        }
        return 0;
    }
    // The bits of `bits` at the set bits of `mask`, packed at the bottom, and
    // the other way.
    static std::uint64_t extract(std::uint64_t bits, std::uint64_t mask) {
        std::uint64_t packed = 0;
        for (std::uint64_t bit = 1; mask != 0; mask &= mask - 1, bit <<= 1) {
            packed |= (bits & mask & -mask) != 0 ? bit : 0;
        }
        return packed;
    }
    static std::uint64_t deposit(std::uint64_t packed, std::uint64_t mask) {
        std::uint64_t bits = 0;
        for (; mask != 0; mask &= mask - 1, packed >>= 1) {
            bits |= (packed & 1) != 0 ? mask & -mask : 0;
        }
        return bits;
    }
};

#if defined(__AVX512VBMI2__) && defined(__AVX512BW__) && defined(__BMI2__)
// The 512-bit byte compress: a window's kept characters in one instruction.
struct avx512Bytes {
    using window = __m512i;
    // A mask register's bits moved `count` places down.
    template <unsigned count> static __mmask64 down(__mmask64 bits) {
        return _kshiftri_mask64(bits, count);
    }
    static window load(const char* text) { return _mm512_loadu_si512(text); }
    static window blank(window w, std::uint64_t where) {
        return _mm512_mask_blend_epi8(where, w, _mm512_set1_epi8(' '));
    }
    static char* gather(char* out, window w, std::uint64_t keep) {
        // The register form: the one that stores is slow on some processors.
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, w));
        return out + __builtin_popcountll(keep);
    }
    // Every character compared with the options at once: no branch on how
    // many the window holds. An option of a whole word lies wholly inside
    // the window, so the window's own characters are compared once with each
    // of the five that options are made of, and the places after each are
    // those masks shifted down.
    static std::uint64_t findLinkOptions(window w, const char* /*text*/, std::uint64_t specials,
                                         std::uint64_t& options, std::uint64_t& dots) {
        // In the mask registers, where the comparisons leave their bits.
        const auto is = [w](char c) { return _mm512_cmpeq_epi8_mask(w, _mm512_set1_epi8(c)); };
        const __mmask64 dot = is('.');
        const __mmask64 p = is('P');
        const __mmask64 n = is('N');
        const __mmask64 m = is('M');
        const __mmask64 s = is('S');
        // Where "PP" starts, and where "MS" or "NMS" does.
        const __mmask64 pp = _kand_mask64(p, down<1>(p));
        const __mmask64 tail = _kor_mask64(_kand_mask64(m, down<1>(s)),
                                           _kand_mask64(_kand_mask64(n, down<1>(m)), down<2>(s)));
        // ".PP." then the tail; ".NPP." then the tail.
        const std::uint64_t afterPp = _cvtmask64_u64(_kand_mask64(
            _kand_mask64(dot, down<1>(pp)), _kand_mask64(down<3>(dot), down<4>(tail))));
        const std::uint64_t afterNpp =
            _cvtmask64_u64(_kand_mask64(_kand_mask64(_kand_mask64(dot, down<1>(n)), down<2>(pp)),
                                        _kand_mask64(down<4>(dot), down<5>(tail))));
        options = specials & (afterPp | afterNpp);
        const std::uint64_t secondDots = ((options & afterPp) << 3) | ((options & afterNpp) << 4);
        dots = options | secondDots;
        const std::uint64_t other = specials & ~dots;
        return other & -other;
    }
    static std::uint64_t extract(std::uint64_t bits, std::uint64_t mask) {
        return _pext_u64(bits, mask);
    }
    static std::uint64_t deposit(std::uint64_t packed, std::uint64_t mask) {
        return _pdep_u64(packed, mask);
    }
};
#endif

template <typename bytes, bool laterField>
std::size_t takeFieldWindows(const char* text, const chunkMasks* masks, std::size_t at,
                             std::size_t limit, fieldCursor& cursor) {
    char* out = cursor.out;
    const char* lineStart = cursor.lineStart;
    unsigned laterWord = cursor.laterWord;
    std::size_t position = at;
    if (((masks[at / chunkSize].separators >> (at % chunkSize)) & 1) == 0) {
        return at;
    }
    // The first character of a window is a separator, or a word character
    // after one: either way it ends no word, and a word character there
    // starts one.
    while (position < limit) {
        const char* windowText = text + position;
        const std::uint64_t separators = windowOf(masks, &chunkMasks::separators, position);
        const std::uint64_t words = ~separators;
        const std::uint64_t starts = words & ~(words << 1);
        const std::uint64_t ends = separators & (words << 1);
        // A word ends before where the window must stop.
        std::uint64_t stops = windowOf(masks, &chunkMasks::events, position) & separators;
        std::uint64_t wordEnds = ends & bitsBeforeFirst(stops);
        if (wordEnds == 0) {
            break;
        }
        unsigned lastEnd = highestBit(wordEnds);
        std::uint64_t wordCharacters = words & bitsBelow(lastEnd);
        // Every ':', '$' and dot before 'P' or 'N' must be the start of a
        // link option, or the second dot of one.
        std::uint64_t options = 0;
        std::uint64_t dots = 0;
        const auto characters = bytes::load(windowText);
        stops |= bytes::findLinkOptions(
            characters, windowText,
            windowOf(masks, &chunkMasks::plainEnds, position) & wordCharacters, options, dots);
        // Only the first option of a word counts: a word with two needs the
        // closer look. Adding an option's bit to its word carries to the
        // word's end; with a second one in the word, a bit is left there.
        stops |= options & (wordCharacters + options);
        // Field names end where the first pass marks it; the starts go with
        // the ends of the same words.
        std::uint64_t fieldNameEnds =
            windowOf(masks, &chunkMasks::fieldNameEnds, position) & wordEnds;
        // Of the words, which are field names: bit i for the i-th word.
        std::uint64_t fieldNames = bytes::extract(fieldNameEnds, wordEnds);
        std::uint64_t fieldNameStarts = bytes::deposit(fieldNames, starts & bitsBelow(lastEnd));
        // In a record's first field, the second field's name is the last
        // word taken.
        std::uint64_t before = bitsBeforeFirst(stops);
        if constexpr (!laterField) {
            const std::uint64_t firstNameEnd = fieldNameEnds & -fieldNameEnds;
            before &= (firstNameEnd << 1) - 1;
            stops |= firstNameEnd;
        }
        if ((wordEnds & ~before) != 0) {
            wordEnds &= before;
            if (wordEnds == 0) {
                break;
            }
            lastEnd = highestBit(wordEnds);
            wordCharacters &= bitsBelow(lastEnd);
            options &= wordCharacters;
            dots &= wordCharacters;
            fieldNameStarts &= wordCharacters;
            fieldNameEnds &= wordEnds;
            fieldNames = bytes::extract(fieldNameEnds, wordEnds);
        }
        const std::uint64_t wordStarts = starts & wordCharacters;
        const std::uint64_t linkWords =
            bytes::extract((wordCharacters + options) & wordEnds, wordEnds);
        // A blank before each word that is neither a field name nor holds
        // a link option, where the field text before it is not empty; it
        // goes on the separator before the word, or in front of the window.
        // Every word taken starts in the window: there are as many starts as
        // ends, and the deposit reads no bit for a word beyond them.
        const std::uint64_t blankWords =
            ~fieldNames & ~linkWords & ((~fieldNames << 1) | laterWord);
        const std::uint64_t blankStarts = bytes::deposit(blankWords, wordStarts);
        const std::uint64_t fieldNameCharacters = fieldNameEnds - fieldNameStarts;
        std::uint64_t keep = (wordCharacters & ~fieldNameCharacters) | (blankStarts >> 1);
        const auto window = bytes::blank(characters, separators | dots);
        *out = ' ';
        out += blankStarts & 1;
        for (std::uint64_t names = fieldNameStarts, nameEnds = fieldNameEnds; names != 0;
             names &= names - 1, nameEnds &= nameEnds - 1) {
            const auto start = static_cast<unsigned>(__builtin_ctzll(names));
            const auto end = static_cast<unsigned>(__builtin_ctzll(nameEnds));
            out = bytes::gather(out, window, keep & bitsBelow(start));
            keep &= ~bitsBelow(end);
            __builtin_memcpy(out, "\")\n\t\tfield(\0\0\0\0", 16);
            out += 11;
            lineStart = out - 8;
            __builtin_memcpy(out, windowText + start, chunkSize);
            out += end - start;
            out[0] = ',';
            out[1] = '"';
            out += 2;
        }
        out = bytes::gather(out, window, keep);
        laterWord = static_cast<unsigned>((fieldNameEnds >> lastEnd) & 1) ^ 1;
        position += lastEnd;
        if (stops != 0) {
            break;
        }
    }
    cursor = {out, lineStart, laterWord};
    return position;
}

} // namespace
} // namespace pellum
