/*
 * Start-up steps for an extractor run: pick the input path, print refusal reasons on io.err, open
 * an output with errors on io.out; a false result tells the caller to stop.
 */
#include "extractorCommon.h"

#include "dbToolInput.h"

#include <cstdio>

const char* chooseDefinitionFile(int argc, char** argv) {
    return argc == 2 ? argv[1] : defaultDefinitionFile;
}

bool openOutput(textOutput& output, const toolIo& io, const char* name) {
    if (!output.open(io.outputDir, name)) {
        (void)std::fprintf(io.out, "Error opening file %s\n", name);
        return false;
    }
    return true;
}

bool printRefusal(const fileRefusal& refusal, const toolIo& io) {
    for (const std::string& reason : refusal.reasons) {
        (void)std::fprintf(io.err, "%s\n", reason.c_str());
    }
    return !refusal.refuses();
}
