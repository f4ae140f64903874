// A text output file whose every write is checked, for the conversion tools.
//
// A tool writes its statements through textOutput::print and ends with
// finish(); any failed write (a full disk, a closed pipe) makes finish() fail,
// so an incomplete output is never reported as success.
#pragma once

#include <cstdio>
#include <string>

class textOutput {
  public:
    textOutput() = default;
    ~textOutput();
    textOutput(const textOutput&) = delete;
    textOutput& operator=(const textOutput&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    bool open(const char* path);

    // Formatted output; failures are remembered for finish().
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Flushes and closes the file; true only when every byte reached it. On
    // failure a partly written regular file is removed, so that no truncated
    // output is left to be mistaken for a complete one.
    bool finish();

    const std::string& path() const { return path_; }

  private:
    FILE* stream_ = nullptr;
    std::string path_;
    bool failed_ = false;
};
