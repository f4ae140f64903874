/*
 * Gathers stdio output in a heap buffer that is freed once, by take() or by the destructor.
 */
#include "captureStream.h"

#include <cstdlib>

captureStream::captureStream() : stream_(open_memstream(&buffer_, &size_)) {}

captureStream::~captureStream() {
    if (stream_ != nullptr) {
        (void)std::fclose(stream_);
    }
    std::free(buffer_);
}

std::string captureStream::take() {
    if (stream_ == nullptr) {
        return {};
    }
    // Closing a memory stream only flushes into memory the stream owns.
    (void)std::fclose(stream_);
    stream_ = nullptr;
    // open_memstream brings buffer_ and size_ up to date on the close, so the copy has to come
    // after it.
    std::string text = buffer_ != nullptr ? std::string(buffer_, size_) : std::string();
    std::free(buffer_);
    buffer_ = nullptr;
    size_ = 0;
    return text;
}
