// What the table extractors share: choosing and loading the definition file,
// and writing one output file completely or failing.
#pragma once

#include "dbStaticLib.h"
#include "dbTextOutput.h"

#include <memory>

// The definition file a run reads: the one argument, or "default.kymsdr" with
// none or with two or more.
const char* chooseDefinitionFile(int argc, char** argv);

// Opens the chosen definition file and loads it into a new root. On failure
// it reports on the tool's behalf (source path such as "../darrow") and ends
// the program with status -1 (the report names the caller's line), before any output file is
// touched. The root is released when the run ends, so that a run leaves nothing behind.
std::unique_ptr<dbRoot> loadDefinitionFile(int argc, char** argv, const char* toolSource,
                                           int line = __builtin_LINE());

// Opens an output file, or reports "Error opening file" and exits with -1. The
// extractors report file errors on standard output: make outputs with
// textOutput output(stdout).
void openOutput(textOutput& output, const char* path);

// Closes an output file, or exits with -1 when it could not be written
// completely (the output has reported it).
void finishOutput(textOutput& output);
