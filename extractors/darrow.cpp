// darrow: writes the driver table of a binary definition file as driver
// statements into "driver.dbd".
#include "extractorCommon.h"

int main(int argc, char** argv) {
    dbRoot* root = loadDefinitionFile(argc, argv, "../darrow");

    textOutput output;
    openOutput(output, "driver.dbd");
    // A file without a driver table has no drivers: the output is empty.
    if (const driverTable* drivers = root->drvTable.get()) {
        for (const char* name : drivers->names) {
            // An empty entry names no driver; a statement without a name would
            // not read back, so it is left out.
            if (name != nullptr) {
                output.print("driver(%s)\n", name);
            }
        }
    }
    finishOutput(output);
    return 0;
}
