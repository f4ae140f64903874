// The grammar of the short-form report and its LALR(1) tables, shared by
// the parser's table loop (reportParser.cpp) and the steps it takes at once
// at a field's or a record's boundary (boundarySteps.h).
//
// The grammar (nonterminals in lower case, tokens in capitals; what a
// rule writes when it is reduced on the right):
//    1 report         : preamble record_list trailer      write "\n"
//    2 trailer        : (empty)
//    3                | END_MARK
//    4 preamble       : (empty)
//    5                | preamble_words END_MARK
//    6                | END_MARK
//    7                | preamble_words
//    8 preamble_words : preamble_words WORD
//    9                | WORD
//   10 record_list    : record_list record_block
//   11                | record_block
//   12 record_block   : record_head field_list END_MARK   write "\t}\n"
//   13 record_head    : PV_TAG WORD TYPE_TAG WORD WORD    write the record line
//   14                | PV_TAG WORD TYPE_TAG WORD         write the record line
//   15 field_list     : field_entry
//   16                | field_list field_entry
//   17 field_entry    : field_start value_words           write the field line
//   18 field_start    : FIELD_NAME                        empty the field text
//   19 value_words    : (empty)
//   20                | value_words value_word
//   21 value_word     : WORD                              add the word to the field text
//
// A state whose only action is one reduction reduces without reading a
// token; a reduction beside shifts is taken only on its lookahead tokens
// and on no others, so that nothing is written for a construct that a
// syntax error follows (reportParser.h says what that means for the output).
#pragma once

#include "reportScanner.h"

#include <array>
#include <cstdint>

namespace pellum::grammar {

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
inline constexpr std::array<grammarRule, 22> rules = {{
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
inline constexpr parserAction acceptAction = INT8_MAX;
constexpr parserAction shift(parserState to) {
    return static_cast<parserAction>(to);
}
constexpr parserAction reduce(int rule) {
    return static_cast<parserAction>(-rule);
}
inline constexpr parserAction err = 0;

// Actions of the states that need a lookahead token, by terminal; the other
// states have one reduction and no actions.
// clang-format off
inline constexpr parserAction actions[stateCount][terminalCount] = {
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
inline constexpr std::array<std::uint8_t, stateCount> onlyReduction = {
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
inline constexpr std::array<parserState, 12> gotoStates = {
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

constexpr parserState gotoState(parserState from, nonterminal symbol) {
    if (symbol == nRecordBlock && from == sPreamble) {
        return sFirstRecordBlock;
    }
    if (symbol == nFieldEntry && from == sRecordHead) {
        return sFirstFieldEntry;
    }
    return gotoStates[symbol];
}

constexpr terminal terminalOf(int token) {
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

} // namespace pellum::grammar
