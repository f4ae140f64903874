// A reader of the short-form report that yields the records the report
// converter writes from it, for checking a converted database file against
// its report. It shares nothing with the converter: it reads the whole
// report, cuts it into tokens one by one and follows the grammar plainly.
//
// Tokens. A byte is a word character when it is 33 to 126 but not '"', '\'
// or '`', or when it is 128 to 255. A maximal run of word characters is
//   FIELD_NAME  when it begins a line (the first byte of the report or one
//               after a newline) and holds only A-Z, 0-9 and '_';
//   PV_TAG      when it begins a line and is "PV:";
//   TYPE_TAG    when it is "Type:";
//   END_MARK    when it is "$$end";
//   WORD        otherwise.
// A form feed is an END_MARK of its own. Every other byte (controls, NUL,
// blank, '"', '\', '`', 127, carriage return) separates runs and vanishes;
// newlines are counted. A run of 16382 characters or more does not fit the
// converter's buffer: the report fails there.
//
// Grammar, with the converter's output at each step:
//   report   := [ WORD { WORD } ] [ END_MARK ] record { record } [ END_MARK ]
//   record   := head field { field } END_MARK              (record closed)
//   head     := PV_TAG name=WORD TYPE_TAG type=WORD [ WORD ]
//   field    := FIELD_NAME { WORD }
// The fifth head word and the preamble's words are dropped. A record is
// written once its head is complete (at its fifth word, or at the field
// name that follows a four-word head), a field once the token after its
// words is a field name or an end mark, the report's end once the end of
// input (or the trailing end mark) is read. The first token that fits none
// of this stops the reading; what was written before it stays.
//
// Value words are joined with one blank, except that a word holding one of
// the link options ".PP.MS", ".PP.NMS", ".NPP.MS", ".NPP.NMS" (searched for
// in that order, the first found at its first place) has the two dots of
// the option made blanks and is joined with no blank before it.
//
// So a database file cannot show, and a comparison must not ask for: the
// preamble; the fifth head word; the separators (quotes, backslashes,
// backquotes, control characters, NULs, carriage returns, 127); how many
// blanks and line breaks stand between words; the blank before a word with
// a link option and the option's two dots; which end mark closes a record;
// the trailing end mark; where on its lines anything stood.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verify {

// The texts of the records are views into the bytes their reportContents
// holds (copies share them), so reading a report allocates no text per field.

// One field line, as the converter writes it.
struct reportField {
    std::string_view name;  // the field name
    std::string_view value; // the joined value words
    std::size_t line;       // line of the report holding the field name, from 1

    bool operator==(const reportField&) const = default;
};

// One record whose head the converter writes.
struct reportRecord {
    std::string_view type;           // the word after "Type:"
    std::string_view name;           // the word after "PV:"
    std::size_t line;                // line of the report holding "PV:", from 1
    std::vector<reportField> fields; // the fields written, in report order
    bool closed;                     // its end mark was read ("\t}" written)

    bool operator==(const reportRecord&) const = default;
};

// Why the converter stops.
enum class reportFailureKind {
    none,        // the whole report was accepted
    syntaxError, // a token the grammar has no place for
    wordTooLong, // a run of 16382 word characters or more
    readError,   // the report could not be read
};

// Where and why the converter stops.
struct reportFailure {
    reportFailureKind kind = reportFailureKind::none;
    std::size_t line = 0; // line of the offending token, from 1
    std::string token;    // its text, empty at the end of input

    bool operator==(const reportFailure&) const = default;
};

// Everything the converter writes from a report, and how it ends.
struct reportContents {
    std::vector<reportRecord> records;       // in report order; after a failure the
                                             // last may be unclosed
    bool ended = false;                      // the final empty line is written
    reportFailure failure;                   // kind none when the report is accepted
    std::shared_ptr<const std::string> text; // what the records' texts view

    bool accepted() const { return failure.kind == reportFailureKind::none; }
    bool operator==(const reportContents& other) const {
        return records == other.records && ended == other.ended && failure == other.failure;
    }
};

// Reads a whole report held in memory.
reportContents readReportSource(std::string_view report);

// The same over raw bytes.
reportContents readReportSource(std::span<const unsigned char> report);

// Reads a report from a descriptor to its end (not closed). A read that
// fails gives no records and a readError.
reportContents readReportSource(int fd);

// The converter's message for a failure ("Error line <n> : <token>", the
// line counted from 0 as the converter counts it), without a newline.
std::string converterMessage(const reportFailure& failure);

} // namespace verify
