// Writes seed reports for the fuzz target that compares the two readers of
// reports into the directory given as the argument: the converter's seeds,
// and reports whose records hold what a database file does not usually.
#include "reportSeeds.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    auto seeds = reportSeeds();
    seeds.insert(seeds.end(), {
                                  {"oddNamesAndTypes", "PV: a,\"b\"(c) Type: x,y{z} 1\nA ,\")\"\n"
                                                       "B \"\\\" c.PP.MS,\n\f"},
                                  {"fiveWordHeadThenMark", "PV: r1 Type: ai 1\n$$end\n"},
                                  {"markAfterTrailer", "PV: r1 Type: ai\nA\n$$end\n$$end\n\f"},
                                  {"fieldNamesOnly", "\f\nPV: r Type: t\nA\nB\r\nC\n\n\f"},
                              });
    const std::string directory = argv[1];
    for (const auto& [name, report] : seeds) {
        std::string path = directory;
        path += '/';
        path += name;
        std::ofstream out(path, std::ios::binary);
        out << report;
        if (!out) {
            (void)std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
