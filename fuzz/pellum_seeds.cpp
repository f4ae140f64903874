// Writes seed reports for the report converter's fuzz target into the
// directory given as the argument. Each seed starts with the byte that
// chooses how the fuzz target cuts the input into reads.
#include "reportSeeds.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    const auto seeds = reportSeeds();
    const std::string directory = argv[1];
    unsigned char schedule = 0;
    for (const auto& [name, report] : seeds) {
        std::string path = directory;
        path += '/';
        path += name;
        std::ofstream out(path, std::ios::binary);
        out.put(static_cast<char>(schedule));
        out << report;
        schedule = static_cast<unsigned char>(schedule * 37 + 11);
        if (!out) {
            (void)std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
