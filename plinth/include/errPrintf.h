// Error reports on the standard error stream.
#pragma once

#include "errSymbols.h"

#include <cstdint>

// Writes one line to standard error:
//   "<sourcePath> line <line>: <name> (<status>): <message>"  for a status of the table,
//   "<sourcePath> line <line>: status <status>: <message>"    for any other non-zero status,
//   "<sourcePath> line <line>: <message>"                      for -1 and 0.
// A message that ends in a line break does not get a second one.
void errPrintf(int32_t status, const char* sourcePath, int line, const char* message);
