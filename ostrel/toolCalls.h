// The only place that calls the single tools' work. Each call is one run of a
// tool, in-process, as the program would do it with the same arguments, its
// messages (both of its streams and the library's reports) kept in memory.
#pragma once

#include "sitePlan.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Runs darrow, tobrin, mevask or quernel with `arguments` (argv[0] the
// program's name), its output files written in `outputFolder`, reading the
// definition file from `definitionBytes` instead of its path: the run loads a
// fresh root of its own. Returns the program's exit status, 0 or -1; appends
// what it printed to `messages`.
int runDefinitionTool(toolKind tool, const std::vector<std::string>& arguments,
                      const std::vector<uint8_t>& definitionBytes, const std::string& outputFolder,
                      std::string& messages);

// Runs pellum with `arguments` on the report open as `reportFd`, writing the
// database file to `databaseFd`. When `stop` becomes true the writes fail, so
// that a long report ends early. Returns pellum's exit status, 0 or 1;
// appends what it printed on its error stream to `messages`.
int runReportConverter(const std::vector<std::string>& arguments, int reportFd, int databaseFd,
                       const std::atomic<bool>& stop, std::string& messages);
