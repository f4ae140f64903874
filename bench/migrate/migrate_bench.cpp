// The migration program on a generated site, timed next to the single
// programs run one after the other on the same site, in the same run, with
// and without its verification of every output; then the two readers that
// verification runs over a database file and its report, on their own:
//
//   migrate_bench [--types N] [--reports N] [--report-mb N] [--runs N] [--work FOLDER]
//
// Writes the site into the work folder (a new temporary one by default,
// removed at the end), then times each way `runs` times (default 3) into a
// fresh output folder and prints the best and the median; checks that every
// way wrote the same bytes.
#include "benchSite.h"

#include "dbAsciiReader.h"
#include "reportSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct benchOptions {
    int recordTypes = 200;
    int reports = 100;
    int reportMegabytes = 1;
    int runs = 3;
    // Left empty, it makes main create a temporary folder and remove it at the end.
    fs::path work;
};

// Runs a program in `directory`, standard input from `input` (or /dev/null),
// standard output to `output` (or /dev/null); returns its exit status.
int runProgram(const std::vector<std::string>& arguments, const fs::path& directory,
               const fs::path& input = "/dev/null", const fs::path& output = "/dev/null") {
    const pid_t child = fork();
    if (child == 0) {
        // Both files are opened before chdir, so a relative input or output path is resolved from
        // the caller's directory, not from `directory`.
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error is not redirected, so messages from the program still reach the terminal.
        // The child leaves through _exit, which does not flush stdio buffers copied from the
        // parent.
        if (chdir(directory.c_str()) != 0 || in < 0 || out < 0 || dup2(in, 0) < 0 ||
            dup2(out, 1) < 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        // The pointers borrow the strings in arguments, which live until execv replaces the
        // process. The list must end in a null pointer.
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a path. It returns only on
        // failure, which gives status 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A failed fork, a failed wait and a death by signal all give -1, which no exit status can
    // equal, so callers need only compare with 0.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

struct site {
    fs::path definition;
    fs::path headers;
    std::vector<fs::path> reports;
    int recordTypes = 0;
};

// Fills `made` as it goes, so its contents count only when the result is true. The filesystem
// calls here take no error code and throw on failure.
bool makeSite(const benchOptions& options, site& made) {
    const fs::path folder = options.work / "site";
    if (!migrateBench::writeSite(folder, options.recordTypes)) {
        return false;
    }
    made.definition = folder / "site.kymsdr";
    made.headers = folder / "include";
    made.recordTypes = options.recordTypes;
    fs::create_directories(folder / "reports");
    // Only this report is generated and the others are copies of it. The name must match what the
    // loop formats for index 0, since that pass adds the path without copying.
    const fs::path first = folder / "reports" / "r000.report";
    if (runProgram({REPORT_GENERATOR_PATH, first.string(), std::to_string(options.reportMegabytes)},
                   folder) != 0) {
        return false;
    }
    for (int index = 0; index < options.reports; ++index) {
        char name[32];
        (void)std::snprintf(name, sizeof name, "r%03d.report", index);
        const fs::path report = folder / "reports" / name;
        // Index 0 is the source itself, and copying a file onto itself is an error.
        if (index > 0) {
            // Overwriting lets a kept --work folder be used again.
            fs::copy_file(first, report, fs::copy_options::overwrite_existing);
        }
        made.reports.push_back(report);
    }
    return true;
}

// Every command a site engineer would type, one after the other.
bool singlePrograms(const site& site, const fs::path& output) {
    const std::string definition = site.definition.string();
    // The commands run with `output` as their current directory, and the chain stops at the first
    // one that fails.
    bool good =
        runProgram({DARROW_PATH, definition}, output) == 0 &&
        runProgram({TOBRIN_PATH, definition}, output) == 0 &&
        runProgram({MEVASK_PATH, definition}, output) == 0 &&
        runProgram({QUERNEL_PATH, "dbCommon", (site.headers / "dbCommon.h").string(), definition},
                   output) == 0;
    for (int index = 0; good && index < site.recordTypes; ++index) {
        // Uses the same naming as writeSite: index 0 gives type bt000 and header bt000Record.h.
        const std::string type = migrateBench::recordTypeName(index);
        good = runProgram(
                   {QUERNEL_PATH, type, (site.headers / (type + "Record.h")).string(), definition},
                   output) == 0;
    }
    for (const fs::path& report : site.reports) {
        // r007.report is read on standard input, and its standard output goes to r007.db. After a
        // failure the loop goes on, but starts no more programs.
        const std::string name = report.stem().string();
        good =
            good && runProgram({PELLUM_PATH, name}, output, report, output / (name + ".db")) == 0;
    }
    return good;
}

bool migration(const site& site, const fs::path& output, unsigned threads, bool verify) {
    std::vector<std::string> arguments = {OSTREL_PATH,
                                          "--definition",
                                          site.definition.string(),
                                          "--headers",
                                          site.headers.string(),
                                          "--output",
                                          output.string(),
                                          "--jobs",
                                          std::to_string(threads)};
    if (!verify) {
        arguments.emplace_back("--no-verify");
    }
    for (const fs::path& report : site.reports) {
        arguments.push_back(report.string());
    }
    return runProgram(arguments, output.parent_path()) == 0;
}

std::map<std::string, std::string> outputsIn(const fs::path& folder) {
    std::map<std::string, std::string> outputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "migration.json" && name != ".ostrel-lock") {
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            outputs[name] = bytes.str();
        }
    }
    return outputs;
}

struct timing {
    std::string label;
    std::vector<double> rounds; // seconds, in the order of the rounds
    double best = 0;
    double median = 0;
    std::map<std::string, std::string> outputs; // of the last run
};

// One way of converting the site, into its own folder.
struct way {
    std::string label;
    fs::path output;
    std::function<bool(const fs::path&)> run;
};

// Each way run once a round, the ways in turns, so that what else the
// machine does at a moment falls on all of them alike.
bool timeInTurns(const benchOptions& options, const std::vector<way>& ways,
                 std::vector<timing>& results) {
    std::vector<std::vector<double>> seconds(ways.size());
    for (int attempt = 0; attempt < options.runs; ++attempt) {
        for (std::size_t w = 0; w < ways.size(); ++w) {
            fs::remove_all(ways[w].output);
            fs::create_directories(ways[w].output);
            sync(); // the previous run's writes do not land in this one's time
            const auto start = std::chrono::steady_clock::now();
            if (!ways[w].run(ways[w].output)) {
                (void)std::fprintf(stderr, "migrate_bench: %s failed\n", ways[w].label.c_str());
                return false;
            }
            seconds[w].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    results.resize(ways.size());
    for (std::size_t w = 0; w < ways.size(); ++w) {
        results[w].rounds = seconds[w];
        std::sort(seconds[w].begin(), seconds[w].end());
        results[w].label = ways[w].label;
        results[w].best = seconds[w].front();
        results[w].median = seconds[w][seconds[w].size() / 2];
        results[w].outputs = outputsIn(ways[w].output);
    }
    return true;
}

bool parseOptions(int argc, char** argv, benchOptions& options) {
    // Options come in pairs of name and value. A lone "--runs" makes argc 2, skips the loop and is
    // rejected by the odd-argc test at the end.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--types") {
            // atoi gives 0 for text that is not a number, and the tests for greater than zero
            // below then reject it.
            options.recordTypes = std::atoi(value);
        } else if (option == "--reports") {
            options.reports = std::atoi(value);
        } else if (option == "--report-mb") {
            options.reportMegabytes = std::atoi(value);
        } else if (option == "--runs") {
            options.runs = std::atoi(value);
        } else if (option == "--work") {
            options.work = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.recordTypes > 0 && options.reports > 0 &&
           options.reportMegabytes > 0 && options.runs > 0;
}

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The best throughput of `read` over `text` in `runs` runs, in MB/s.
template <typename Read> double throughput(const std::string& text, int runs, Read read) {
    double best = 0;
    for (int attempt = 0; attempt < runs; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        read(text);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, static_cast<double>(text.size()) / 1e6 / seconds);
    }
    return best;
}

// The share of `with` that `without` does not take, in percent.
double addedPercent(const timing& without, const timing& with) {
    return 100.0 * (with.median - without.median) / without.median;
}

// The same taken round by round, the two runs of a round next to each other
// in time, and the median of the rounds: on a machine whose disk is shared,
// a run's time moves by a third from one moment to the next, and a pair run
// side by side sees the same moment.
double addedPercentByRound(const timing& without, const timing& with) {
    std::vector<double> shares;
    for (std::size_t r = 0; r < without.rounds.size() && r < with.rounds.size(); ++r) {
        shares.push_back(100.0 * (with.rounds[r] - without.rounds[r]) / without.rounds[r]);
    }
    std::sort(shares.begin(), shares.end());
    return shares.empty() ? 0.0 : shares[shares.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchOptions options;
    if (!parseOptions(argc, argv, options)) {
        (void)std::fprintf(stderr, "usage: migrate_bench [--types N] [--reports N] [--report-mb N] "
                                   "[--runs N] [--work FOLDER]\n");
        return 2;
    }
    const bool temporaryWork = options.work.empty();
    if (temporaryWork) {
        std::string pattern = (fs::temp_directory_path() / "migrate_bench.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            (void)std::fprintf(stderr, "migrate_bench: cannot make a work folder\n");
            return 1;
        }
        options.work = pattern;
    }
    site site;
    if (!makeSite(options, site)) {
        (void)std::fprintf(stderr, "migrate_bench: cannot write the site into %s\n",
                           options.work.c_str());
        return 1;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::string all = "ostrel --jobs " + std::to_string(cores);
    const std::vector<way> ways = {
        {"single programs, one after the other", options.work / "single",
         [&](const fs::path& out) { return singlePrograms(site, out); }},
        {"ostrel --jobs 1 --no-verify", options.work / "jobs1plain",
         [&](const fs::path& out) { return migration(site, out, 1, false); }},
        {"ostrel --jobs 1", options.work / "jobs1",
         [&](const fs::path& out) { return migration(site, out, 1, true); }},
        {all + " --no-verify", options.work / "jobsAllPlain",
         [&](const fs::path& out) { return migration(site, out, cores, false); }},
        {all, options.work / "jobsAll",
         [&](const fs::path& out) { return migration(site, out, cores, true); }},
    };
    std::vector<timing> timings;
    if (!timeInTurns(options, ways, timings)) {
        return 1;
    }
    (void)std::printf("site: %d record types with headers, %d reports of %d MB; %zu outputs; "
                      "best and median of %d runs\n",
                      options.recordTypes, options.reports, options.reportMegabytes,
                      timings[0].outputs.size(), options.runs);
    for (const timing& t : timings) {
        (void)std::printf("  %-40s %8.3f s %8.3f s\n", t.label.c_str(), t.best, t.median);
    }
    (void)std::printf("  verification adds, median: %.1f %% on one thread, %.1f %% on %u\n",
                      addedPercent(timings[1], timings[2]), addedPercent(timings[3], timings[4]),
                      cores);
    (void)std::printf("  verification adds, median of the rounds: %.1f %% on one thread, "
                      "%.1f %% on %u\n",
                      addedPercentByRound(timings[1], timings[2]),
                      addedPercentByRound(timings[3], timings[4]), cores);
    bool same = true;
    for (const timing& t : timings) {
        same = same && t.outputs == timings[0].outputs;
    }
    (void)std::printf("  outputs identical: %s\n", same ? "yes" : "NO");

    const std::string report = fileText(site.reports.front());
    const std::string database =
        fileText(options.work / "jobsAll" / (site.reports.front().stem().string() + ".db"));
    const double ascii = throughput(database, options.runs, [](const std::string& text) {
        (void)readAsciiDefinition(text, "r000.db");
    });
    const double reports = throughput(report, options.runs, [](const std::string& text) {
        (void)verify::readReportSource(text);
    });
    (void)std::printf("readers, one thread, best of %d: ASCII reader %.0f MB/s on a %.1f MB "
                      "database file; report reader %.0f MB/s on its %.1f MB report\n",
                      options.runs, ascii, static_cast<double>(database.size()) / 1e6, reports,
                      static_cast<double>(report.size()) / 1e6);
    if (temporaryWork) {
        fs::remove_all(options.work);
    }
    return same ? 0 : 1;
}
