// Checked text output for the tools.
#include "dbTextOutput.h"

#include <cstdarg>
#include <sys/stat.h>
#include <unistd.h>

// The result of closing is ignored here; only finish() tells a caller whether the last buffered
// text was written.
textOutput::~textOutput() {
    close();
}

bool textOutput::open(const std::string& path) {
    return open(std::string(), path);
}

bool textOutput::open(const std::string& directory, const std::string& name) {
    // Must precede the new path and the reset of failed_: close() uses both to decide whether the
    // previous file is removed.
    close();
    path_ = directory.empty() ? name : directory + "/" + name;
    name_ = name;
    failed_ = false;
    stream_ = std::fopen(path_.c_str(), "w");
    return stream_ != nullptr;
}

bool textOutput::print(const char* format, ...) {
    if (stream_ == nullptr || failed_) {
        return fail();
    }
    va_list arguments;
    va_start(arguments, format);
    const bool written = std::vfprintf(stream_, format, arguments) >= 0;
    va_end(arguments);
    return written || fail();
}

bool textOutput::finish() {
    if (stream_ == nullptr || failed_) {
        return fail();
    }
    // The error state has to be read before fclose, after which the stream may not be touched.
    // fclose runs even when the flush failed.
    const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const bool closed = std::fclose(stream_) == 0;
    // Cleared before fail(), whose close() would otherwise close the stream a second time.
    stream_ = nullptr;
    return (flushed && closed) || fail();
}

// Reports once per open, however many calls fail afterwards. failed_ is set before close(), which
// removes the file only then.
bool textOutput::fail() {
    if (!failed_) {
        failed_ = true;
        (void)std::fprintf(reports_, "Error writing file %s\n", name_.c_str());
    }
    close();
    return false;
}

void textOutput::close() {
    if (stream_ != nullptr) {
        (void)std::fclose(stream_);
        stream_ = nullptr;
    }
    if (failed_) {
        // Only a regular file: a device or a link in its place is not ours to remove.
        struct stat status {};
        if (lstat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            (void)unlink(path_.c_str());
        }
    }
}
