// The run of the record type definition generator: arguments, input files, the
// choice of record type, its own menus and the frame of the recordtype statement.
#pragma once

#include "runState.h"
#include "toolIo.h"

// Writes the menus of the record type that its fields use, and fills
// run.menuNames with the name each was written under.
bool writeRecordMenus(runState& run, const typeDes& type, const recMenus& menus);

// The whole program as a function: argv[0] is the program name, then the
// record type name, the header's path and optionally the definition file's
// (read from io.definitionBytes instead when they are given, the messages
// naming the path all the same). The output file is made in io.outputDir,
// messages go to io.out and io.err as the program prints them to standard
// output and standard error, and the library's reports go to io.err for the
// length of the run. Returns the exit status, 0 or -1. A run uses a root of
// its own, so runs may go on several threads at once as long as their output
// folders differ.
int quernelRun(int argc, char** argv, const toolIo& io);
