// The report converter's whole work as one call, for the program's main and
// for programs that convert reports in-process.
#pragma once

#include "reportIo.h"

// Runs the converter as the program does with the command line `argc` and
// `argv`: with no argument after the program's name it writes the usage text
// to `output` and reads nothing; otherwise it reads the short-form report
// from the descriptor `inputFd` (with the low-level read, in blocks of at
// most 8192 bytes, larger where it is a regular file) and writes the
// database file to `output` and the error line or any failure message to
// `errors`. Returns the exit status: 0 when the usage was written or the
// report converted, 1 on any failure. Nothing ends the process, and neither
// the descriptor nor the sinks are closed: the caller checks what its sinks
// need when they are finished.
int pellumRun(int argc, char** argv, int inputFd, pellum::byteSink& output,
              pellum::byteSink& errors);
