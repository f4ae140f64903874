// A text output file whose every write is checked, for the conversion tools.
//
// A tool writes its statements through print() and ends with finish(). The
// first failed write (a full disk, a closed pipe) is reported once, as
// "Error writing file <name>", on the stream the tool reports its file errors
// on; from then on print() and finish() fail, and the partly written file is
// removed when it is a regular file, so that a truncated output is never left
// to pass for a complete one.
#pragma once

#include <cstdio>
#include <string>

// One output file of a tool, written through checked writes.
class textOutput {
  public:
    // Nothing open yet; a failed write will be reported on reports.
    explicit textOutput(FILE* reports = stderr) : reports_(reports) {}
    // Closes a file still open; a file whose write failed is removed.
    ~textOutput();
    textOutput(const textOutput&) = delete;
    textOutput& operator=(const textOutput&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    bool open(const std::string& path);
    // The same for the file name in directory (empty: the current one); the
    // reports name the file as name alone, as a run in that directory would.
    bool open(const std::string& directory, const std::string& name);

    // Formatted output; false once any write has failed.
    bool print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Flushes and closes the file; true only when every byte reached it.
    bool finish();

    // The path last opened.
    const std::string& path() const { return path_; }

  private:
    // Reports the first failed write, closes and removes the file; returns false.
    bool fail();
    // Closes the file when one is open, and removes it once a write has failed.
    void close();

    FILE* reports_;          // where a failed write is reported
    FILE* stream_ = nullptr; // the open file, null once closed
    std::string path_;       // the file opened
    std::string name_;       // its name in the reports
    bool failed_ = false;    // a write failed (and was reported)
};
