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
// text it was given.
#pragma once

#include "dbAsciiReader.h"

#include <cstdint>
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
    // text must outlive the lexer and the tokens; it is at most 4 GiB less one byte.
    explicit lexer(std::string_view text);

    // The next token; after the end or an error, that token again.
    token next();

  private:
    token errorAt(const char* start, std::size_t length, lexError error);

    const char* cursor_;
    const char* end_;
    const char* lineStart_; // the first byte of the line the cursor is on
    uint32_t line_ = 1;
    bool stopped_ = false; // the end or an error was given
    token last_;           // that token, given again
};

} // namespace ascii
