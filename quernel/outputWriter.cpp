/*
 * Holds one stdio stream that open sets and close clears, so the other members can tell from the
 * pointer whether there is still a file to write or close. The failure flag is never reset: once
 * set, print stops writing and close returns false even if its own flush and close succeed.
 */
#include "outputWriter.h"

#include <cstdarg>

outputWriter::~outputWriter() {
    if (file_ != nullptr) {
        // A failed run: keep what was written, the status is already -1.
        (void)std::fclose(file_);
    }
}

bool outputWriter::open(const std::string& name) {
    name_ = name;
    file_ = std::fopen(name.c_str(), "w");
    return file_ != nullptr;
}

bool outputWriter::print(const char* format, ...) {
    if (file_ == nullptr || failed_) {
        return fail();
    }
    va_list arguments;
    va_start(arguments, format);
    const bool written = vprint(format, arguments);
    va_end(arguments);
    return written || fail();
}

bool outputWriter::vprint(const char* format, va_list arguments) {
    return std::vfprintf(file_, format, arguments) >= 0 && std::ferror(file_) == 0;
}

bool outputWriter::close() {
    if (file_ == nullptr) {
        return fail();
    }
    // The member is cleared first because fclose ends the stream even when it fails, and the
    // destructor would otherwise close it again.
    FILE* file = file_;
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed || failed_) {
        return fail();
    }
    return true;
}

bool outputWriter::fail() {
    if (!failed_) {
        failed_ = true;
        (void)std::fprintf(stderr, "Error writing file %s\n", name_.c_str());
    }
    return false;
}
