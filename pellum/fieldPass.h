// Second pass of the report converter: field lines from the structural
// index, and the writing of a field's line.
//
// Most of a report is field lines: a field name at a line start, then the
// words of its value on the same and the following lines. Where the parser
// has read a field's words so far (its value_words state), copyFieldLines
// takes as many more as it can from the scanner's held text, visiting only
// the positions that the first pass marked (structuralIndex.h):
//   - a run of plain words, joined by single blanks, is copied whole;
//   - any other run of separators becomes one blank (none before the first
//     word of a field, nor before a word that holds a link option);
//   - a word that may be a keyword or hold a link option gets a look of its
//     own: its link option is rewritten, a keyword stops the pass;
//   - a field name at a line start ends the field's line and starts the
//     next one, where the field is not its record's first;
//   - a record's end mark, the next record's head and its first field name,
//     in their usual shape, end the field's line and the record, and write
//     the next record's line and open its first field's, where the parser
//     lets it (copyFieldLines).
// It stops before anything else (a form feed or a NUL, a keyword, a word
// that runs into the end of the held text and so needs a refill, a failed
// write), and after the field name that ends a record's first field, and
// leaves that to the token scanner and the grammar. What it takes stands
// exactly for the tokens it covers: the parser would have shifted and
// reduced them to the same output, and the scanner's position and line
// count are where they would have been.
#pragma once

#include "fieldSteps.h"
#include "reportIo.h"
#include "reportScanner.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pellum {

// Where the link option of a value word lies: the first of ".PP.MS",
// ".PP.NMS", ".NPP.MS" and ".NPP.NMS" that the word holds, at its first
// place, given by the offsets of its two dots.
struct linkOptionDots {
    std::size_t firstDot = std::string_view::npos;  // the dot that starts it
    std::size_t secondDot = std::string_view::npos; // the dot after "PP" or "NPP"
    bool found() const { return firstDot != std::string_view::npos; }
};
linkOptionDots findLinkOption(std::string_view word);

// Adds one value word to a field's text: a word with a link option has its
// two dots turned into blanks and is joined without a blank; any other word
// is joined with one blank after earlier text.
void appendValueWord(std::string& fieldText, std::string_view word);

// Writes the record line of rules 13 and 14, "\trecord(TYPE,\"NAME\") {\n",
// at `out`, which has room for it and outputBuffer::slack bytes more, and
// returns its end. Texts marked `fromHeldText` lie in the scanner's held
// text, which has reportScanner::tokenSlack readable characters after them.
char* putRecordLine(char* out, std::string_view type, std::string_view name, bool fromHeldText);

// Builds the line of the field being read as pending output,
// "\t\tfield(NAME,\"" and then the field text word by word; endField()
// completes and commits it, and an error before that leaves it to be
// dropped. Texts marked `fromHeldText` lie in the scanner's held text, which
// has reportScanner::tokenSlack readable characters after them.
class fieldLineWriter {
  public:
    explicit fieldLineWriter(outputBuffer& output) : output_(output) {}

    void startField(std::string_view fieldName, bool fromHeldText);
    // Adds a WORD; `mayHoldLinkOption` false when it has no dot before a
    // 'P' or an 'N'.
    void addValueWord(std::string_view word, bool mayHoldLinkOption, bool fromHeldText);
    // Adds words joined by single blanks, none with a link option, from
    // the held text: the same as adding each of them.
    void addPlainWords(const char* words, std::size_t size);
    // For the second pass's inner loop, which keeps its place in the output
    // in registers: beginRuns() reserves `room` bytes and says where they
    // go, endRuns() takes back what was written since, and commits every
    // field line completed by a field line started in it.
    using runCursor = fieldCursor;
    runCursor beginRuns(std::size_t room);
    void endRuns(const runCursor& cursor);
    void endField();
    // A write of the output has failed.
    bool failed() const { return output_.failed(); }

  private:
    outputBuffer& output_;
    bool laterWord_ = false; // the field text so far is not empty
};

// The ways of taking whole windows of plain words, field names and link
// words (fieldWindows.h): the portable one and those this processor runs,
// the fastest last. Every one writes the same.
struct fieldStepVariant {
    const char* name; // "portable", "avx512vbmi2"
    fieldStepPair steps;
};
std::span<const fieldStepVariant> runnableFieldStepVariants();
// The second pass takes the fastest unless this picks another (for tests).
void useFieldStepVariant(const fieldStepVariant& variant);

// What copyFieldLines took besides field lines, for the parser's stack to
// follow: whether it took one record's end and the next head or more, and
// whether the record it stopped in is past its first field because the pass
// started the second (where it started in that record's first field, or
// after the last record's end it took).
struct fieldPassResult {
    bool recordsCrossed = false;
    bool secondFieldStarted = false;
};

// Takes field lines and value words from the scanner's position on, as
// described above, and leaves the scanner where it stopped. `laterField`:
// the field being read is not its record's first. In a record's first
// field, once it has started the second, the parser's stack must change as
// the grammar's reductions would change it. It stops right there unless
// `goOnAfterSecondField`, and otherwise takes the second field's words and
// the later fields as a call for a later field would, which spares a call a
// record where those reductions cannot fail. Where `crossRecords`, it also
// takes a record's end and the next record's head up to its first field
// name where they have their usual shape (walkRecordBoundary), and goes on
// in that record's first field as if going on after its second field.
fieldPassResult copyFieldLines(reportScanner& scanner, fieldLineWriter& writer, bool laterField,
                               bool goOnAfterSecondField, bool crossRecords);

} // namespace pellum
