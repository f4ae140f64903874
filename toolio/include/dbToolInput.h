// How the conversion tools load their definition file: one way for darrow,
// tobrin, mevask and quernel, with a status returned rather than an exit.
#pragma once

#include "dbHandles.h"
#include "toolIo.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// The definition file a tool reads when its arguments name none.
inline constexpr const char* defaultDefinitionFile = "default.kymsdr";

// An input file of a run, closed when the run is done with it; nothing is
// written to it, so there is nothing to lose on closing.
struct inputFileCloser {
    void operator()(FILE* file) const { (void)std::fclose(file); }
};
// The owner of one input file of a run.
using inputFile = std::unique_ptr<FILE, inputFileCloser>;

// Loads the definition file into a fresh root: io.definitionBytes when set,
// else the file at path, opened as raw bytes. The run owns the root and
// releases it when it ends, so that a run leaves nothing behind. Null on failure, reported:
// "Error opening file <path>\n" on openReports when the file cannot be opened
// (the extractors report it on standard output, quernel on standard error),
// or the reader's own reports followed by errPrintf(status, toolSource, line,
// "dbRead"), line being the caller's.
ownedRoot loadDefinition(const char* path, const toolIo& io, FILE* openReports,
                         const char* toolSource, int line = __builtin_LINE());

// Reads a definition file held in memory into a fresh root, the way
// loadDefinition reads it, for a program that reports a refusal in its own
// words. Null when the reader refuses the bytes, with dbRead's status in
// status and its reports on the thread's errPrintf stream, or when no stream
// can be opened over them (status -1, nothing reported).
ownedRoot readDefinitionBytes(const std::vector<uint8_t>& bytes, int32_t& status);
