// Tokens of calculation expressions. Internal to the compiler in postfix.cpp.
#pragma once

#include <cstdint>
#include <string_view>

namespace postfixText {

enum class tokenKind : uint8_t {
    end,
    number,
    name, // variable, constant or function; word operators get their own kinds
    leftParen,
    rightParen,
    comma,
    question,
    colon,
    plus,
    minus,
    star,
    slash,
    percent,
    power,
    less,
    lessEqual,
    greater,
    greaterEqual,
    equal,
    notEqual,
    logicalAnd,
    logicalOr,
    bang,
    tilde,
    bitAnd,
    bitOr,
    bitXor,
    shiftLeft,
    shiftRight,
};

struct token {
    tokenKind kind = tokenKind::end;
    std::string_view text; // the characters of a name
    double value = 0;      // the value of a number
};

// ASCII upper case; the <cctype> routines are undefined for negative chars.
char upper(char c);

// Compares a word with an upper-case keyword, ignoring the word's case.
bool wordIs(std::string_view word, std::string_view keyword);

// Splits a NUL-terminated text into tokens, one look-ahead token at a time.
class lexer {
  public:
    explicit lexer(const char* text) : cursor_(text) {}

    // True when nothing but blanks is left.
    bool atEnd();
    // Reads the next token into current(); returns POSTFIX_OK or the error
    // number of a lexical fault.
    int32_t advance();
    const token& current() const { return current_; }

  private:
    void skipBlanks();
    bool follows(char c);
    int32_t lexNumber();
    int32_t lexWord();

    const char* cursor_; // next character of the text
    token current_;      // the token just read
};

} // namespace postfixText
