/*
 * Turns expression text into tokens, one per call of advance, which skips blanks, clears the
 * current token and then hands numbers to lexNumber, words to lexWord and punctuation to its own
 * switch. The cursor moves forward and never back, and reading stops at the terminating NUL. A
 * successful return with kind end means the text is used up. After an error the token is also of
 * kind end, so a caller must look at the returned status first. Names are views into the caller's
 * text, which has to outlive them.
 */
#include "postfixLexer.h"

#include "postfix.h"

#include <charconv>
#include <cstddef>

namespace postfixText {

namespace {

// Our own ASCII classes: the <cctype> ones are undefined for negative chars.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isWordChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Gives 0 to 15 for a digit of either case and -1 for other characters, NUL included, which ends
// the loop in lexNumber at the end of the text.
int hexDigit(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    const char u = upper(c);
    return (u >= 'A' && u <= 'F') ? u - 'A' + 10 : -1;
}

} // namespace

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool wordIs(std::string_view word, std::string_view keyword) {
    // Equal lengths keep keyword[i] in range below. Only the word is raised to upper case, so a
    // keyword with a lower-case letter would never match.
    if (word.size() != keyword.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (upper(word[i]) != keyword[i]) {
            return false;
        }
    }
    return true;
}

bool lexer::atEnd() {
    skipBlanks();
    return *cursor_ == '\0';
}

void lexer::skipBlanks() {
    while (isBlank(*cursor_)) {
        ++cursor_;
    }
}

// Consumes the second character of a two-character operator when it follows.
bool lexer::follows(char c) {
    if (*cursor_ == c) {
        ++cursor_;
        return true;
    }
    return false;
}

int32_t lexer::advance() {
    skipBlanks();
    current_ = token{};
    const char c = *cursor_;
    if (c == '\0') {
        return POSTFIX_OK;
    }
    // Looking one character past the dot is within the text, because at worst that character is
    // the NUL. A dot without a digit after it falls through to the switch and is an error.
    if (isDigit(c) || (c == '.' && isDigit(cursor_[1]))) {
        return lexNumber();
    }
    if (isLetter(c)) {
        return lexWord();
    }
    // The first character is consumed here, so that follows() tests the second one in the cases
    // below.
    ++cursor_;
    tokenKind kind;
    switch (c) {
    case '(':
        kind = tokenKind::leftParen;
        break;
    case ')':
        kind = tokenKind::rightParen;
        break;
    case ',':
        kind = tokenKind::comma;
        break;
    case '?':
        kind = tokenKind::question;
        break;
    case ':':
        kind = tokenKind::colon;
        break;
    case '+':
        kind = tokenKind::plus;
        break;
    case '-':
        kind = tokenKind::minus;
        break;
    case '*':
        kind = follows('*') ? tokenKind::power : tokenKind::star;
        break;
    case '/':
        kind = tokenKind::slash;
        break;
    case '%':
        kind = tokenKind::percent;
        break;
    case '^':
        kind = tokenKind::power;
        break;
    case '<':
        // A successful follows() also consumes, so the tests are chained and stop at the first
        // match: "<=" and "<<" take two characters, "<" alone takes one.
        kind = follows('=')   ? tokenKind::lessEqual
               : follows('<') ? tokenKind::shiftLeft
                              : tokenKind::less;
        break;
    case '>':
        kind = follows('=')   ? tokenKind::greaterEqual
               : follows('>') ? tokenKind::shiftRight
                              : tokenKind::greater;
        break;
    case '=':
        // The result is not needed: "=" and "==" give the same token.
        follows('=');
        kind = tokenKind::equal;
        break;
    case '#':
        kind = tokenKind::notEqual;
        break;
    case '!':
        kind = follows('=') ? tokenKind::notEqual : tokenKind::bang;
        break;
    case '~':
        kind = tokenKind::tilde;
        break;
    case '&':
        kind = follows('&') ? tokenKind::logicalAnd : tokenKind::bitAnd;
        break;
    case '|':
        kind = follows('|') ? tokenKind::logicalOr : tokenKind::bitOr;
        break;
    default:
        return POSTFIX_ERR_CHARACTER;
    }
    current_.kind = kind;
    return POSTFIX_OK;
}

int32_t lexer::lexNumber() {
    const char* start = cursor_;
    double value = 0;
    if (cursor_[0] == '0' && (cursor_[1] == 'x' || cursor_[1] == 'X')) {
        cursor_ += 2;
        uint64_t integer = 0;
        int digits = 0;
        while (hexDigit(*cursor_) >= 0) {
            integer = integer * 16 + static_cast<unsigned>(hexDigit(*cursor_));
            // Checking after each digit limits values to 32 bits and keeps the 64-bit sum from
            // overflowing. For 0x1F the sum goes 1, then 1 * 16 + 15 = 31.
            if (integer > 0xFFFFFFFFU) {
                return POSTFIX_ERR_NUMBER;
            }
            ++cursor_;
            ++digits;
        }
        if (digits == 0) {
            return POSTFIX_ERR_NUMBER;
        }
        value = static_cast<double>(integer);
    } else {
        while (isDigit(*cursor_)) {
            ++cursor_;
        }
        if (*cursor_ == '.') {
            ++cursor_;
            while (isDigit(*cursor_)) {
                ++cursor_;
            }
        }
        // An exponent only when digits follow, so that "1E" is caught below.
        if (upper(*cursor_) == 'E') {
            const char* exponent = cursor_ + 1;
            if (*exponent == '+' || *exponent == '-') {
                ++exponent;
            }
            if (isDigit(*exponent)) {
                cursor_ = exponent;
                while (isDigit(*cursor_)) {
                    ++cursor_;
                }
            }
        }
        // The scan above has fixed where the number ends; the conversion must use exactly those
        // characters. A value out of a double's range is reported as an error too.
        const auto [end, status] = std::from_chars(start, cursor_, value);
        if (status != std::errc() || end != cursor_) {
            return POSTFIX_ERR_NUMBER;
        }
    }
    // A number must not run into a word or a second dot: "12ab", "1.2.3" and "1E" are errors, not
    // two tokens.
    if (isWordChar(*cursor_) || *cursor_ == '.') {
        return POSTFIX_ERR_NUMBER;
    }
    current_.kind = tokenKind::number;
    current_.value = value;
    return POSTFIX_OK;
}

int32_t lexer::lexWord() {
    const char* start = cursor_;
    while (isWordChar(*cursor_)) {
        ++cursor_;
    }
    const std::string_view word(start, static_cast<size_t>(cursor_ - start));
    if (wordIs(word, "AND")) {
        current_.kind = tokenKind::bitAnd;
    } else if (wordIs(word, "OR")) {
        current_.kind = tokenKind::bitOr;
    } else if (wordIs(word, "XOR")) {
        current_.kind = tokenKind::bitXor;
    } else {
        current_.kind = tokenKind::name;
        current_.text = word;
    }
    return POSTFIX_OK;
}

} // namespace postfixText
