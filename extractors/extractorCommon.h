// What the table extractors share besides the loading of their input: the
// choice of the definition file and the opening of an output file.
#pragma once

#include "dbTextOutput.h"
#include "extractorRefusals.h"
#include "toolIo.h"

// The definition file a run reads: the one argument, or "default.kymsdr" with
// none or with two or more.
const char* chooseDefinitionFile(int argc, char** argv);

// Opens the output file name in io.outputDir, or reports "Error opening file"
// with the name on io.out and gives false. The extractors report their file
// errors on standard output: make outputs with textOutput output(io.out).
bool openOutput(textOutput& output, const toolIo& io, const char* name);

// Prints the reasons of a refusal on io.err, one line each; true when there
// are none and the run goes on.
bool printRefusal(const fileRefusal& refusal, const toolIo& io);
