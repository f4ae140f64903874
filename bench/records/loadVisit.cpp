// One whole use of a loaded site: read the file, walk every record of every
// record type through the cursor, find records by name.
//
// Loading alone can be made to look cheap by leaving work for the first
// walk or lookup; this program times the three together, in a fresh process
// per run, and reports the peak resident size (VmHWM) as a multiple of the
// file's size.
//
//   loadVisit --write FILE COUNT   a file of COUNT records, names shuffled
//   loadVisit FILE COUNT [--no-release]
//                                  load, visit, 10^4 finds; one line of figures.
//                                  --no-release ends the process without
//                                  releasing the root, so that a profile shows
//                                  only the timed work.
#include "benchRecords.h"
#include "dbHandles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int finds = 10000;

std::string recordName(int i) {
    char name[32];
    (void)std::snprintf(name, sizeof name, "site:area%02d:ai%07d", i % 97, i);
    return name;
}

int writeFile(const char* path, int count) {
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    std::mt19937 random(20240611);
    std::shuffle(order.begin(), order.end(), random);
    auto file = benchRecords::definitions();
    file.summary("load and visit benchmark");
    std::vector<kymsdr::byteVector> images;
    images.reserve(order.size());
    for (const int i : order) {
        images.push_back(benchRecords::recordImage(recordName(i), i));
    }
    file.records(benchRecords::recordTypeIndex, benchRecords::recordSize, images);
    return file.writeTo(path) ? 0 : 1;
}

int run(const char* path, int count, bool release) {
    struct stat file {};
    if (stat(path, &file) != 0 || file.st_size <= 0) {
        (void)std::fprintf(stderr, "cannot stat %s\n", path);
        return 1;
    }
    // The names to find are chosen before the clock starts.
    std::vector<std::string> wanted;
    wanted.reserve(static_cast<size_t>(finds));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, count - 1);
    for (int i = 0; i < finds; ++i) {
        wanted.push_back(recordName(pick(random)));
    }

    const auto start = std::chrono::steady_clock::now();
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        (void)std::fprintf(stderr, "Error opening file %s\n", path);
        return 1;
    }
    ownedRoot root = newOwnedRoot();
    const int32_t status = dbRead(root.get(), stream);
    (void)std::fclose(stream);
    const double loadSeconds = benchRecords::secondsSince(start);

    ownedCursor cursor(root.get());
    long visited = 0;
    size_t nameBytes = 0;
    for (int32_t type = dbFirstRecType(cursor.get()); type == 0;
         type = dbNextRecType(cursor.get())) {
        for (int32_t at = dbGotoFirstRecord(cursor.get()); at == 0;
             at = dbGotoNextRecord(cursor.get())) {
            ++visited;
            nameBytes += std::strlen(dbCurrentRecordName(cursor.get()));
        }
    }
    const double visitSeconds = benchRecords::secondsSince(start) - loadSeconds;

    int found = 0;
    for (const std::string& name : wanted) {
        found += dbLookupRecord(cursor.get(), name.c_str()) == 0 ? 1 : 0;
    }
    const double totalSeconds = benchRecords::secondsSince(start);
    const long peak = benchRecords::peakKiB();
    if (status != 0 || visited != count || found != finds || nameBytes == 0) {
        (void)std::fprintf(stderr, "%s: status %d, %ld of %d records visited, %d of %d found\n",
                           path, status, visited, count, found, finds);
        return 1;
    }
    const double fileMiB = static_cast<double>(file.st_size) / (1024.0 * 1024.0);
    std::printf("%8d records  total %7.4f s = %6.3f us/record  (load %7.4f  visit %7.4f  find "
                "%7.4f)  peak %7.1f MiB = %4.2f x file\n",
                count, totalSeconds, 1e6 * totalSeconds / count, loadSeconds, visitSeconds,
                totalSeconds - loadSeconds - visitSeconds, peak / 1024.0, peak / 1024.0 / fileMiB);
    if (!release) {
        (void)std::fflush(stdout);
        std::_Exit(0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        return writeFile(argv[2], std::atoi(argv[3]));
    }
    const bool release = !(argc == 4 && std::strcmp(argv[3], "--no-release") == 0);
    if ((argc == 3 || !release) && std::atoi(argv[2]) > 0) {
        return run(argv[1], std::atoi(argv[2]), release);
    }
    (void)std::fprintf(
        stderr, "usage: loadVisit --write FILE COUNT | loadVisit FILE COUNT [--no-release]\n");
    return 2;
}
