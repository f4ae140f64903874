// Tokens of the ASCII definition language: one pass over the text, one table
// lookup per byte, no copies.
#include "ascii/asciiLexer.h"

#include <array>
#include <cstring>

namespace ascii {

namespace {

// What a byte does outside a string.
enum byteClass : uint8_t {
    stray,   // begins no token
    blank,   // space, tab, carriage return
    newline, // line feed
    wordByte,
    quote,
    hash,
    punctuation,
};

constexpr std::array<uint8_t, 256> makeByteClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[c] = wordByte;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[c] = wordByte;
    }
    for (int c = '0'; c <= '9'; ++c) {
        classes[c] = wordByte;
    }
    for (const char c : std::string_view("_-+:.[]<>;")) {
        classes[static_cast<unsigned char>(c)] = wordByte;
    }
    classes[' '] = blank;
    classes['\t'] = blank;
    classes['\r'] = blank;
    classes['\n'] = newline;
    classes['"'] = quote;
    classes['#'] = hash;
    for (const char c : std::string_view("(){},")) {
        classes[static_cast<unsigned char>(c)] = punctuation;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> byteClasses = makeByteClasses();

uint8_t classOf(char c) {
    return byteClasses[static_cast<unsigned char>(c)];
}

// Inside a string: the bytes that end the plain run.
constexpr std::array<bool, 256> makeStringStops() {
    std::array<bool, 256> stops{};
    stops['"'] = true;
    stops['\\'] = true;
    stops['\n'] = true;
    return stops;
}

constexpr std::array<bool, 256> stringStops = makeStringStops();

tokenKind punctuationKind(char c) {
    switch (c) {
    case '(':
        return tokenKind::leftParen;
    case ')':
        return tokenKind::rightParen;
    case '{':
        return tokenKind::leftBrace;
    case '}':
        return tokenKind::rightBrace;
    default:
        return tokenKind::comma;
    }
}

} // namespace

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

token lexer::next() {
    if (stopped_) {
        return last_;
    }
    const char* at = cursor_;
    for (;;) {
        if (at == end_) {
            cursor_ = at;
            stopped_ = true;
            last_ = token{tokenKind::end,
                          {},
                          {line_, static_cast<uint32_t>(at - lineStart_ + 1)},
                          false,
                          lexError::none};
            return last_;
        }
        const uint8_t kind = classOf(*at);
        if (kind == blank) {
            ++at;
        } else if (kind == newline) {
            ++at;
            ++line_;
            lineStart_ = at;
        } else if (kind == hash) {
            const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end_ - at));
            at = lineEnd == nullptr ? end_ : static_cast<const char*>(lineEnd);
        } else {
            break;
        }
    }
    const asciiPosition position{line_, static_cast<uint32_t>(at - lineStart_ + 1)};
    const char* start = at;
    switch (classOf(*at)) {
    case wordByte:
        do {
            ++at;
        } while (at != end_ && classOf(*at) == wordByte);
        cursor_ = at;
        return token{tokenKind::word, std::string_view(start, at - start), position, false,
                     lexError::none};
    case punctuation:
        cursor_ = at + 1;
        return token{punctuationKind(*at), std::string_view(start, 1), position, false,
                     lexError::none};
    case quote: {
        ++at;
        bool escaped = false;
        for (;;) {
            while (at != end_ && !stringStops[static_cast<unsigned char>(*at)]) {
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
        return token{tokenKind::string, std::string_view(start + 1, at - start - 1), position,
                     escaped, lexError::none};
    }
    default:
        return errorAt(start, 1, lexError::strayByte);
    }
}

} // namespace ascii
