// Runs a built program as a user would: in a given directory, with standard
// input from a string (empty by default), and both output streams captured.
// Shared by the end-to-end tests of the tools.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct toolResult {
    int exitStatus = -1; // as the shell sees it: 0..255, or 128 + the signal that ended it
    std::string out;     // standard output
    std::string err;     // standard error
    long peakKiB = 0;    // the most memory it held resident, in KiB (ru_maxrss)
};

toolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& directory, const std::string& input = "");

// runTool for a program that might never end by itself: SIGALRM ends it after
// `seconds` (its status is then 128 + SIGALRM).
toolResult runToolWithin(unsigned seconds, const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory);

// A fresh empty directory, removed with its contents when the object goes.
class scratchDirectory {
  public:
    scratchDirectory();
    ~scratchDirectory();
    scratchDirectory(const scratchDirectory&) = delete;
    scratchDirectory& operator=(const scratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Error reports with their source line numbers made fixed, since source lines
// move: "../darrow line 31: dbRead" becomes "../darrow line N: dbRead".
std::string withoutLineNumbers(const std::string& text);
