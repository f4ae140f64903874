// Scanner of the short-form report: its buffer, and its tokens one by one.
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
// Hence a token may be at most 16381 characters long. A refill happens only
// when a token, or the search for one, runs into the end of the held text.
//
// Where the source allows large reads (a regular file), the buffer holds
// 65536 characters more and a refill asks for all the room after the moved
// ones: far fewer reads and refills, and the same tokens. The limit stays
// that of the small buffer: a refill fails when 16383 characters or more
// would be moved, and a run of 16382 word characters or more that a read
// brings in whole ends the held text 16382 characters after its start, so
// that scanning it fails just as it does in the small buffer.
//
// After each refill the first pass (structuralIndex.h) indexes the held
// text; tokens are taken from its masks with bit searches, and newlines are
// counted only when the count is asked for. The second pass (fieldPass.h)
// reads the held text and its masks directly to take most of a record's
// field lines at once, and tells the scanner where it stopped; the tokens
// between a record's last field and the next record's first field name are
// taken in one step where they have their usual shape (takeRecordBoundary).
#pragma once

#include "reportIo.h"
#include "structuralIndex.h"
#include "tokenWalk.h"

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

// The held text and its masks as the second pass reads them.
struct heldTextView {
    const char* text;        // the character before, the held text, two NULs, then slack
    const chunkMasks* masks; // the masks of `text`, by chunk of chunkSize characters
    std::size_t end;         // index of the first NUL end marker
};

class reportScanner {
  public:
    static constexpr std::size_t bufferCapacity = 16384;
    static constexpr std::size_t maxReadSize = 8192;
    // The buffer where the source allows large reads.
    static constexpr std::size_t largeBufferCapacity = bufferCapacity + 65536;
    // Characters that may be read past the end of any token's text.
    static constexpr std::size_t tokenSlack = 64;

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
    // Newlines scanned so far: those before the scan position, which is the
    // end of the last token or where the second pass stopped.
    std::int64_t lineCount() const;
    // Why scanning failed, or null.
    const char* failureMessage() const { return failureMessage_; }

    // Takes the tokens from the scan position on when they are, in this
    // order, END_MARK PV_TAG WORD TYPE_TAG WORD, maybe one more WORD, and a
    // FIELD_NAME, each whole in the held text (none runs into its end, where
    // a refill might make it longer) and only separators between them, no
    // NUL or form feed. Then the scan position, the line count and the last
    // token are as returning those tokens one by one would leave them, and
    // it returns true. Otherwise it changes nothing and returns false.
    bool takeRecordBoundary(recordBoundary& boundary);

    // For the second pass: the held text, its masks and the scan position;
    // false when nothing is held (before the first token, after the last).
    bool viewHeldText(heldTextView& view, std::size_t& position) const;
    // Moves the scan position on to `position` of the held text; everything
    // before it has been taken, and it lies no further than the held end.
    void skipTo(std::size_t position) { seek(position); }

  private:
    struct heldText;
    enum class refillResult { more, noMore, failed };

    int runToken(std::size_t start, std::size_t end);
    int endOfText(int kind);
    refillResult refill(std::size_t& tokenStart);
    void indexHeldText(std::size_t changed);
    void cutOverlongRun();
    void seek(std::size_t position);
    int fail(const char* message, std::size_t position);

    byteSource& source_;                   // where the report comes from
    std::unique_ptr<heldText> buffer_;     // the held text and its masks
    std::size_t position_ = 1;             // scan position in the held text
    std::size_t heldEnd_ = 1;              // index of the first end marker
    std::size_t eventChunk_ = 0;           // mask word of the scan position
    std::uint64_t eventBits_ = 0;          // events of that word not yet taken
    bool inputEnded_ = false;              // a read returned nothing: read no more
    bool wordChunkHeld_ = false;           // a chunk held may have no separator
    bool finished_ = false;                // END_OF_INPUT or SCAN_FAILED returned
    std::string_view tokenText_;           // text of the last token returned
    bool tokenMayHoldLinkOption_ = false;  // see tokenMayHoldLinkOption()
    std::int64_t linesBefore_ = 0;         // newlines of text no longer held
    const char* failureMessage_ = nullptr; // set when scanning failed
};

} // namespace pellum
