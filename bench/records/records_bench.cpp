// Load time and peak memory of record sections.
//
// Writes definition files holding 10^4, 10^5 and 10^6 records of one record
// type, their names once ascending (as the writer stores them) and once
// shuffled, and loads each with dbRead. Every load runs in a fresh process of
// this program (records_bench --load FILE COUNT), so that the peak resident
// size it reports is that load's own; it is also given as a multiple of the
// file's size.
//
//   records_bench [COUNT...]     default: 10000 100000 1000000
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
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds count distinct names for count up to 10^7; the order depends only on the arguments, so
// repeated runs load the same sequence.
std::vector<std::string> recordNames(int count, bool shuffled) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    char name[32];
    for (int i = 0; i < count; ++i) {
        (void)std::snprintf(name, sizeof name, "site:area%02d:ai%07d", i % 97, i);
        names.emplace_back(name);
    }
    // Generation order is not byte order: i = 97 gives area00:ai0000097, which belongs before
    // area01:ai0000001 from i = 1.
    std::sort(names.begin(), names.end()); // ascending in byte order, as written
    if (shuffled) {
        std::mt19937 random(20240611);
        std::shuffle(names.begin(), names.end(), random);
    }
    return names;
}

bool writeFile(const std::string& path, int count, bool shuffled) {
    auto file = benchRecords::definitions();
    file.summary("records benchmark");
    std::vector<kymsdr::byteVector> images;
    images.reserve(static_cast<size_t>(count));
    // serial follows the position in the file, not the number inside the name, so both orders
    // store the same run of values and differ only in the names.
    int serial = 0;
    for (const auto& name : recordNames(count, shuffled)) {
        ++serial;
        images.push_back(benchRecords::recordImage(name, serial));
    }
    file.records(benchRecords::recordTypeIndex, benchRecords::recordSize, images);
    return file.writeTo(path);
}

int load(const char* path, int expected, const char* order) {
    // Taken before anything is loaded: the high-water mark never falls by itself, so the later
    // difference is the growth due to the load.
    const long before = benchRecords::peakKiB();
    struct stat file {};
    if (stat(path, &file) != 0 || file.st_size <= 0) {
        (void)std::fprintf(stderr, "cannot stat %s\n", path);
        return 1;
    }
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        (void)std::fprintf(stderr, "Error opening file %s\n", path);
        return 1;
    }
    ownedRoot root = newOwnedRoot();
    // The clock starts after the file is open and the root exists, leaving only dbRead in the load
    // time.
    const auto start = std::chrono::steady_clock::now();
    const int32_t status = dbRead(root.get(), stream);
    const double loadSeconds = benchRecords::secondsSince(start);
    (void)std::fclose(stream);
    const long peak = benchRecords::peakKiB();

    ownedCursor cursor(root.get());
    // The cursor is placed on the type directly, without a walk; writeFile stores records under
    // this index alone.
    cursor->recTypeIndex = benchRecords::recordTypeIndex;
    const int32_t count = dbCountRecords(cursor.get());
    if (status != 0 || count != expected) {
        (void)std::fprintf(stderr, "load of %s failed: status %d, %d records of %d\n", path, status,
                           count, expected);
        return 1;
    }
    const auto releaseStart = std::chrono::steady_clock::now();
    // An explicit reset puts the release between the two clock readings instead of at the end of
    // the scope.
    root.reset();
    const double releaseSeconds = benchRecords::secondsSince(releaseStart);

    const double fileMiB = static_cast<double>(file.st_size) / (1024.0 * 1024.0);
    // Peaks are in KiB: growing from 4096 to 36096 over 100000 records prints 1024 * 32000 /
    // 100000, about 328 bytes a record.
    std::printf("%8d records  %-9s  load %6.3f us/record (%7.3f s)  release %6.3f us/record  "
                "peak %7.1f MiB = %4.2f x file %6.1f MiB (%4.0f bytes/record above %4.1f MiB)\n",
                count, order, 1e6 * loadSeconds / count, loadSeconds, 1e6 * releaseSeconds / count,
                peak / 1024.0, peak / 1024.0 / fileMiB, fileMiB,
                1024.0 * static_cast<double>(peak - before) / count, before / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--load") == 0) {
        return load(argv[2], std::atoi(argv[3]), argv[4]);
    }
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        // Text that is not a number becomes 0, which the loop below counts as a failure for both
        // orders.
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {10000, 100000, 1000000};
    }
    // A writable array, because mkdtemp replaces the X characters in place.
    char directory[] = "/tmp/records_bench.XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("record data %d bytes; peak is the load's whole resident size (VmHWM)\n",
                static_cast<int>(benchRecords::recordSize));
    int failures = 0;
    for (const int count : counts) {
        for (const bool shuffled : {false, true}) {
            const std::string path = std::string(directory) + "/records.kymsdr";
            // count is tested first, so a negative one never reaches reserve, where the cast would
            // make it huge.
            if (count < 1 || !writeFile(path, count, shuffled)) {
                (void)std::fprintf(stderr, "cannot write %s for %d records\n", path.c_str(), count);
                ++failures;
                continue;
            }
            (void)std::fflush(stdout);
            // Flushing before the fork keeps the heading ahead of the child's line when output
            // goes to a file or pipe.
            const pid_t child = fork();
            if (child == 0) {
                const std::string countText = std::to_string(count);
                // exec replaces the memory image, so what writeFile used here does not count in
                // the child's peak. The five arguments match the argc == 5 test in main.
                execl("/proc/self/exe", argv[0], "--load", path.c_str(), countText.c_str(),
                      shuffled ? "shuffled" : "ascending", static_cast<char*>(nullptr));
                // Reached only if exec fails; _exit leaves the inherited stdio buffers and exit
                // handlers alone, and 127 counts as a failure below.
                _exit(127);
            }
            int status = 0;
            // A failed fork must be caught first, since waitpid(-1) would wait for any child;
            // death by a signal also counts as failure.
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                ++failures;
            }
            (void)std::remove(path.c_str());
        }
    }
    // rmdir removes only an empty directory, which is why each round deletes its file.
    rmdir(directory);
    return failures == 0 ? 0 : 1;
}
