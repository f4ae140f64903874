// A stdio stream into memory: what a call of the library or a tool's run
// prints on it (errPrintf reports, a tool's messages) is kept as text for the
// caller instead of reaching the process's own streams, or dropped with the
// stream.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class captureStream {
  public:
    captureStream();
    ~captureStream();
    captureStream(const captureStream&) = delete;
    captureStream& operator=(const captureStream&) = delete;

    // The stream, null when there was no memory for it.
    FILE* get() const { return stream_; }
    // Ends the stream and returns everything written to it; later calls give "".
    std::string take();

  private:
    char* buffer_ = nullptr; // open_memstream's buffer, grown by it
    size_t size_ = 0;        // bytes written, as open_memstream tells
    FILE* stream_ = nullptr; // open until take()
};
