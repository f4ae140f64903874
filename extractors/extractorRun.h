// The work of the three table extractors, each as a function of its
// arguments and its toolIo: the program's whole behaviour, returning its exit
// status (0 or -1) instead of ending the process. argv[0] is the program name;
// with exactly one further argument that is the definition file, else
// "default.kymsdr" (read from io.definitionBytes instead when they are given,
// the messages naming the path all the same). Output files are made in
// io.outputDir, messages go to io.out and io.err as the programs print them
// to standard output and standard error, and the library's reports go to
// io.err for the length of the run. A run uses a root of its own, so runs may
// go on several threads at once as long as their output folders differ.
#pragma once

#include "toolIo.h"

// darrow: the driver table into "driver.dbd".
int darrowRun(int argc, char** argv, const toolIo& io);

// tobrin: the device table into "device.dbd".
int tobrinRun(int argc, char** argv, const toolIo& io);

// mevask: the eleven global menus, one "<menu>.dbd" each.
int mevaskRun(int argc, char** argv, const toolIo& io);
