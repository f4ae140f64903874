// Reading an input file whole, for the programs that read a definition file
// once and work from its bytes.
#pragma once

#include "dbStaticLib.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why a file could not be read whole.
struct wholeFileError {
    bool opening = false; // true: it could not be opened; false: a read failed
    std::string reason;   // the system's words for the cause
};

// Reads the file at path into bytes, replacing what they held; false, with
// the cause in error, when it cannot be opened or a read fails.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, wholeFileError& error);

// The bytes read, as text.
inline std::string_view textOf(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads the definition file at path into bytes through the reader's header
// checks (dbReadFileBytes with limit), so that no stream is read past a
// header that cannot be trusted; false, with the cause in error, when it
// cannot be opened or a read fails. A copy ended by a header is no failure:
// the reader or the walk refuses the same header in bytes. fileSize, when
// given, receives the size of the file: the bytes read, or for a regular file
// whose copy a header ended, its size on disk.
bool readDefinitionFile(const std::string& path, std::vector<uint8_t>& bytes, dbCopyLimit limit,
                        wholeFileError& error, int64_t* fileSize = nullptr);
