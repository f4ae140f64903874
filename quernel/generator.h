// The run of the record type definition generator: arguments, input files, the
// choice of record type, its own menus and the frame of the recordtype statement.
#pragma once

#include "runState.h"

// Writes the menus of the record type that its fields use, and fills
// run.menuNames with the name each was written under.
bool writeRecordMenus(runState& run, const typeDes& type, const recMenus& menus);

// The whole program; returns the exit status, 0 or -1.
int quernelMain(int argc, char** argv);
