#include "extractorCommon.h"

#include <cstdio>
#include <cstdlib>

const char* chooseDefinitionFile(int argc, char** argv) {
    return argc == 2 ? argv[1] : "default.kymsdr";
}

std::unique_ptr<dbRoot> loadDefinitionFile(int argc, char** argv, const char* toolSource,
                                           int line) {
    const char* path = chooseDefinitionFile(argc, argv);
    FILE* input = std::fopen(path, "rb");
    if (input == nullptr) {
        std::printf("Error opening file %s\n", path);
        std::exit(-1);
    }
    std::unique_ptr<dbRoot> root(dbNewRoot());
    const int32_t status = dbRead(root.get(), input);
    (void)std::fclose(input); // read only: nothing to lose
    if (status != 0) {
        errPrintf(status, toolSource, line, "dbRead");
        root.reset();
        std::exit(-1);
    }
    return root;
}

void openOutput(textOutput& output, const char* path) {
    if (!output.open(path)) {
        std::printf("Error opening file %s\n", path);
        std::exit(-1);
    }
}

void finishOutput(textOutput& output) {
    if (!output.finish()) {
        std::exit(-1);
    }
}
