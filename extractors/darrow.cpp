// darrow: writes the driver table of a binary definition file as driver
// statements into "driver.dbd".
#include "dbToolInput.h"
#include "extractorCommon.h"
#include "extractorRefusals.h"
#include "extractorRun.h"

#include <cstdio>

int darrowRun(int argc, char** argv, const toolIo& io) {
    const errStreamScope reports(io.err);
    const char* path = chooseDefinitionFile(argc, argv);
    const ownedRoot root = loadDefinition(path, io, io.out, "../darrow");
    if (!root) {
        return -1;
    }
    if (!printRefusal(darrowRefusal(*root, path), io)) {
        return -1;
    }
    const driverTable* drivers = root->drvTable.get();

    textOutput output(io.out);
    if (!openOutput(output, io, "driver.dbd")) {
        return -1;
    }
    for (size_t i = 0; i < drivers->names.size(); ++i) {
        // An empty entry names no driver, and a statement without a name
        // would not read back: it is left out, and said so.
        if (drivers->names[i] == nullptr) {
            (void)std::fprintf(io.err, "darrow: driver %zu of %s has no name: left out\n", i, path);
            continue;
        }
        output.print("driver(%s)\n", drivers->names[i]);
    }
    return output.finish() ? 0 : -1;
}
