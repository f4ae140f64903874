/*
 * Reads a file into a byte vector, either in plain blocks or through dbReadFileBytes, and turns a
 * failure into a wholeFileError. The stream closes itself on every return path.
 */
#include "wholeFile.h"

#include "dbToolInput.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <system_error>

namespace {

// To be called straight after the failing call, before another one can change errno.
std::string lastError() {
    return std::generic_category().message(errno);
}

} // namespace

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, wholeFileError& error) {
    const inputFile stream(std::fopen(path.c_str(), "rb"));
    if (!stream) {
        error = {true, lastError()};
        return false;
    }
    // A failed open leaves bytes as they were; a failed read leaves the part read so far.
    bytes.clear();
    uint8_t block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, stream.get())) > 0;) {
        bytes.insert(bytes.end(), block, block + got);
    }
    if (std::ferror(stream.get()) != 0) {
        error = {false, lastError()};
        return false;
    }
    return true;
}

bool readDefinitionFile(const std::string& path, std::vector<uint8_t>& bytes, dbCopyLimit limit,
                        wholeFileError& error, int64_t* fileSize) {
    const inputFile stream(std::fopen(path.c_str(), "rb"));
    if (!stream) {
        error = {true, lastError()};
        return false;
    }
    const bool ended = dbReadFileBytes(stream.get(), bytes, limit) != 0;
    // An early end counts as a failure only when the stream has its error flag set; otherwise the
    // shortened copy is returned as a success.
    if (ended && std::ferror(stream.get()) != 0) {
        error = {false, lastError()};
        return false;
    }
    if (fileSize != nullptr) {
        *fileSize = static_cast<int64_t>(bytes.size());
        struct stat status = {};
        // If fstat fails or the input is a pipe, say, the count of bytes read stands.
        if (ended && ::fstat(fileno(stream.get()), &status) == 0 && S_ISREG(status.st_mode)) {
            *fileSize = static_cast<int64_t>(status.st_size);
        }
    }
    return true;
}
