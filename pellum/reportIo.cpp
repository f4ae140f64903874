/*
 * Moves bytes between file descriptors and memory, gathering output into large writes. Appended
 * bytes stay pending behind the committed ones; flush() hands the sink only the committed front
 * and slides the pending rest down. makeRoom() flushes first and enlarges the storage only if that
 * frees too little. Once a write fails, later flushes drop their committed bytes.
 */
#include "reportIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pellum {

fdSource::fdSource(int fd) : fd_(fd) {
    struct stat status {};
    // A failed fstat counts as not regular, which keeps reads at the usual size.
    regularFile_ = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

long fdSource::readSome(char* destination, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(fd_, destination, capacity);
        // An interrupted read has read nothing and is no error of the input.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return count < 0 ? -1 : static_cast<long>(count);
    }
}

bool fdSink::writeAll(const char* data, std::size_t size) {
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

std::string fdSink::failureReason() const {
    return lastErrno_ != 0 ? std::strerror(lastErrno_) : std::string();
}

void outputBuffer::freeStorage::operator()(char* storage) const {
    std::free(storage);
}

outputBuffer::outputBuffer(byteSink& sink, std::size_t capacity)
    : sink_(sink), storage_(static_cast<char*>(std::malloc(capacity))), capacity_(capacity) {
    if (!storage_) {
        throw std::bad_alloc();
    }
}

bool outputBuffer::flush() {
    if (committed_ == 0) {
        return !failed_;
    }
    if (!failed_ && !sink_.writeAll(storage_.get(), committed_)) {
        failed_ = true;
    }
    // Committed bytes are gone either way; pending ones move to the front.
    std::memmove(storage_.get(), storage_.get() + committed_, used_ - committed_);
    used_ -= committed_;
    committed_ = 0;
    return !failed_;
}

void outputBuffer::makeRoom(std::size_t size) {
    flush();
    if (size <= capacity_ - slack - used_) {
        return;
    }
    // Pending bytes fill the buffer: a long field line.
    const std::size_t capacity = std::max(2 * capacity_, used_ + size + slack);
    // With 262144 bytes of capacity, 200000 pending and 100000 requested, 62080 are free, so the
    // capacity doubles to 524288. If realloc fails, storage_ still owns the old block.
    char* storage = static_cast<char*>(std::realloc(storage_.get(), capacity));
    if (storage == nullptr) {
        throw std::bad_alloc();
    }
    (void)storage_.release();
    // realloc has already disposed of the old block; without the release, reset() would free it
    // again.
    storage_.reset(storage);
    capacity_ = capacity;
}

} // namespace pellum
