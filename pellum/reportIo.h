// Byte sources and sinks of the report converter, and its buffered output.
//
// The scanner and the parser see only these interfaces, so the program can
// work on its standard streams while tests and the fuzz target feed bytes
// from memory and collect what would have been written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pellum {

// Where the report's bytes come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads at most `capacity` bytes into `destination`; returns how many were
    // read, 0 at end of input, or -1 on an error.
    virtual long readSome(char* destination, std::size_t capacity) = 0;
};

// Where output bytes go.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes all `size` bytes; false when any of them could not be written.
    virtual bool writeAll(const char* data, std::size_t size) = 0;
    // Why the last failed write failed, for the message the user sees.
    virtual std::string failureReason() const { return {}; }
};

// Reads a file descriptor with the low-level read(), retrying interrupted reads.
class FdSource final : public ByteSource {
  public:
    explicit FdSource(int fd) : fd_(fd) {}
    long readSome(char* destination, std::size_t capacity) override;

  private:
    int fd_; // descriptor read from, not owned
};

// Writes a file descriptor with write(), completing partial writes.
class FdSink final : public ByteSink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool writeAll(const char* data, std::size_t size) override;
    std::string failureReason() const override;

  private:
    int fd_;            // descriptor written to, not owned
    int lastErrno_ = 0; // errno of the last failed write
};

// Collects everything written, for tests and the fuzz target.
class StringSink final : public ByteSink {
  public:
    bool writeAll(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text; // all bytes written so far
};

// Gathers small writes into large ones. After the first failed write every
// further write is dropped and failed() stays true, so callers may check once
// per step rather than after every piece of a line.
class OutputBuffer {
  public:
    static constexpr std::size_t defaultCapacity = std::size_t{64} * 1024;

    explicit OutputBuffer(ByteSink& sink, std::size_t capacity = defaultCapacity);

    void append(std::string_view text) {
        if (text.size() <= capacity_ - used_) {
            text.copy(storage_.get() + used_, text.size());
            used_ += text.size();
        } else {
            appendSlow(text);
        }
    }
    // Hands everything held to the sink; false once any write has failed.
    bool flush();
    bool failed() const { return failed_; }
    const ByteSink& sink() const { return sink_; }

  private:
    void appendSlow(std::string_view text);

    ByteSink& sink_;                  // receiver of the gathered bytes
    std::unique_ptr<char[]> storage_; // gathered bytes not yet written
    std::size_t capacity_;            // size of storage_
    std::size_t used_ = 0;            // bytes of storage_ in use
    bool failed_ = false;             // a write to the sink has failed
};

} // namespace pellum
