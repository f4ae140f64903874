// The tokens of the ASCII definition language and of database files.
//
//   ( ) { } ,   punctuation, one byte each.
//   word        a run of ASCII letters, digits and the bytes _ - + : . [ ] < > ;
//               (GUI_INPUTS, tank1:level.VAL, -10, 1e-3).
//   string      a double quote, the bytes of the string, a double quote. Inside,
//               a backslash takes the next byte as it is, so \" is a quote that
//               does not end the string and \\ is one backslash. Any other byte
//               may stand in a string, but not a line feed: a string never
//               crosses a line break.
//   comment     # outside a string, to the end of the line.
//   blanks      space, tab, carriage return and line feed separate tokens.
//
// Any other byte outside a string begins no token and is an error, as is a
// string that is not closed on its own line or before the end of the text.
// After an error the lexer gives the same error again: the reader stops at
// the first one.
//
// The lexer does not copy or allocate: a token's text is a view into the
// text it was given. next() is defined below, inline, as the reader calls it
// for every token.
#pragma once

#include "dbAsciiReader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ascii {

// What a token is.
enum class tokenKind : uint8_t {
    leftParen,  // (
    rightParen, // )
    leftBrace,  // {
    rightBrace, // }
    comma,      // ,
    word,       // a bare word
    string,     // a quoted string
    end,        // the end of the text
    error,      // bytes that are no token; see lexError
};

// Why bytes are no token.
enum class lexError : uint8_t {
    none,
    strayByte,         // a byte that begins no token
    stringCrossesLine, // a line feed before the closing quote
    stringNotClosed,   // the end of the text before the closing quote
};

// One token.
struct token {
    tokenKind kind = tokenKind::end;
    // A word or punctuation: its bytes. A string: the bytes between its
    // quotes, escapes as written. An error: the offending byte or, for a
    // string, the string as far as it goes. The end: empty.
    std::string_view text;
    asciiPosition position; // of its first byte
    bool escaped = false;   // a string that holds a backslash
    lexError error = lexError::none;
};

// Cuts a text into tokens, from its start to its end.
class lexer {
  public:
    // text must outlive the lexer and the tokens; it is shorter than 2 GiB.
    explicit lexer(std::string_view text);

    // The next token; after the end or an error, that token again.
    token next();

    // When the next token is the punctuation byte given, takes it and says
    // true; otherwise takes nothing (next() then gives that token). The
    // reader's way of expecting a parenthesis or comma without making a token.
    bool take(char punctuation);

  private:
    token errorAt(const char* start, std::size_t length, lexError error);
    token endToken();
    token stringAt(const char* start);
    void skipBlanks(); // over blanks, line feeds and comments, counting lines

    const char* cursor_;
    const char* end_;
    const char* lineStart_; // the first byte of the line the cursor is on
    uint32_t line_ = 1;
    bool stopped_ = false; // the end or an error was given
    token last_;           // that token, given again
};

// ---- Inline: the byte classes and next() ------------------------------------

namespace detail {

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

inline constexpr std::array<uint8_t, 256> byteClasses = makeByteClasses();

inline uint8_t classOf(char c) {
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

inline constexpr std::array<bool, 256> stringStops = makeStringStops();

inline tokenKind punctuationKind(char c) {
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

} // namespace detail

inline void lexer::skipBlanks() {
    const char* at = cursor_;
    while (at != end_) {
        const uint8_t kind = detail::classOf(*at);
        if (kind == detail::blank) {
            ++at;
        } else if (kind == detail::newline) {
            ++at;
            ++line_;
            lineStart_ = at;
        } else if (kind == detail::hash) {
            const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end_ - at));
            at = lineEnd == nullptr ? end_ : static_cast<const char*>(lineEnd);
        } else {
            break;
        }
    }
    cursor_ = at;
}

inline bool lexer::take(char punctuation) {
    if (stopped_) {
        return false;
    }
    skipBlanks();
    if (cursor_ != end_ && *cursor_ == punctuation) {
        ++cursor_;
        return true;
    }
    return false;
}

inline token lexer::next() {
    if (stopped_) {
        return last_;
    }
    skipBlanks();
    const char* at = cursor_;
    if (at == end_) {
        return endToken();
    }
    const asciiPosition position{line_, static_cast<uint32_t>(at - lineStart_ + 1)};
    const char* start = at;
    switch (detail::classOf(*at)) {
    case detail::wordByte:
        do {
            ++at;
        } while (at != end_ && detail::classOf(*at) == detail::wordByte);
        cursor_ = at;
        return token{tokenKind::word, std::string_view(start, at - start), position, false,
                     lexError::none};
    case detail::punctuation:
        cursor_ = at + 1;
        return token{detail::punctuationKind(*at), std::string_view(start, 1), position, false,
                     lexError::none};
    case detail::quote:
        return stringAt(start);
    default:
        return errorAt(start, 1, lexError::strayByte);
    }
}

} // namespace ascii
