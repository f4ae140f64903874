// The output file of one run, written through checked calls only.
//
// A full disk or a closed descriptor must end the run with a message, never
// with a file that looks complete: every formatted write and the final close
// are checked, and the first failure is reported once on standard error.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

class outputWriter {
  public:
    outputWriter() = default;
    ~outputWriter(); // closes without a check; only a failed run gets here open
    outputWriter(const outputWriter&) = delete;
    outputWriter& operator=(const outputWriter&) = delete;

    // Creates or truncates the file for writing as text; false when it cannot be opened.
    bool open(const std::string& name);
    // Writes formatted text; false (after reporting) when the write fails.
    bool print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Flushes and closes; false (after reporting) when that fails.
    bool close();

    const std::string& name() const { return name_; }

  private:
    bool vprint(const char* format, va_list arguments);
    bool fail();

    FILE* file_ = nullptr; // open output, null once closed
    std::string name_;     // file name, for the messages
    bool failed_ = false;  // a failure was reported already
};
