// Error reports on the standard error stream, or on the stream the calling
// thread has set for them.
#pragma once

#include "errSymbols.h"

#include <cstdint>
#include <cstdio>

// Writes one line to the calling thread's report stream (standard error unless
// errSetThreadStream says otherwise):
//   "<sourcePath> line <line>: <name> (<status>): <message>"  for a status of the table,
//   "<sourcePath> line <line>: status <status>: <message>"    for any other non-zero status,
//   "<sourcePath> line <line>: <message>"                      for -1 and 0.
// A message that ends in a line break does not get a second one.
void errPrintf(int32_t status, const char* sourcePath, int line, const char* message);

// Sets the stream errPrintf writes to on the calling thread (null: standard
// error again) and returns the previous one (null when it was standard error).
// Each thread has its own, so that runs on several threads keep their reports
// apart; the stream must stay open while it is set.
FILE* errSetThreadStream(FILE* stream);
