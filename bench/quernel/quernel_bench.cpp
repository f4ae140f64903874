// Times the large case: the header lookups of its 150 no-access fields
// in-process, once with the header kept in memory (as quernel does) and once
// reading it again for every field, and whole runs of the built quernel.
#include "benchInput.h"
#include "headerScan.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Returns the middle of the sorted times. runs must be at least 1, or there is no element to
// return. For an even count it takes the upper of the two middle values: 20 runs give times[10],
// the eleventh smallest. One failed run ends the whole program.
double medianMilliseconds(int runs, const std::function<bool()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = clock_type::now();
        if (!work()) {
            (void)std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<fldDes> noAccessFields() {
    std::vector<fldDes> fields;
    for (const std::string& name : quernelBench::noAccessNames()) {
        fldDes field{};
        (void)std::snprintf(field.fldName, sizeof field.fldName, "%s", name.c_str());
        field.fieldType = DBF_NOACCESS;
        fields.push_back(field);
    }
    return fields;
}

// Both kinds of lookup share one open stream. kept lives through the loop, while fresh starts anew
// for each field; fresh is constructed even when kept is used, so both timings carry that cost.
// The file name is relative, so main must have changed into the directory first.
bool lookUpAll(const std::vector<fldDes>& fields, bool readEveryTime, FILE* discard) {
    FILE* stream = std::fopen("benchRecord.h", "r");
    if (stream == nullptr) {
        return false;
    }
    bool allFound = true;
    headerFile kept(stream, "benchRecord.h", discard);
    for (const fldDes& field : fields) {
        headerFile fresh(stream, "benchRecord.h", discard);
        const headerDeclaration found = findHeaderDeclaration(readEveryTime ? fresh : kept, field);
        // The lookup has already run by this point, so a miss does not shorten the work that is
        // timed.
        allFound = allFound && found.status == declarationStatus::found;
    }
    (void)std::fclose(stream);
    return allFound;
}

// True only when quernel started, was waited for and exited with 0. posix_spawn does not search
// PATH, and main has changed directory, so a relative QUERNEL_PATH would be resolved from the
// temporary directory.
bool runQuernel() {
    char program[] = QUERNEL_PATH;
    char type[] = "bench";
    char header[] = "benchRecord.h";
    char input[] = "bench.kymsdr";
    char* argv[] = {program, type, header, input, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawn reports failure by a nonzero return value, and child is meaningful only after 0,
    // so that test must come first.
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number; the lower bound turns that into one run, the
    // least medianMilliseconds can handle.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char directory[] = "/tmp/quernel-bench-XXXXXX";
    if (mkdtemp(directory) == nullptr || !quernelBench::writeBenchInput(directory) ||
        chdir(directory) != 0) {
        (void)std::fprintf(stderr, "cannot prepare the inputs\n");
        return 1;
    }
    FILE* discard = std::fopen("/dev/null", "w");
    const std::vector<fldDes> fields = noAccessFields();

    (void)std::printf("case: %d fields, %d without access, %d header lines; median of %d runs\n",
                      quernelBench::fieldCount, quernelBench::noAccessCount,
                      quernelBench::headerLines, runs);
    (void)std::printf("header lookups, header kept in memory:                  %8.2f ms\n",
                      medianMilliseconds(runs, [&] { return lookUpAll(fields, false, discard); }));
    (void)std::printf("header lookups, read and indexed anew for every field: %8.2f ms\n",
                      medianMilliseconds(runs, [&] { return lookUpAll(fields, true, discard); }));
    (void)std::printf("whole quernel run:                                      %8.2f ms\n",
                      medianMilliseconds(runs, runQuernel));

    (void)std::fclose(discard);
    std::filesystem::remove_all(directory);
    return 0;
}
