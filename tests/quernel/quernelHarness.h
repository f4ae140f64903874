// Running the built quernel as a user would: in a fresh directory of its own,
// with both streams and the exit status captured.
#pragma once

#include "kymsdrBuilder.h"
#include "toolRun.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quernelTest {

// Running quernel in fresh directories goes through the shared tool runner.
using ::readFile;
using ::scratchDirectory;
using ::withoutLineNumbers;
using ::writeFile;
using runResult = toolResult;

// Runs quernel with the arguments in directory.
inline runResult runQuernel(const std::filesystem::path& directory,
                            const std::vector<std::string>& arguments) {
    return runTool(QUERNEL_PATH, arguments, directory);
}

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
