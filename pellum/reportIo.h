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
class byteSource {
  public:
    virtual ~byteSource() = default;
    // Reads at most `capacity` bytes into `destination`; returns how many were
    // read, 0 at end of input, or -1 on an error.
    virtual long readSome(char* destination, std::size_t capacity) = 0;
    // Whether reads may ask for more than the scanner's usual size: only
    // where the size of the reads changes nothing but their number, as on a
    // regular file. A pipe or a terminal is read as it always was.
    virtual bool allowsLargeReads() const { return false; }
};

// Where output bytes go: the database file, or the messages. A caller that
// runs the converter in-process implements it to keep the bytes where it
// wants them (a file of its own, memory). The converter hands the database
// file over in large blocks, in order, and writes no more of it once a write
// has failed; it never closes a sink, and uses one from one thread only.
class byteSink {
  public:
    virtual ~byteSink() = default;
    // Writes all `size` bytes; false when any of them could not be written.
    virtual bool writeAll(const char* data, std::size_t size) = 0;
    // Why the last failed write failed, for the message the user sees
    // ("error writing standard output: <reason>"); may be empty.
    virtual std::string failureReason() const { return {}; }
};

// Reads a file descriptor with the low-level read(), retrying interrupted
// reads; large reads are allowed when it is a regular file.
class fdSource final : public byteSource {
  public:
    explicit fdSource(int fd);
    long readSome(char* destination, std::size_t capacity) override;
    bool allowsLargeReads() const override { return regularFile_; }

  private:
    int fd_;           // descriptor read from, not owned
    bool regularFile_; // fstat says it is a regular file
};

// Writes a file descriptor with write(), completing partial writes.
class fdSink final : public byteSink {
  public:
    explicit fdSink(int fd) : fd_(fd) {}
    bool writeAll(const char* data, std::size_t size) override;
    std::string failureReason() const override;

  private:
    int fd_;            // descriptor written to, not owned
    int lastErrno_ = 0; // errno of the last failed write
};

// Collects everything written, for tests and the fuzz target.
class stringSink final : public byteSink {
  public:
    bool writeAll(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text; // all bytes written so far
};

// Gathers small writes into large ones. Bytes are appended pending and
// become part of the output only when committed: a line can be built while
// its end is not yet known to be good, and dropped if it is not. Pending
// bytes stay in the buffer, which grows when they fill it: a field line of
// any length is held once, in memory that is touched only as it is written
// (large blocks are grown by the allocator in place or by remapping, not by
// a copy beside the old one). After the first
// failed write every further write is dropped and failed() stays true, so
// callers may check once per step rather than after every piece of a line.
class outputBuffer {
  public:
    // Twice the most the second pass reserves at once (fieldPass.cpp), so
    // that every write hands over at least half the buffer.
    static constexpr std::size_t defaultCapacity = std::size_t{256} * 1024;
    // Bytes that may be written past the end of a reservation.
    static constexpr std::size_t slack = 64;

    explicit outputBuffer(byteSink& sink, std::size_t capacity = defaultCapacity);

    // Room for `size` bytes, and `slack` more, after the pending ones;
    // returns where they go. advance() then adds those written.
    char* reserve(std::size_t size) {
        if (size > capacity_ - slack - used_) {
            makeRoom(size);
        }
        return storage_.get() + used_;
    }
    void advance(std::size_t size) { used_ += size; }
    void append(std::string_view text) {
        text.copy(reserve(text.size()), text.size());
        used_ += text.size();
    }
    // Pending bytes become output.
    void commit() { committed_ = used_; }
    // Writing in place, for a loop that keeps its position in a register:
    // where the pending bytes start and end, and the ends of those written
    // and committed since, both within the last reservation.
    const char* pendingStart() const { return storage_.get() + committed_; }
    char* pendingEnd() { return storage_.get() + used_; }
    void advanceTo(const char* end) { used_ = static_cast<std::size_t>(end - storage_.get()); }
    void commitTo(const char* end) { committed_ = static_cast<std::size_t>(end - storage_.get()); }
    // Pending bytes are dropped.
    void discardPending() { used_ = committed_; }
    std::size_t pendingSize() const { return used_ - committed_; }

    // Hands the committed bytes to the sink; false once any write has failed.
    bool flush();
    bool failed() const { return failed_; }

  private:
    struct freeStorage {
        void operator()(char* storage) const;
    };

    void makeRoom(std::size_t size);

    byteSink& sink_; // receiver of the committed bytes
    std::unique_ptr<char, freeStorage>
        storage_;               // committed bytes not yet written, then pending ones
    std::size_t capacity_;      // size of storage_
    std::size_t used_ = 0;      // bytes of storage_ in use
    std::size_t committed_ = 0; // of which committed
    bool failed_ = false;       // a write to the sink has failed
};

} // namespace pellum
