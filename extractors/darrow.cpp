// darrow: writes the driver table of a binary definition file as driver
// statements into "driver.dbd".
#include "extractorCommon.h"

#include <cstdio>

int main(int argc, char** argv) {
    const auto root = loadDefinitionFile(argc, argv, "../darrow");
    const char* path = chooseDefinitionFile(argc, argv);
    // Without a driver table there is nothing to convert: an empty driver.dbd
    // would pass for a site without drivers, so none is written.
    const driverTable* drivers = root->drvTable.get();
    if (drivers == nullptr) {
        (void)std::fprintf(stderr, "darrow: %s has no driver table: driver.dbd not written\n",
                           path);
        return -1;
    }

    textOutput output(stdout);
    openOutput(output, "driver.dbd");
    for (size_t i = 0; i < drivers->names.size(); ++i) {
        // An empty entry names no driver, and a statement without a name
        // would not read back: it is left out, and said so.
        if (drivers->names[i] == nullptr) {
            (void)std::fprintf(stderr, "darrow: driver %zu of %s has no name: left out\n", i, path);
            continue;
        }
        output.print("driver(%s)\n", drivers->names[i]);
    }
    finishOutput(output);
    return 0;
}
