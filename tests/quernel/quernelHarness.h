// Running the built quernel as a user would: in a fresh directory of its own,
// with both streams and the exit status captured.
#pragma once

#include "kymsdrBuilder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quernelTest {

// A fresh temporary directory, removed with everything in it at the end.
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

struct runResult {
    int exitStatus = -1; // as the shell sees it: -1 is 255
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs quernel with the arguments in directory; its streams go to files outside it.
runResult runQuernel(const std::filesystem::path& directory,
                     const std::vector<std::string>& arguments);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

// Replaces the number of every "line <n>:" by N, since source lines may move.
std::string withoutLineNumbers(const std::string& text);

// ---- Definition files -------------------------------------------------------

// The fields one after the other behind the record name, each in a slot of its
// own; recSize covers them all.
kymsdr::recordTypeSpec laidOut(std::vector<kymsdr::fieldSpec> fields);

// NAME, DESC and FLNK: the common fields that every record type starts with.
std::vector<kymsdr::fieldSpec> commonFields();
// The common fields followed by the record type's own.
std::vector<kymsdr::fieldSpec> withCommonFields(const std::vector<kymsdr::fieldSpec>& own);

// A file with the one record type at index 1, and its menus when given.
kymsdr::fileBuilder oneRecordType(const std::string& name, const kymsdr::recordTypeSpec& type,
                                  const std::optional<kymsdr::menuList>& menus = std::nullopt);

// The recordtype statement of name around the field blocks.
std::string recordTypeText(const std::string& name, const std::string& blocks);

} // namespace quernelTest
