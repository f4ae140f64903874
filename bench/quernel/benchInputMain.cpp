// Writes the large case (bench.kymsdr, benchRecord.h) into the given directory.
#include "benchInput.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: quernel_bench_input <directory>\n");
        return 2;
    }
    if (!quernelBench::writeBenchInput(argv[1])) {
        (void)std::fprintf(stderr, "cannot write the inputs into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
