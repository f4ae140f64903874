#include "reportParser.h"

#include "fieldPass.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace pellum {
namespace {

// Grammar symbols as the tables index them.
enum terminal : std::uint8_t { tEnd, tWord, tFieldName, tTypeTag, tPvTag, tEndMark, terminalCount };
enum nonterminal : std::uint8_t {
    nReport,
    nTrailer,
    nPreamble,
    nPreambleWords,
    nRecordList,
    nRecordBlock,
    nRecordHead,
    nFieldList,
    nFieldEntry,
    nFieldStart,
    nValueWords,
    nValueWord,
};

struct grammarRule {
    nonterminal leftSide;     // symbol the rule reduces to
    std::uint8_t rightLength; // symbols it pops
};

// clang-format off
constexpr std::array<grammarRule, 22> rules = {{
    {nReport, 0},        // unused: rules count from 1
    {nReport, 3},        //  1
    {nTrailer, 0},       //  2
    {nTrailer, 1},       //  3
    {nPreamble, 0},      //  4
    {nPreamble, 2},      //  5
    {nPreamble, 1},      //  6
    {nPreamble, 1},      //  7
    {nPreambleWords, 2}, //  8
    {nPreambleWords, 1}, //  9
    {nRecordList, 2},    // 10
    {nRecordList, 1},    // 11
    {nRecordBlock, 3},   // 12
    {nRecordHead, 5},    // 13
    {nRecordHead, 4},    // 14
    {nFieldList, 1},     // 15
    {nFieldList, 2},     // 16
    {nFieldEntry, 2},    // 17
    {nFieldStart, 1},    // 18
    {nValueWords, 0},    // 19
    {nValueWords, 2},    // 20
    {nValueWord, 1},     // 21
}};
// clang-format on

// The LALR(1) states, named after the item that sets each apart.
enum parserState : std::uint8_t {
    sStart,             // report : . preamble record_list trailer
    sReport,            // accept : report . end
    sPreamble,          // report : preamble . record_list trailer
    sPreambleWords,     // preamble : preamble_words . [END_MARK]
    sPreambleMark,      // preamble : END_MARK .
    sFirstPreambleWord, // preamble_words : WORD .
    sPreambleWordsMark, // preamble : preamble_words END_MARK .
    sNextPreambleWord,  // preamble_words : preamble_words WORD .
    sRecordList,        // report : preamble record_list . trailer
    sFirstRecordBlock,  // record_list : record_block .
    sRecordHead,        // record_block : record_head . field_list END_MARK
    sHeadTag,           // record_head : PV_TAG . WORD ...
    sHeadName,          // record_head : PV_TAG WORD . TYPE_TAG ...
    sHeadTypeTag,       // record_head : PV_TAG WORD TYPE_TAG . WORD ...
    sHeadType,          // record_head : PV_TAG WORD TYPE_TAG WORD . [WORD]
    sHeadExtra,         // record_head : PV_TAG WORD TYPE_TAG WORD WORD .
    sTrailerMark,       // trailer : END_MARK .
    sTrailer,           // report : preamble record_list trailer .
    sNextRecordBlock,   // record_list : record_list record_block .
    sFieldList,         // record_block : record_head field_list . END_MARK
    sFirstFieldEntry,   // field_list : field_entry .
    sFieldStart,        // field_entry : field_start . value_words
    sFieldName,         // field_start : FIELD_NAME .
    sValueWords,        // field_entry : field_start value_words .
    sValueWordToken,    // value_word : WORD .
    sValueWord,         // value_words : value_words value_word .
    sNextFieldEntry,    // field_list : field_list field_entry .
    sRecordEnd,         // record_block : record_head field_list END_MARK .
    stateCount,
};

// An action: 0 is a syntax error, a positive value shifts to that state, a
// negative one reduces by that rule.
using parserAction = std::int8_t;
constexpr parserAction acceptAction = INT8_MAX;
constexpr parserAction shift(parserState to) {
    return static_cast<parserAction>(to);
}
constexpr parserAction reduce(int rule) {
    return static_cast<parserAction>(-rule);
}
constexpr parserAction err = 0;

// Actions of the states that need a lookahead token, by terminal; the other
// states have one reduction and no actions.
// clang-format off
constexpr parserAction actions[stateCount][terminalCount] = {
    //                          end           WORD                       FIELD_NAME         TYPE_TAG             PV_TAG           END_MARK
    /* sStart             */ {err,          shift(sFirstPreambleWord), err,               err,                 reduce(4),       shift(sPreambleMark)},
    /* sReport            */ {acceptAction, err,                       err,               err,                 err,             err},
    /* sPreamble          */ {err,          err,                       err,               err,                 shift(sHeadTag), err},
    /* sPreambleWords     */ {err,          shift(sNextPreambleWord),  err,               err,                 reduce(7),       shift(sPreambleWordsMark)},
    /* sPreambleMark      */ {},
    /* sFirstPreambleWord */ {},
    /* sPreambleWordsMark */ {},
    /* sNextPreambleWord  */ {},
    /* sRecordList        */ {reduce(2),    err,                       err,               err,                 shift(sHeadTag), shift(sTrailerMark)},
    /* sFirstRecordBlock  */ {},
    /* sRecordHead        */ {err,          err,                       shift(sFieldName), err,                 err,             err},
    /* sHeadTag           */ {err,          shift(sHeadName),          err,               err,                 err,             err},
    /* sHeadName          */ {err,          err,                       err,               shift(sHeadTypeTag), err,             err},
    /* sHeadTypeTag       */ {err,          shift(sHeadType),          err,               err,                 err,             err},
    /* sHeadType          */ {err,          shift(sHeadExtra),         reduce(14),        err,                 err,             err},
    /* sHeadExtra         */ {},
    /* sTrailerMark       */ {},
    /* sTrailer           */ {},
    /* sNextRecordBlock   */ {},
    /* sFieldList         */ {err,          err,                       shift(sFieldName), err,                 err,             shift(sRecordEnd)},
    /* sFirstFieldEntry   */ {},
    /* sFieldStart        */ {},
    /* sFieldName         */ {},
    /* sValueWords        */ {err,          shift(sValueWordToken),    reduce(17),        err,                 err,             reduce(17)},
    /* sValueWordToken    */ {},
    /* sValueWord         */ {},
    /* sNextFieldEntry    */ {},
    /* sRecordEnd         */ {},
};

// The one reduction of each state that has nothing else to do, or 0.
constexpr std::array<std::uint8_t, stateCount> onlyReduction = {
    0,  0,  0,  0,    // sStart .. sPreambleWords
    6,  9,  5,  8,    // sPreambleMark .. sNextPreambleWord
    0,  11, 0,        // sRecordList .. sRecordHead
    0,  0,  0,  0,    // sHeadTag .. sHeadType
    13, 3,  1,  10,   // sHeadExtra .. sNextRecordBlock
    0,  15, 19, 18,   // sFieldList .. sFieldName
    0,  21, 20, 16,   // sValueWords .. sNextFieldEntry
    12,               // sRecordEnd
};
// clang-format on

// A state either reduces at once or acts on its lookahead, never both.
constexpr bool tablesAgree() {
    for (int state = 0; state < stateCount; ++state) {
        bool hasAction = false;
        for (int terminal = 0; terminal < terminalCount; ++terminal) {
            hasAction = hasAction || actions[state][terminal] != err;
        }
        if (hasAction == (onlyReduction[state] != 0)) {
            return false;
        }
    }
    return true;
}
static_assert(tablesAgree());

// The state after a nonterminal, by nonterminal; two of them depend on the
// state they follow (see gotoState). A table rather than a switch: the
// parser takes a goto for every rule it reduces.
constexpr std::array<parserState, 12> gotoStates = {
    sReport,          // nReport
    sTrailer,         // nTrailer
    sPreamble,        // nPreamble
    sPreambleWords,   // nPreambleWords
    sRecordList,      // nRecordList
    sNextRecordBlock, // nRecordBlock, sFirstRecordBlock after sPreamble
    sRecordHead,      // nRecordHead
    sFieldList,       // nFieldList
    sNextFieldEntry,  // nFieldEntry, sFirstFieldEntry after sRecordHead
    sFieldStart,      // nFieldStart
    sValueWords,      // nValueWords
    sValueWord,       // nValueWord
};

parserState gotoState(parserState from, nonterminal symbol) {
    if (symbol == nRecordBlock && from == sPreamble) {
        return sFirstRecordBlock;
    }
    if (symbol == nFieldEntry && from == sRecordHead) {
        return sFirstFieldEntry;
    }
    return gotoStates[symbol];
}

terminal terminalOf(int token) {
    switch (token) {
    case WORD:
        return tWord;
    case FIELD_NAME:
        return tFieldName;
    case TYPE_TAG:
        return tTypeTag;
    case PV_TAG:
        return tPvTag;
    case END_MARK:
        return tEndMark;
    default:
        return tEnd;
    }
}

void writeText(byteSink& sink, std::string_view text) {
    sink.writeAll(text.data(), text.size());
}

// One run of the parser: its stack of states with their values. The field
// being read is built as a pending line in the output (fieldLineWriter); it
// is committed when the field is reduced and dropped if an error comes first.
class reportParser {
  public:
    reportParser(reportScanner& scanner, outputBuffer& output, byteSink& errors, bool fieldPass)
        : scanner_(scanner), output_(output), errors_(errors), fieldLine_(output),
          fieldPass_(fieldPass) {}

    int run();

  private:
    static constexpr std::size_t stackRoom = 500;
    // What readPastFieldWords returns when the run must stop: the stack
    // has no room left or a write has failed.
    static constexpr int stopRun = -2;
    // What takeRecordBoundary returns when the stack is back at the words
    // of a field.
    static constexpr int fieldWordsAgain = -3;

    bool push(parserState state);
    void runAction(int rule, std::size_t first);
    void writeRecordLine(std::string_view type, std::string_view name, bool fromHeldText);
    int readPastFieldWords();
    bool endRecord();
    int takeRecordBoundary();
    bool takeUsualRecordBoundary(const recordBoundary& boundary);
    int stop();

    reportScanner& scanner_;
    outputBuffer& output_;
    byteSink& errors_;
    fieldLineWriter fieldLine_;                   // the line of the field being read
    bool fieldPass_;                              // field lines are taken by the second pass
    std::size_t top_ = 0;                         // index of the current state
    std::array<parserState, stackRoom> states_{}; // the parse stack
    std::array<std::string, stackRoom> values_{}; // one text per stack entry
};

bool reportParser::push(parserState state) {
    if (top_ + 1 >= stackRoom) {
        writeText(errors_, "parse stack exhausted\n");
        return false;
    }
    states_[++top_] = state;
    return true;
}

// `first` is the stack index of the rule's first right-side symbol.
void reportParser::runAction(int rule, std::size_t first) {
    switch (rule) {
    case 1:
        output_.append("\n");
        output_.commit();
        break;
    case 12:
        output_.append("\t}\n");
        output_.commit();
        break;
    case 13:
    case 14:
        writeRecordLine(values_[first + 3], values_[first + 1], false);
        break;
    case 17:
        fieldLine_.endField();
        break;
    case 18:
        fieldLine_.startField(values_[first], false);
        break;
    case 21: {
        const std::string& word = values_[first];
        fieldLine_.addValueWord(word, word.find('.') != std::string::npos, false);
        break;
    }
    default:
        break;
    }
}

// Texts marked `fromHeldText` lie in the scanner's held text, which has
// reportScanner::tokenSlack readable characters after them: short ones are
// copied in one step of fixed size, sparing a library call.
void reportParser::writeRecordLine(std::string_view type, std::string_view name,
                                   bool fromHeldText) {
    static constexpr std::string_view start = "\trecord(";
    static constexpr std::string_view middle = ",\"";
    static constexpr std::string_view end = "\") {\n";
    static_assert(outputBuffer::slack >= reportScanner::tokenSlack);
    const auto put = [](char* to, std::string_view text) {
        std::memcpy(to, text.data(), text.size());
        return to + text.size();
    };
    const auto putValue = [fromHeldText](char* to, std::string_view value) {
        if (fromHeldText && value.size() <= reportScanner::tokenSlack) {
            std::memcpy(to, value.data(), reportScanner::tokenSlack);
            return to + value.size();
        }
        std::memcpy(to, value.data(), value.size());
        return to + value.size();
    };
    const std::size_t size = start.size() + type.size() + middle.size() + name.size() + end.size();
    char* out = output_.reserve(size);
    out = put(out, start);
    out = putValue(out, type);
    out = put(out, middle);
    out = putValue(out, name);
    put(out, end);
    output_.advance(size);
    output_.commit();
}

// Most tokens are the words and names of fields, so the two steps that bring
// the stack back to the same field state are taken here directly:
//  - a WORD is shifted and reduced by rules 21 and 20 to value_words again;
//  - a FIELD_NAME after a field that is not the record's first reduces the
//    field by rules 17 and 16, is shifted, and is reduced by rules 18 and 19
//    back to field_start value_words.
// The second pass takes as many of both as it can at once, and the scanner
// a record's end and the next head up to its first field name where they
// have their usual shape; the tokens they leave are taken here one by one.
// The first other token is returned for the general loop.
int reportParser::readPastFieldWords() {
    bool laterField = states_[top_ - 2] == sFieldList;
    for (;;) {
        if (fieldPass_ && copyFieldLines(scanner_, fieldLine_, laterField)) {
            // The pass ended the record's first field at the name of the
            // second and started that: the stack as rules 17 and 15, the
            // shift of the FIELD_NAME and rules 18 and 19 leave it. The
            // pass goes on with the second field's words.
            states_[top_ - 1] = sFieldList;
            states_[top_] = sFieldStart;
            if (!push(sValueWords)) {
                return stopRun;
            }
            laterField = true;
            continue;
        }
        // Where the pass stopped, most often a record's end and the next
        // head follow in their usual shape.
        recordBoundary boundary;
        if (fieldPass_ && !output_.failed() && scanner_.takeRecordBoundary(boundary)) {
            if (!takeUsualRecordBoundary(boundary)) {
                return stopRun;
            }
            laterField = false;
            continue;
        }
        int token = scanner_.nextReportToken();
        if (token == END_MARK && fieldPass_ && !output_.failed()) {
            token = takeRecordBoundary();
            if (token == fieldWordsAgain) {
                laterField = false;
                continue;
            }
            return token;
        }
        if (token == WORD) {
            fieldLine_.addValueWord(scanner_.tokenText(), scanner_.tokenMayHoldLinkOption(), true);
        } else if (token == FIELD_NAME && laterField && !output_.failed()) {
            fieldLine_.endField();
            fieldLine_.startField(scanner_.tokenText(), true);
        } else {
            return token;
        }
    }
}

// A record's end mark read after its last field's words, and the head of
// the next record with the name of its first field, taken directly in the
// order the grammar takes them, with the same output at the same moments:
//  - the END_MARK reduces the field by rule 17, the field list by rule 15
//    or 16, is shifted, and reduces the record by rule 12 and the record
//    list by rule 11 or 10 (endRecord);
//  - PV_TAG WORD TYPE_TAG WORD are shifted; a fifth WORD is shifted and
//    reduces the head by rule 13, or a FIELD_NAME reduces it by rule 14;
//  - the FIELD_NAME is shifted and reduced by rules 18 and 19.
// Returns fieldWordsAgain when the stack is at the first field's words,
// stopRun when a write failed, or else the first token that comes where
// another was expected, with the stack as the grammar leaves it before
// that token.
int reportParser::takeRecordBoundary() {
    if (!endRecord()) {
        return stopRun;
    }
    const auto shiftIf = [this](int token, int expected, parserState to) {
        if (token != expected) {
            return false;
        }
        states_[++top_] = to;
        return true;
    };
    int token = scanner_.nextReportToken();
    if (!shiftIf(token, PV_TAG, sHeadTag)) {
        return token;
    }
    token = scanner_.nextReportToken();
    if (!shiftIf(token, WORD, sHeadName)) {
        return token;
    }
    scanner_.copyTokenValue(values_[top_]);
    token = scanner_.nextReportToken();
    if (!shiftIf(token, TYPE_TAG, sHeadTypeTag)) {
        return token;
    }
    token = scanner_.nextReportToken();
    if (!shiftIf(token, WORD, sHeadType)) {
        return token;
    }
    scanner_.copyTokenValue(values_[top_]);
    token = scanner_.nextReportToken();
    if (token == WORD) {
        // Rule 13 at once; the fifth word's value is never read.
        writeRecordLine(values_[top_], values_[top_ - 2], false);
        top_ -= 3;
        states_[top_] = sRecordHead;
        if (output_.failed()) {
            return stopRun;
        }
        token = scanner_.nextReportToken();
    } else if (token == FIELD_NAME) {
        writeRecordLine(values_[top_], values_[top_ - 2], false);
        top_ -= 3;
        states_[top_] = sRecordHead;
        if (output_.failed()) {
            return stopRun;
        }
    } else {
        return token;
    }
    if (!shiftIf(token, FIELD_NAME, sFieldStart)) {
        return token;
    }
    fieldLine_.startField(scanner_.tokenText(), true);
    if (output_.failed()) {
        return stopRun;
    }
    states_[++top_] = sValueWords;
    return fieldWordsAgain;
}

// The END_MARK of a record after its last field's words, the first step of
// takeRecordBoundary: the field line and the record's end are written, and
// the stack is left at the record list. False when a write failed.
bool reportParser::endRecord() {
    const std::size_t head = states_[top_ - 2] == sFieldList ? top_ - 3 : top_ - 2;
    fieldLine_.endField();
    output_.append("\t}\n");
    output_.commit();
    if (output_.failed()) {
        return false;
    }
    // The record list above the preamble.
    top_ = head - 1;
    if (states_[top_] == sPreamble) {
        states_[++top_] = sRecordList;
    }
    return true;
}

// The same step where the scanner found the whole boundary in its usual
// shape (reportScanner::takeRecordBoundary): no token can go wrong, so the
// head's shifts and reductions leave the stack at the record head at once,
// and its line is written straight from the scanner's held text. False
// when a write failed.
bool reportParser::takeUsualRecordBoundary(const recordBoundary& boundary) {
    if (!endRecord()) {
        return false;
    }
    writeRecordLine(boundary.type, boundary.name, true);
    states_[++top_] = sRecordHead;
    if (output_.failed()) {
        return false;
    }
    fieldLine_.startField(boundary.fieldName, true);
    if (output_.failed()) {
        return false;
    }
    states_[++top_] = sFieldStart;
    states_[++top_] = sValueWords;
    return true;
}

// Ends the run early: the field being read is not written.
int reportParser::stop() {
    output_.discardPending();
    output_.flush();
    return 1;
}

int reportParser::run() {
    states_[0] = sStart;
    bool haveLookahead = false;
    terminal lookahead = tEnd;
    for (;;) {
        parserState state = states_[top_];
        int rule = onlyReduction[state];
        if (rule == 0) {
            if (!haveLookahead) {
                const int token =
                    state == sValueWords ? readPastFieldWords() : scanner_.nextReportToken();
                if (token == stopRun) {
                    return stop();
                }
                // The field pass may have taken the stack on to a later state.
                state = states_[top_];
                if (token == SCAN_FAILED) {
                    stop();
                    writeText(errors_, scanner_.failureMessage());
                    writeText(errors_, "\n");
                    return 1;
                }
                lookahead = terminalOf(token);
                haveLookahead = true;
            }
            const parserAction action = actions[state][lookahead];
            if (action == acceptAction) {
                return 0;
            }
            if (action == err) {
                stop();
                reportSyntaxError(scanner_, errors_);
                return 1;
            }
            if (action > 0) {
                if (!push(static_cast<parserState>(action))) {
                    return stop();
                }
                if (lookahead == tWord || lookahead == tFieldName) {
                    scanner_.copyTokenValue(values_[top_]);
                }
                haveLookahead = false;
                continue;
            }
            rule = -action;
        }
        // The rule's first symbol sits just above the state it started from;
        // its slot keeps that symbol's value as the value of the left side.
        const std::size_t first = top_ + 1 - rules[rule].rightLength;
        runAction(rule, first);
        if (output_.failed()) {
            return stop();
        }
        top_ = first - 1;
        if (!push(gotoState(states_[top_], rules[rule].leftSide))) {
            return stop();
        }
    }
}

} // namespace

void reportSyntaxError(const reportScanner& scanner, byteSink& errors) {
    char prefix[48];
    const int length = std::snprintf(
        prefix, sizeof prefix, "Error line %lld : ", static_cast<long long>(scanner.lineCount()));
    std::string line(prefix, static_cast<std::size_t>(length));
    line.append(scanner.tokenText());
    line.push_back('\n');
    writeText(errors, line);
}

int parseReport(reportScanner& scanner, byteSink& outputSink, byteSink& errors, bool fieldPass) {
    int status = 1;
    bool outOfMemory = false;
    std::unique_ptr<outputBuffer> output;
    try {
        output = std::make_unique<outputBuffer>(outputSink);
        auto parser = std::make_unique<reportParser>(scanner, *output, errors, fieldPass);
        status = parser->run();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // What was converted before any failure is kept, but not a field line
    // that was not finished.
    if (output) {
        output->discardPending();
    }
    const bool written = !output || output->flush();
    if (outOfMemory) {
        writeText(errors, "out of dynamic memory\n");
        status = 1;
    }
    if (!written) {
        const std::string reason = outputSink.failureReason();
        std::string message = "error writing standard output";
        if (!reason.empty()) {
            message += ": " + reason;
        }
        writeText(errors, message + "\n");
        status = 1;
    }
    return status;
}

} // namespace pellum
