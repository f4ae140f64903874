// One file under inspection: its bytes, the walk over them, what the
// conversion programs would make of it, and the verdict that becomes the exit
// status.
#pragma once

#include "dbFileWalk.h"
#include "programChecks.h"

#include <cstdint>
#include <string>
#include <vector>

// Exit statuses of the inspector.
enum : int {
    inspectClean = 0,      // dbRead accepts the file, nothing is wrong with it, and no
                           // program refuses it
    inspectProblems = 1,   // problems were found, or a program refuses the file (listed with
                           // the view)
    inspectUnreadable = 2, // the file cannot be read at all, or the command line is wrong
};

struct inspection {
    std::string path;           // as given on the command line
    std::vector<uint8_t> bytes; // the file up to where the walk stops
    dbFileWalk walk;
    std::vector<programCheck> programs; // darrow, tobrin, mevask, quernel
    // What the command line asks of the file that it does not hold.
    std::vector<std::string> requestProblems;
};

// Reads and walks the file and checks it for the programs; false with a
// message when it cannot be read.
bool inspectFile(const std::string& path, inspection* target, std::string* error);

// The exit status the file deserves: clean, problems, or unreadable when not
// even the first header could be trusted.
int verdictOf(const inspection& file);

// The verdict on the file in words, one line without a line break; the
// request problems are left to the view.
std::string verdictText(const inspection& file);
