#include "reportParser.h"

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
// being read is built as a pending line in the output, "\t\tfield(NAME,\""
// followed by the field text; it is committed when the field is reduced and
// dropped if an error comes first.
class reportParser {
  public:
    reportParser(reportScanner& scanner, outputBuffer& output, byteSink& errors)
        : scanner_(scanner), output_(output), errors_(errors) {}

    int run();

  private:
    static constexpr std::size_t stackRoom = 500;

    bool push(parserState state);
    void runAction(int rule, std::size_t first);
    void startField(std::string_view fieldName, bool readableSlack);
    void addValueWord(std::string_view word, bool hasDot, bool readableSlack);
    void endField();
    void startNextField(std::string_view fieldName, std::string_view words);
    int readPastFieldWords();
    int stop();

    reportScanner& scanner_;
    outputBuffer& output_;
    byteSink& errors_;
    std::size_t top_ = 0;                         // index of the current state
    std::array<parserState, stackRoom> states_{}; // the parse stack
    std::array<std::string, stackRoom> values_{}; // one text per stack entry
    std::size_t fieldTextStart_ = 0;              // pending bytes before the field text
};

bool reportParser::push(parserState state) {
    if (top_ + 1 >= stackRoom) {
        writeText(errors_, "parse stack exhausted\n");
        return false;
    }
    states_[++top_] = state;
    return true;
}

// Copies `text` to `to` in whole steps of `slack` bytes, rounding its size
// up, when `readableSlack` says that so much can be read after it; the
// output has as much room after every reservation. Short, varying sizes
// are the common case, and fixed-size steps spare them a library call.
static_assert(reportScanner::tokenSlack >= outputBuffer::slack);
void copyText(char* to, std::string_view text, bool readableSlack) {
    if (!readableSlack) {
        std::memcpy(to, text.data(), text.size());
        return;
    }
    for (std::size_t at = 0; at < text.size(); at += outputBuffer::slack) {
        std::memcpy(to + at, text.data() + at, outputBuffer::slack);
    }
}

// `readableSlack`: the text given comes from the scanner's buffer, with
// tokenSlack characters after it that may be read.
void reportParser::startField(std::string_view fieldName, bool readableSlack) {
    output_.append("\t\tfield(");
    copyText(output_.reserve(fieldName.size()), fieldName, readableSlack);
    output_.advance(fieldName.size());
    output_.append(",\"");
    fieldTextStart_ = output_.pendingSize();
}

void reportParser::addValueWord(std::string_view word, bool hasDot, bool readableSlack) {
    const linkOptionDots option = hasDot ? findLinkOption(word) : linkOptionDots{};
    const bool blank = !option.found() && output_.pendingSize() != fieldTextStart_;
    // The blank is always stored and kept only when wanted: the word
    // overwrites it otherwise.
    char* text = output_.reserve(word.size() + 1);
    *text = ' ';
    text += blank ? 1 : 0;
    copyText(text, word, readableSlack);
    if (option.found()) {
        text[option.firstDot] = ' ';
        text[option.secondDot] = ' ';
    }
    output_.advance(word.size() + (blank ? 1 : 0));
}

// endField(), then startField() and addValueWord() of the new field's first
// plain words, both from the scanner's buffer: one reservation for it all.
void reportParser::startNextField(std::string_view fieldName, std::string_view words) {
    static constexpr std::string_view fieldEnd = "\")\n";
    static constexpr std::string_view fieldStart = "\t\tfield(";
    static constexpr std::string_view nameEnd = ",\"";
    char* text = output_.reserve(fieldEnd.size() + fieldStart.size() + fieldName.size() +
                                 nameEnd.size() + words.size());
    std::memcpy(text, fieldEnd.data(), fieldEnd.size());
    output_.advance(fieldEnd.size());
    output_.commit();
    text += fieldEnd.size();
    std::memcpy(text, fieldStart.data(), fieldStart.size());
    text += fieldStart.size();
    copyText(text, fieldName, true);
    text += fieldName.size();
    std::memcpy(text, nameEnd.data(), nameEnd.size());
    text += nameEnd.size();
    output_.advance(fieldStart.size() + fieldName.size() + nameEnd.size());
    fieldTextStart_ = output_.pendingSize();
    copyText(text, words, true);
    output_.advance(words.size());
}

void reportParser::endField() {
    output_.append("\")\n");
    output_.commit();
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
        output_.append("\trecord(");
        output_.append(values_[first + 3]);
        output_.append(",\"");
        output_.append(values_[first + 1]);
        output_.append("\") {\n");
        output_.commit();
        break;
    case 17:
        endField();
        break;
    case 18:
        startField(values_[first], false);
        break;
    case 21: {
        const std::string& word = values_[first];
        addValueWord(word, word.find('.') != std::string::npos, false);
        break;
    }
    default:
        break;
    }
}

// Most tokens are the words and names of fields, so the two steps that bring
// the stack back to the same field state are taken here directly:
//  - a WORD is shifted and reduced by rules 21 and 20 to value_words again;
//    a run of plain words joined by single blanks is all of those steps at
//    once, and its text is the field text they add;
//  - a FIELD_NAME after a field that is not the record's first reduces the
//    field by rules 17 and 16, is shifted, and is reduced by rules 18 and 19
//    back to field_start value_words.
// The first other token is returned for the general loop.
int reportParser::readPastFieldWords() {
    const bool laterField = states_[top_ - 2] == sFieldList;
    std::string_view name;
    std::string_view words;
    for (;;) {
        // Taken only where the next token is a FIELD_NAME, so where the plain
        // words have all been taken.
        if (laterField && !output_.failed() && scanner_.takeFieldLine(name, words)) {
            startNextField(name, words);
            continue;
        }
        words = scanner_.takePlainWords();
        if (!words.empty()) {
            addValueWord(words, false, true);
            continue;
        }
        const int token = scanner_.nextReportToken();
        if (token == WORD) {
            addValueWord(scanner_.tokenText(), scanner_.tokenMayHoldLinkOption(), true);
        } else if (token == FIELD_NAME && laterField && !output_.failed()) {
            endField();
            startField(scanner_.tokenText(), true);
        } else {
            return token;
        }
    }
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
        const parserState state = states_[top_];
        int rule = onlyReduction[state];
        if (rule == 0) {
            if (!haveLookahead) {
                const int token =
                    state == sValueWords ? readPastFieldWords() : scanner_.nextReportToken();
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

linkOptionDots findLinkOption(std::string_view word) {
    // The options in the order they are searched for, each at its first
    // place; every one starts with a dot, so only dots need a look.
    static constexpr std::string_view options[] = {".PP.MS", ".PP.NMS", ".NPP.MS", ".NPP.NMS"};
    std::size_t places[4] = {std::string_view::npos, std::string_view::npos, std::string_view::npos,
                             std::string_view::npos};
    for (std::size_t at = 0; at + 6 <= word.size(); ++at) {
        if (word[at] != '.' || (word[at + 1] != 'P' && word[at + 1] != 'N')) {
            continue;
        }
        const std::string_view rest = word.substr(at);
        for (std::size_t option = 0; option < 4; ++option) {
            if (places[option] == std::string_view::npos && rest.starts_with(options[option])) {
                places[option] = at;
            }
        }
        if (places[0] != std::string_view::npos) {
            break; // nothing is searched for before the first option
        }
    }
    for (std::size_t option = 0; option < 4; ++option) {
        if (places[option] != std::string_view::npos) {
            return {places[option], places[option] + (option < 2 ? 3 : 4)};
        }
    }
    return {};
}

void appendValueWord(std::string& fieldText, std::string_view word) {
    const linkOptionDots option = findLinkOption(word);
    if (!option.found() && !fieldText.empty()) {
        fieldText.push_back(' ');
    }
    const std::size_t base = fieldText.size();
    fieldText.append(word);
    if (option.found()) {
        fieldText[base + option.firstDot] = ' ';
        fieldText[base + option.secondDot] = ' ';
    }
}

int parseReport(reportScanner& scanner, byteSink& outputSink, byteSink& errors) {
    int status = 1;
    bool outOfMemory = false;
    std::unique_ptr<outputBuffer> output;
    try {
        output = std::make_unique<outputBuffer>(outputSink);
        auto parser = std::make_unique<reportParser>(scanner, *output, errors);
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
