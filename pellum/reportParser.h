// Parser of the short-form report, writing the database file as it goes.
//
// The report grammar (nonterminals in lower case, tokens in capitals):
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
// It is parsed LALR(1). A state whose only action is one reduction reduces
// without reading a token; a reduction beside shifts is taken only on its
// lookahead tokens and on no others, so that nothing is written for a
// construct that a syntax error follows. This fixes how much output precedes
// an error: the record line once the fifth head word is read, or once the
// token after a four-word head is a FIELD_NAME; a field line once the token
// after its last word is a FIELD_NAME or an END_MARK; "\t}\n" once the
// record's end mark is read; "\n" once the end of input follows the last
// record, or as soon as the trailing end mark is read.
#pragma once

#include "reportIo.h"
#include "reportScanner.h"

#include <string>
#include <string_view>

namespace pellum {

// Runs the whole conversion: tokens from `scanner`, the database file to
// `output`, the error line or any failure message to `errors`. Returns 0 when
// the report was accepted and written, 1 when it stopped at a syntax error,
// a scanner failure, exhausted memory or a failed write of the output.
// `fieldPass` false takes every token one by one, without the second pass
// (fieldPass.h): the same conversion, slower, to check the pass against.
int parseReport(reportScanner& scanner, byteSink& output, byteSink& errors,
                bool fieldPass = true);

// Writes "Error line <lines> : <token text>\n" for the scanner's last token.
void reportSyntaxError(const reportScanner& scanner, byteSink& errors);

} // namespace pellum
