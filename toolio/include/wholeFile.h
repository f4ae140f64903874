// Reading an input file whole, for the programs that read a definition file
// once and work from its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why a file could not be read whole.
struct wholeFileError {
    bool opening = false; // true: it could not be opened; false: a read failed
    std::string reason;   // the system's words for the cause
};

// Reads the file at path into bytes, replacing what they held; false, with
// the cause in error, when it cannot be opened or a read fails.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, wholeFileError& error);
