// Scanner of the short-form report.
//
// Tokens, tried at every position in this order, the longest match winning
// and the earlier pattern winning between matches of the same length:
//   1. a run of capitals, digits and '_' at a line start   FIELD_NAME
//   2. "PV:" at a line start                               PV_TAG
//   3. "Type:"                                             TYPE_TAG
//   4. a form feed                                         END_MARK
//   5. "$$end"                                             END_MARK
//   6. a run of word characters                            WORD
//   7. any other single character but a newline            skipped
//   8. a newline                                           skipped, counted
// Word characters are the printable ASCII characters but '"', '\' and '`',
// and every byte from 128 to 255, so that descriptions in accented text pass
// through whole; those bytes never belong to a field name. Every pattern of
// more than one character is made of word characters, so a token is always a
// whole run of word characters, and what the run holds decides its kind.
// A token is at a line start when the character before it is a newline or
// when it begins the input.
//
// The input is read with at most 8192 bytes a read into one buffer of 16384
// characters. The buffer keeps, in front of the text being scanned, the
// character that preceded it (a newline at first), so the line start is
// known after a refill. A refill moves that character and the part of the
// token scanned so far to the front and asks for
//   min(8192, 16384 - moved - 1)
// bytes; when that is 0 or less the token cannot grow and scanning fails.
// Hence a token may be at most 16381 characters long.
//
// After each refill the held text is classified once, 64 characters to a
// mask word (word characters, token starts, newlines...); tokens are then
// taken from the masks with bit operations rather than character by
// character, and newlines are counted only when the count is asked for.
//
// Most of a report is value words separated by single blanks. The masks
// also mark those blanks, so that the parser can take such a run of words
// in one piece (takePlainWords) instead of one token at a time, and a line
// that starts a field together with the run after its name (takeFieldLine).
#pragma once

#include "reportIo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pellum {

// What nextReportToken returns; the numbers are shared with the parser.
enum reportToken : int {
    END_OF_INPUT = 0,
    WORD = 257,
    FIELD_NAME = 258,
    TYPE_TAG = 259,
    PV_TAG = 260,
    END_MARK = 261,
    // Scanning cannot go on; failureMessage() says why. Not a grammar token.
    SCAN_FAILED = -1,
};

class reportScanner {
  public:
    static constexpr std::size_t bufferCapacity = 16384;
    static constexpr std::size_t maxReadSize = 8192;
    // Characters that may be read past the end of any token's text.
    static constexpr std::size_t tokenSlack = 16;

    static constexpr const char* outOfMemoryMessage = "out of dynamic memory in yy_create_buffer()";
    static constexpr const char* overflowMessage = "fatal error - scanner input buffer overflow";
    static constexpr const char* readFailedMessage = "read() in flex scanner failed";

    explicit reportScanner(byteSource& source);
    ~reportScanner();
    reportScanner(const reportScanner&) = delete;
    reportScanner& operator=(const reportScanner&) = delete;

    // Returns the next token kind. After END_OF_INPUT or SCAN_FAILED every
    // further call returns the same again without reading.
    int nextReportToken();

    // Copy of the last WORD or FIELD_NAME, for the parser to keep.
    std::string tokenValue() const { return std::string(tokenText_); }
    // The same copy into storage the caller keeps, so that a parser reusing
    // its strings pays no allocation per word.
    void copyTokenValue(std::string& into) const { into.assign(tokenText_); }
    // Text of the last token returned, valid until the next call; empty at
    // the end of input. tokenSlack more characters may be read after it.
    std::string_view tokenText() const { return tokenText_; }
    // False when the text of the last WORD or FIELD_NAME cannot hold a link
    // option: it has no dot followed by 'P' or 'N'.
    bool tokenMayHoldLinkOption() const { return tokenMayHoldLinkOption_; }
    // Newlines scanned so far: those before the end of the last token.
    std::int64_t lineCount() const;
    // Takes the run of words that starts at the next token when the parser
    // would read them one by one as WORDs joined with one blank each, and
    // returns its text; returns nothing and takes nothing otherwise. The
    // words of a run lie in the held text, none of them at a line start,
    // each ends before the end of the held text, none holds a ':' or a '$'
    // (so none is a keyword) or a dot before a 'P' or an 'N' (so none has a
    // link option), and the characters between them are single blanks.
    // tokenText() is then the run's text.
    std::string_view takePlainWords();
    // Most lines of a record are a field name and plain words. When the
    // next token is a FIELD_NAME that ends before the end of the held text,
    // takes it, sets `name` to its text and `words` to what takePlainWords()
    // would take right after it (empty when nothing), and returns true; the
    // same as nextReportToken() and one takePlainWords() but in one call;
    // lineCount() is then that after the words, which may begin on a
    // continuation line. Returns false and takes nothing otherwise.
    bool takeFieldLine(std::string_view& name, std::string_view& words);
    // Why scanning failed, or null.
    const char* failureMessage() const { return failureMessage_; }

  private:
    struct heldText;
    enum class refillResult { more, noMore, failed };

    int runToken(std::size_t start, std::size_t end);
    std::string_view takePlainRun();
    std::size_t nextEvent();
    int endOfText(int kind);
    refillResult refill(std::size_t& tokenStart);
    void classifyHeldText(std::size_t changed);
    void seek(std::size_t position);
    int fail(const char* message, std::size_t position);

    byteSource& source_;                   // where the report comes from
    std::unique_ptr<heldText> buffer_;     // the held text and its masks
    std::size_t position_ = 1;             // scan position in the held text
    std::size_t heldEnd_ = 1;              // index of the first end marker
    std::size_t eventChunk_ = 0;           // mask word of the scan position
    std::uint64_t eventBits_ = 0;          // events of that word not yet taken
    bool inputEnded_ = false;              // a read returned nothing: read no more
    bool finished_ = false;                // END_OF_INPUT or SCAN_FAILED returned
    std::string_view tokenText_;           // text of the last token returned
    bool tokenMayHoldLinkOption_ = false;  // see tokenMayHoldLinkOption(); set for runs
    std::int64_t linesBefore_ = 0;         // newlines of text no longer held
    const char* failureMessage_ = nullptr; // set when scanning failed
};

} // namespace pellum
