// The C++ side of the Python module's cost benchmark (cost.py beside it).
//
//   pythonCost_bench write FILE COUNT   writes COUNT records of one record type
//   pythonCost_bench read FILE          loads FILE with dbRead
//   pythonCost_bench texts FILE         loads FILE, then every value of every
//                                       record as text with dbGetFieldText
//
// read and texts print one line of JSON with the seconds taken, for cost.py
// to set beside the same work done from Python. The record type has the
// shape of bench/records' (144 bytes: two texts, choices, numbers, a link).
#include "benchRecords.h"
#include "dbHandles.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool writeFile(const char* path, int count) {
    kymsdr::fileBuilder file = benchRecords::definitions();
    file.drivers({"drvVme", "drvAb"}); // so that darrow converts it (bench/python/pic.py)
    file.summary("python cost benchmark");
    std::vector<kymsdr::byteVector> images;
    images.reserve(static_cast<size_t>(count));
    char name[32];
    for (int serial = 1; serial <= count; ++serial) {
        (void)std::snprintf(name, sizeof name, "site:area%02d:ai%07d", serial % 97, serial);
        images.push_back(benchRecords::recordImage(name, serial));
    }
    file.records(benchRecords::recordTypeIndex, benchRecords::recordSize, images);
    return file.writeTo(path);
}

// Loads path into root as kymconvert.read does: open, dbRead, close.
bool load(const char* path, ownedRoot& root) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        (void)std::fprintf(stderr, "Error opening file %s\n", path);
        return false;
    }
    root = newOwnedRoot();
    const int32_t status = dbRead(root.get(), stream);
    (void)std::fclose(stream);
    if (status != 0) {
        (void)std::fprintf(stderr, "dbRead of %s failed: %d\n", path, status);
        return false;
    }
    return true;
}

// Every value of every record as text; returns how many, and a sum of their
// bytes so that nothing is left out.
int64_t readEveryText(dbRoot* root, uint64_t& bytes) {
    ownedCursor cursor(root);
    int64_t values = 0;
    for (int32_t type = dbFirstRecType(cursor.get()); type == 0;
         type = dbNextRecType(cursor.get())) {
        for (int32_t record = dbGotoFirstRecord(cursor.get()); record == 0;
             record = dbGotoNextRecord(cursor.get())) {
            for (int32_t field = dbGotoFirstField(cursor.get(), 0); field == 0;
                 field = dbGotoNextField(cursor.get(), 0)) {
                if (const char* text = dbGetFieldText(cursor.get())) {
                    bytes += std::strlen(text);
                }
                ++values;
            }
        }
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        return writeFile(argv[2], std::atoi(argv[3])) ? 0 : 1;
    }
    if (argc != 3 || (std::strcmp(argv[1], "read") != 0 && std::strcmp(argv[1], "texts") != 0)) {
        (void)std::fprintf(stderr, "usage: %s write FILE COUNT | read FILE | texts FILE\n",
                           argv[0]);
        return 2;
    }
    ownedRoot root;
    auto start = std::chrono::steady_clock::now();
    if (!load(argv[2], root)) {
        return 1;
    }
    const double readSeconds = benchRecords::secondsSince(start);
    if (std::strcmp(argv[1], "read") == 0) {
        std::printf("{\"read\": %.6f}\n", readSeconds);
        return 0;
    }
    uint64_t bytes = 0;
    start = std::chrono::steady_clock::now();
    const int64_t values = readEveryText(root.get(), bytes);
    std::printf("{\"texts\": %.6f, \"values\": %lld, \"bytes\": %llu}\n",
                benchRecords::secondsSince(start), static_cast<long long>(values),
                static_cast<unsigned long long>(bytes));
    return 0;
}
