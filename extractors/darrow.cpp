// darrow: writes the driver table of a binary definition file as driver
// statements into "driver.dbd".
#include "extractorCommon.h"

#include <cstdio>

int main(int argc, char** argv) {
    const auto root = loadDefinitionFile(argc, argv, "../darrow");
    const char* path = chooseDefinitionFile(argc, argv);

    textOutput output(stdout);
    openOutput(output, "driver.dbd");
    if (const driverTable* drivers = root->drvTable.get()) {
        for (size_t i = 0; i < drivers->names.size(); ++i) {
            // An empty entry names no driver, and a statement without a name
            // would not read back: it is left out, and said so.
            if (drivers->names[i] == nullptr) {
                (void)std::fprintf(stderr, "darrow: driver %zu of %s has no name: left out\n", i,
                                   path);
                continue;
            }
            output.print("driver(%s)\n", drivers->names[i]);
        }
    } else {
        (void)std::fprintf(stderr, "darrow: %s has no driver table: driver.dbd is empty\n", path);
    }
    finishOutput(output);
    return 0;
}
