#include "reportIo.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pellum {

long FdSource::readSome(char* destination, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(fd_, destination, capacity);
        // An interrupted read has read nothing and is no error of the input.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return count < 0 ? -1 : static_cast<long>(count);
    }
}

bool FdSink::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(fd_, data, size);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            lastErrno_ = errno;
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

std::string FdSink::failureReason() const {
    return lastErrno_ != 0 ? std::strerror(lastErrno_) : std::string();
}

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t capacity)
    : sink_(sink), storage_(std::make_unique<char[]>(capacity)), capacity_(capacity) {}

bool OutputBuffer::flush() {
    if (!failed_ && used_ > 0 && !sink_.writeAll(storage_.get(), used_)) {
        failed_ = true;
    }
    used_ = 0;
    return !failed_;
}

void OutputBuffer::appendSlow(std::string_view text) {
    if (failed_) {
        return;
    }
    // Fill what room is left so that the sink always gets full blocks.
    const std::size_t room = capacity_ - used_;
    text.copy(storage_.get() + used_, room);
    used_ += room;
    text.remove_prefix(room);
    if (!flush()) {
        return;
    }
    if (text.size() >= capacity_) {
        if (!sink_.writeAll(text.data(), text.size())) {
            failed_ = true;
        }
        return;
    }
    text.copy(storage_.get(), text.size());
    used_ = text.size();
}

} // namespace pellum
