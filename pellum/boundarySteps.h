// The steps the parser takes at once where the second pass or the scanner
// has read past the end of a field or of a record. Each is the list of the
// grammar's shifts and reductions (reportGrammar.h) that the table loop
// would take for the same tokens, on the same stack (parseStack.h), with
// the same output at the same moments; where the texts lie in the
// scanner's held text they are written from there.
#pragma once

#include "fieldPass.h"
#include "parseStack.h"
#include "reportIo.h"
#include "reportScanner.h"

#include <string_view>

namespace pellum {

// What the steps return besides a token: the run must stop (the stack has
// no room left or a write has failed), or the stack is at a field's words
// again.
inline constexpr int stopRun = -2;
inline constexpr int fieldWordsAgain = -3;

// Writes the record line of rules 13 and 14, "\trecord(TYPE,\"NAME\") {\n",
// and commits it. Texts marked `fromHeldText` lie in the scanner's held
// text, which has reportScanner::tokenSlack readable characters after them.
void writeRecordLine(outputBuffer& output, std::string_view type, std::string_view name,
                     bool fromHeldText);

class boundarySteps {
  public:
    boundarySteps(parseStack& stack, reportScanner& scanner, outputBuffer& output,
                  fieldLineWriter& fieldLine)
        : stack_(stack), scanner_(scanner), output_(output), fieldLine_(fieldLine) {}

    // The second pass has ended a record's first field at the name of the
    // second and started that one (copyFieldLines); the stack follows.
    // False when it has no room.
    bool secondFieldStarted();
    // The most entries those steps add to the stack.
    static constexpr std::size_t secondFieldRoom = 2;

    // The second pass has taken one record's end and the next head or more
    // (copyFieldLines), from a field's words, and has started the first
    // field of the record it is in; the stack follows. Each record's end
    // leaves the stack as the one before left it, so the steps are those of
    // one. False when it has no room.
    bool recordsCrossed();
    // The most entries a record's end and the next head, from a field's
    // words, and then its second field's start add to the stack, with room
    // to spare.
    static constexpr std::size_t recordsCrossedRoom = 8;

    // A record's END_MARK read after its last field's words, then the next
    // record's head and first field name read token by token. Returns
    // fieldWordsAgain when the stack is at that field's words, stopRun, or
    // else the first token that comes where another was expected, with the
    // stack as the grammar leaves it before that token.
    int recordBoundaryByTokens();

    // The same where the scanner took the whole boundary in its usual shape
    // (reportScanner::takeRecordBoundary). False when the run must stop.
    bool usualRecordBoundary(const recordBoundary& boundary);

  private:
    // Parts of every record's boundary, inlined where they are taken so
    // that the steps cost no more than rewriting the stack by hand.
    [[gnu::always_inline]] inline bool endRecord();
    [[gnu::always_inline]] inline bool startFirstField(std::string_view fieldName);

    parseStack& stack_;
    reportScanner& scanner_;
    outputBuffer& output_;
    fieldLineWriter& fieldLine_; // the line of the field being read
};

} // namespace pellum
