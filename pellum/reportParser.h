// Parser of the short-form report, writing the database file as it goes.
//
// The grammar and its tables are in reportGrammar.h. A reduction beside
// shifts is taken only on its lookahead tokens, so that nothing is written
// for a construct that a syntax error follows. This fixes how much output
// precedes an error: the record line once the fifth head word is read, or
// once the token after a four-word head is a FIELD_NAME; a field line once
// the token after its last word is a FIELD_NAME or an END_MARK; "\t}\n"
// once the record's end mark is read; "\n" once the end of input follows
// the last record, or as soon as the trailing end mark is read.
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
int parseReport(reportScanner& scanner, byteSink& output, byteSink& errors, bool fieldPass = true);

// Writes "Error line <lines> : <token text>\n" for the scanner's last token.
void reportSyntaxError(const reportScanner& scanner, byteSink& errors);

} // namespace pellum
