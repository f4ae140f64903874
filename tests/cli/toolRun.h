// Runs a built program as a user would: in a given directory, with standard
// input from a file or empty, and both output streams captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct toolResult {
    int exitStatus = -1; // as the shell sees it (0..255), or -1 when it did not exit
    std::string out;     // standard output
    std::string err;     // standard error
};

toolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& directory, const std::string& input = "");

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

// Error report lines with the source line number taken out:
// "../darrow line 31: dbRead" becomes "../darrow: dbRead".
std::string withoutLineNumbers(const std::string& text);
