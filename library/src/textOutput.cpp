// Checked text output for the tools.
#include "dbTextOutput.h"

#include <cstdarg>
#include <sys/stat.h>
#include <unistd.h>

// Writes formatted text to a file through stdio and holds on to a failure until finish() reports
// it. Call open() first, then print() as needed, then finish(), which closes the stream and
// deletes a regular file whose output failed; the destructor only closes.
textOutput::~textOutput() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

bool textOutput::open(const char* path) {
    path_ = path;
    failed_ = false;
    stream_ = std::fopen(path, "w");
    return stream_ != nullptr;
}

void textOutput::print(const char* format, ...) {
    if (stream_ == nullptr || failed_) {
        failed_ = true;
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    if (std::vfprintf(stream_, format, arguments) < 0) {
        failed_ = true;
    }
    va_end(arguments);
}

bool textOutput::finish() {
    if (stream_ == nullptr) {
        return false;
    }
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
        failed_ = true;
    }
    if (std::fclose(stream_) != 0) {
        failed_ = true;
    }
    stream_ = nullptr;
    if (failed_) {
        struct stat status {};
        // lstat does not follow a symbolic link, so links and devices stay.
        if (lstat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            unlink(path_.c_str());
        }
    }
    return !failed_;
}
