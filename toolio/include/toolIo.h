// Where one run of a conversion tool reads and writes, and its two message
// streams: what a tool's work needs besides its arguments, so that a program
// can run the tools' work in-process, on several threads, with each run's
// files and messages kept apart.
//
// A default toolIo is the program run from a shell: standard output and
// error, the current directory, the definition file read from its path.
#pragma once

#include "errPrintf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Where one run of a tool reads and writes, and its two message streams.
struct toolIo {
    // The tool's standard output.
    FILE* out = stdout;
    // The tool's standard error; the library's reports go here too during the run.
    FILE* err = stderr;
    // Folder of the output files; empty: the current directory.
    std::string outputDir;
    // The definition file already read into memory, or null to open the path
    // named by the arguments.
    const std::vector<uint8_t>* definitionBytes = nullptr;
};

// Points the calling thread's errPrintf reports at a stream for the life of
// the object, and puts the previous stream back when it goes.
class errStreamScope {
  public:
    explicit errStreamScope(FILE* stream) : previous_(errSetThreadStream(stream)) {}
    ~errStreamScope() { (void)errSetThreadStream(previous_); }
    errStreamScope(const errStreamScope&) = delete;
    errStreamScope& operator=(const errStreamScope&) = delete;

  private:
    FILE* previous_; // the stream before, null for standard error
};

// A stream into memory, for the messages of one run: appended to a text
// when it ends, or dropped with it.
class messageStream {
  public:
    messageStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~messageStream() {
        if (stream_ != nullptr) {
            (void)std::fclose(stream_);
        }
        std::free(buffer_);
    }
    messageStream(const messageStream&) = delete;
    messageStream& operator=(const messageStream&) = delete;

    FILE* get() const { return stream_; }

    // Ends the stream and appends what was written to `text`.
    void moveTo(std::string& text) {
        if (stream_ == nullptr) {
            return;
        }
        (void)std::fclose(stream_);
        stream_ = nullptr;
        if (buffer_ != nullptr) {
            text.append(buffer_, size_);
        }
    }

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* stream_;
};
