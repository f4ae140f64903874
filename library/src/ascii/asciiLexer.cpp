// Tokens of the ASCII definition language: the cold paths of the lexer (the
// end, strings, errors); the inner loop is inline in the header.
#include "ascii/asciiLexer.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// True when one of the eight bytes of word is a quote, a backslash or a line
// feed: the bytes that end a string's plain run, tested eight at a time.
bool holdsStringStop(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101U;
    constexpr uint64_t highs = 0x8080808080808080U;
    const auto zeroByte = [](uint64_t x) { return (x - ones) & ~x & highs; };
    return (zeroByte(word ^ (ones * '"')) | zeroByte(word ^ (ones * '\\')) |
            zeroByte(word ^ (ones * '\n'))) != 0;
}

// Past the blocks of a string's plain run that hold none of the bytes that
// end it, sixteen at a time where every processor of the kind has the
// instructions for it, then eight at a time; stops at a block that holds
// one, or where fewer than eight bytes are left.
const char* pastPlainBlocks(const char* at, const char* end) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
            _mm_cmpeq_epi8(block, lineFeed));
        const int found = _mm_movemask_epi8(stops);
        if (found != 0) {
            return at + __builtin_ctz(static_cast<unsigned>(found));
        }
        at += 16;
    }
#endif
    uint64_t eight = 0;
    while (end - at >= 8 && (std::memcpy(&eight, at, 8), !holdsStringStop(eight))) {
        at += 8;
    }
    return at;
}

} // namespace

namespace ascii {

lexer::lexer(std::string_view text)
    : cursor_(text.data()), end_(text.data() + text.size()), lineStart_(text.data()) {}

token lexer::errorAt(const char* start, std::size_t length, lexError error) {
    stopped_ = true;
    last_ = token{tokenKind::error,
                  std::string_view(start, length),
                  {line_, static_cast<uint32_t>(start - lineStart_ + 1)},
                  false,
                  error};
    return last_;
}

token lexer::endToken() {
    stopped_ = true;
    last_ = token{tokenKind::end,
                  {},
                  {line_, static_cast<uint32_t>(cursor_ - lineStart_ + 1)},
                  false,
                  lexError::none};
    return last_;
}

token lexer::stringAt(const char* start) {
    const asciiPosition position{line_, static_cast<uint32_t>(start - lineStart_ + 1)};
    const char* at = start;
    ++at;
    bool escaped = false;
    for (;;) {
        at = pastPlainBlocks(at, end_);
        while (at != end_ && !detail::stringStops[static_cast<unsigned char>(*at)]) {
            ++at;
        }
        if (at == end_) {
            return errorAt(start, at - start, lexError::stringNotClosed);
        }
        if (*at == '"') {
            break;
        }
        if (*at == '\n') {
            return errorAt(start, at - start, lexError::stringCrossesLine);
        }
        // A backslash: the byte after it is taken as it is, but a line
        // feed still ends the line.
        escaped = true;
        ++at;
        if (at == end_) {
            return errorAt(start, at - start, lexError::stringNotClosed);
        }
        if (*at == '\n') {
            return errorAt(start, at - start, lexError::stringCrossesLine);
        }
        ++at;
    }
    cursor_ = at + 1;
    return token{tokenKind::string, std::string_view(start + 1, at - start - 1), position, escaped,
                 lexError::none};
}

} // namespace ascii
