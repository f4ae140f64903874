// One file under inspection: its bytes, the walk over them, and the verdict
// that becomes the exit status.
#pragma once

#include "dbFileWalk.h"

#include <cstdint>
#include <string>
#include <vector>

// Exit statuses of the inspector.
enum : int {
    inspectClean = 0,      // dbRead accepts the file and nothing is wrong with it
    inspectProblems = 1,   // problems were found (listed with the view)
    inspectUnreadable = 2, // the file cannot be read at all, or the command line is wrong
};

struct inspection {
    std::string path;           // as given on the command line
    std::vector<uint8_t> bytes; // the file up to where the walk stops
    dbFileWalk walk;
};

// Reads and walks the file; false with a message when it cannot be read.
bool inspectFile(const std::string& path, inspection* target, std::string* error);

// The exit status the walk deserves: clean, problems, or unreadable when not
// even the first header could be trusted.
int verdictOf(const dbFileWalk& walk);

// The verdict in words, one line without a line break.
std::string verdictText(const dbFileWalk& walk);
