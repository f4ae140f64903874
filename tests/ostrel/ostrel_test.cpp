// The built migration program end to end: the sample site against the single
// programs, the command line, and interrupted runs.
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;

// The build has to define OSTREL_PATH. The program runs as a process of its own, so these tests
// judge it by its exit status, its two streams and the files it leaves.
const std::string ostrel = OSTREL_PATH;

// The outputs among a folder's entries: not the manifest, not the lock file.
std::map<std::string, std::string> outputsOnly(std::map<std::string, std::string> entries) {
    // The map is a copy, so the caller's entries stay whole. These two names have no counterpart
    // among the files of the single programs and would spoil a comparison of whole maps. Erasing a
    // name that is absent does nothing.
    entries.erase("migration.json");
    entries.erase(".ostrel-lock");
    return entries;
}

// The sample site converted by the single programs, one command each, in `folder`.
void convertWithSinglePrograms(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string definition = definitionFile.string();
    for (const char* tool : {DARROW_PATH, TOBRIN_PATH, MEVASK_PATH}) {
        // A fatal assertion in a helper returns from the helper, not from the test that called it.
        // The test is marked failed but goes on to compare a folder that may be short of files.
        ASSERT_EQ(runTool(tool, {definition}, folder).exitStatus, 0) << tool;
    }
    // The common fields stand apart from the loop below because their header is dbCommon.h. The
    // loop appends Record.h to the type, so ai becomes aiRecord.h.
    ASSERT_EQ(runTool(QUERNEL_PATH,
                      {"dbCommon", (headerFolder / "dbCommon.h").string(), definition}, folder)
                  .exitStatus,
              0);
    for (const char* type : {"ai", "ao", "bi", "bo", "calc"}) {
        const fs::path header = headerFolder / (std::string(type) + "Record.h");
        ASSERT_EQ(runTool(QUERNEL_PATH, {type, header.string(), definition}, folder).exitStatus, 0)
            << type;
    }
    // pellum takes the report on standard input and gives the database on standard output, so the
    // helper itself has to save the text as site.db.
    const toolResult pellum = runTool(PELLUM_PATH, {"site"}, folder, readFile(report));
    ASSERT_EQ(pellum.exitStatus, 0);
    writeFile(folder / "site.db", pellum.out);
}

// The order matters to callers: element 1 is the definition file's path, which the pipe test
// replaces, and the report comes last, so that further reports and options can be appended.
std::vector<std::string> sampleArguments(const fs::path& output) {
    return {"--definition", definitionFile.string(), "--headers",    headerFolder.string(),
            "--output",     output.string(),         report.string()};
}

TEST(ostrelProgram, convertsTheSampleSiteToTheSingleProgramsBytes) {
    scratchDirectory scratch;
    convertWithSinglePrograms(scratch / "single");
    const toolResult result =
        runTool(ostrel, sampleArguments(scratch / "migrated"), scratch.path());
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_EQ(result.err, ""); // no progress line: standard error is not a terminal
    // The 20 outputs come from ten commands: mevask makes eleven menus, and darrow, tobrin, six
    // runs of quernel and one of pellum make one file apiece, 11 + 9 = 20.
    EXPECT_TRUE(result.out.ends_with("20 written, 0 failed, 0 not converted; outputs in " +
                                     (scratch / "migrated").string() + "\n"))
        << result.out;
    const auto single = entriesOf(scratch / "single");
    // The reference folder is counted first. Without this, two folders that lack the same file
    // would compare equal.
    ASSERT_EQ(single.size(), sampleOutputs().size());
    EXPECT_EQ(outputsOnly(entriesOf(scratch / "migrated")), single);
}

TEST(ostrelProgram, readsTheDefinitionFileNoFurtherThanItsHeadersAnnounce) {
    scratchDirectory scratch;
    // An endless stream is refused at its first header, quickly and in little memory.
    const toolResult zeros = runToolWithin(
        10, ostrel, {"-d", "/dev/zero", "-H", headerFolder.string(), "-o", "out"}, scratch.path());
    EXPECT_EQ(zeros.exitStatus, 2);
    // The reader's message carries a line number of its own source. It is replaced by N before the
    // comparison, so that an edit to the reader does not break this test.
    EXPECT_TRUE(withoutLineNumbers(zeros.err).ends_with(
        "line N: S_sdr_badMagic (32899079): dbRead: READHEADER - wrong "
        "DBMAGIC\nostrel: the definition file /dev/zero cannot be read "
        "(see the reader's report above)\n"))
        << zeros.err;
    // The peak is in KiB, so the limit is 64 MiB. A run that collected the endless stream before
    // looking at the header would pass it.
    EXPECT_LT(zeros.peakKiB, 64 * 1024);
    EXPECT_FALSE(fs::exists(scratch / "out"));

    // A real file through a pipe is read whole.
    const fs::path fifo = scratch / "site.kymsdr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until someone opens it for reading, and runTool returns
    // only after the program has ended. In a single thread each would wait for the other, so the
    // writing needs its own.
    std::thread writer([&] {
        const std::string bytes = readFile(definitionFile);
        const int fd = open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        (void)close(fd);
    });
    std::vector<std::string> arguments = sampleArguments(scratch / "piped");
    // Element 1 is the value after --definition; the rest of the command line stays as in the
    // plain run.
    arguments[1] = fifo.string();
    const toolResult piped = runTool(ostrel, arguments, scratch.path());
    // Joined before the checks, because destroying a thread that is still joinable ends the whole
    // test program.
    writer.join();
    EXPECT_EQ(piped.exitStatus, 0) << piped.out << piped.err;
    convertWithSinglePrograms(scratch / "single");
    EXPECT_EQ(outputsOnly(entriesOf(scratch / "piped")), entriesOf(scratch / "single"));
}

TEST(ostrelProgram, eachCommandToRepeatAConversionDoesItFromAnyFolder) {
    scratchDirectory scratch;
    // Paths with blanks and quotes, given relative to where ostrel runs.
    const fs::path site = scratch / "it's a site";
    // The blanks split an unquoted shell word and the apostrophe ends a single-quoted one, so a
    // command passes this test only if it escapes both.
    fs::create_directories(site);
    fs::copy_file(definitionFile, site / "my site.kymsdr");
    copyHeaders(site / "head ers");
    fs::copy_file(report, site / "o'neil plant.report");
    const toolResult run =
        runTool(ostrel,
                {"-d", "it's a site/my site.kymsdr", "-H", "it's a site/head ers", "-o",
                 "out put's", "it's a site/o'neil plant.report"},
                scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const fs::path output = scratch / "out put's";
    auto migrated = outputsOnly(entriesOf(output));
    ASSERT_TRUE(migrated.contains("o'neil plant.db"));

    // A set, because outputs made by the same command repeat it in their manifest entries: twenty
    // entries come down to ten commands.
    std::set<std::string> commands;
    const auto manifest = nlohmann::json::parse(readFile(output / "migration.json"));
    for (const auto& entry : manifest["outputs"]) {
        commands.insert(entry["command"].get<std::string>());
    }
    ASSERT_EQ(commands.size(), 10U); // mevask's one command makes its eleven menus
    // The outputs are deleted while their bytes stay in the map, so the comparison at the end can
    // succeed only if the commands make the files anew. The folder itself stays for them to write
    // into.
    for (const auto& [name, bytes] : migrated) {
        fs::remove(output / name);
    }
    fs::create_directories(scratch / "elsewhere");
    std::string path;
    // The commands name their programs without a folder, so the folders of the built ones go in
    // front of the search path. The colon after the last joins them to the inherited PATH.
    for (const char* tool : {DARROW_PATH, TOBRIN_PATH, MEVASK_PATH, QUERNEL_PATH, PELLUM_PATH}) {
        path += fs::path(tool).parent_path().string() + ":";
    }
    for (const std::string& command : commands) {
        const std::string script = "PATH='" + path + "'\"$PATH\"; ";
        const toolResult repeated =
            runTool("/bin/sh", {"-c", script + command}, scratch / "elsewhere");
        EXPECT_EQ(repeated.exitStatus, 0) << command << repeated.err;
    }
    // Equality covers names as well as bytes, so a command that left an extra file in the output
    // folder would fail here, and one that wrote where it was started would fail in the next
    // check.
    EXPECT_EQ(outputsOnly(entriesOf(output)), migrated);
    EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
}

TEST(ostrelProgram, usageErrorsEndWithStatusTwo) {
    scratchDirectory scratch;
    const std::string definition = definitionFile.string();
    const std::string headers = headerFolder.string();
    // In order: no arguments, no output folder, a job count of zero, one that is not a number, an
    // unknown option, and an option without its value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-d", definition, "-H", headers},
        {"-d", definition, "-H", headers, "-o", "out", "--jobs", "0"},
        {"-d", definition, "-H", headers, "-o", "out", "--jobs", "many"},
        {"-d", definition, "-H", headers, "-o", "out", "--colour"},
        {"-d"},
    };
    for (const auto& arguments : cases) {
        const toolResult result = runTool(ostrel, arguments, scratch.path());
        EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(arguments);
        EXPECT_TRUE(result.err.starts_with("ostrel: ")) << result.err;
        EXPECT_TRUE(result.err.ends_with("\nRun 'ostrel --help' for the options.\n")) << result.err;
        EXPECT_EQ(result.out, "");
        // The cases share one scratch folder, and those with -o name this path. A refusal that
        // came after the folder was made would show here.
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
}

TEST(ostrelProgram, helpAndVersion) {
    scratchDirectory scratch;
    const toolResult help = runTool(ostrel, {"--help"}, scratch.path());
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* text : {"--definition FILE", "--headers FOLDER", "--output FOLDER", "--jobs N",
                             "REPORT", "Exit status:"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text << help.out;
    }
    // The manual's words for an input that gave no output.
    EXPECT_NE(help.out.find("failed or was not converted"), std::string::npos) << help.out;
    // The code calls this status skipped, but the text for users says not converted; the internal
    // word must not slip into the help.
    EXPECT_EQ(help.out.find("skipped"), std::string::npos) << help.out;
    const toolResult version = runTool(ostrel, {"--version"}, scratch.path());
    EXPECT_EQ(version.exitStatus, 0);
    // PROJECT_VERSION_TEXT has to be a string literal, since the compiler joins it to its
    // neighbours.
    EXPECT_EQ(version.out, "ostrel " PROJECT_VERSION_TEXT "\n");
}

// A migration running in the background, one of its reports a FIFO the test
// writes, so that it can be stopped in the middle of that report.
class backgroundRun {
  public:
    // Standard output and error go to `directory`/.out, standard error to
    // `errorFd` when one is given.
    backgroundRun(const std::vector<std::string>& arguments, const fs::path& directory,
                  int errorFd = -1) {
        // The child sets up its streams and signals and then becomes ostrel; the parent just keeps
        // the process id and returns at once, without waiting for the program to start.
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet =
                open((directory / ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Without an errorFd both streams share one open file and thus one write position, so
            // neither overwrites the other's text.
            if (quiet < 0 || dup2(quiet, 1) < 0 || dup2(errorFd >= 0 ? errorFd : quiet, 2) < 0) {
                // _exit and not exit: the child is a copy of the test program and must not flush
                // its buffers or run its exit handlers. Status 126 stands for a failed setup, 127
                // below for a failed execv, as in a shell.
                _exit(126);
            }
            // Whatever the test runner ignores, the program sees its signals.
            (void)std::signal(SIGINT, SIG_DFL);
            (void)std::signal(SIGTERM, SIG_DFL);
            // execv wants pointers to non-const char but does not change the strings, hence the
            // casts. The list starts with the program's own path and has to end with a null
            // pointer.
            std::vector<char*> argv{const_cast<char*>(ostrel.c_str())};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(ostrel.c_str(), argv.data());
            _exit(127);
        }
    }
    // A test that leaves early through a failed assertion would otherwise leave the run waiting on
    // its FIFO. Killing it is not enough: waitpid also removes the dead process. After
    // endingSignal the id is -1 and there is nothing to do.
    ~backgroundRun() {
        if (pid_ > 0) {
            (void)kill(pid_, SIGKILL);
            (void)waitpid(pid_, nullptr, 0);
        }
    }
    // Two copies would kill and wait for the same process id.
    backgroundRun(const backgroundRun&) = delete;
    backgroundRun& operator=(const backgroundRun&) = delete;

    // Has to come before endingSignal, which sets the id to -1; kill takes -1 to mean every
    // process it may signal.
    void signal(int number) const { ASSERT_EQ(kill(pid_, number), 0); }
    pid_t pid() const { return pid_; }
    // The signal that ended the run, or 0 when it exited.
    int endingSignal() {
        // Blocks until the run has ended, so whatever holds the run, such as an open FIFO, must be
        // let go or the run killed first.
        int status = 0;
        EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
        pid_ = -1;
        // A result of 0 says that no signal ended the run, not that it succeeded: the exit status
        // is dropped here.
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

  private:
    pid_t pid_ = -1;
};

// Asks every 10 ms for up to 30 s. The condition is tried before the first sleep, so one that
// already holds costs no time. A timeout gives false and leaves it to the caller to fail. The
// steady clock is not moved by changes to the system time.
template <typename Condition> bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The staged database file of `name` inside the output folder's partial
// folder, once pellum has written into it.
bool stagedAndWritten(const fs::path& output, const std::string& name) {
    // The output folder may not exist yet when this is polled. With an error code the iterator
    // then starts at its end instead of throwing, and the answer is false until the next try.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(output, ignored)) {
        // The staged file lies two levels below the output folder: for
        // out/.ostrel-partial-X/0/slow.db the parent's parent is .ostrel-partial-X. A slow.db
        // directly in out has the folder above out in that place and does not match.
        if (entry.path().filename() == name &&
            entry.path().parent_path().parent_path().filename().string().starts_with(
                ".ostrel-partial-") &&
            entry.file_size(ignored) > 0) {
            return true;
        }
    }
    return false;
}

// Opens the FIFO `fifo` for writing once the run has opened it for reading.
int openWriter(const fs::path& fifo) {
    int writer = -1;
    EXPECT_TRUE(waitFor([&] {
        // A non-blocking open for writing fails as long as no reader has the FIFO open. Success
        // therefore proves that the run has reached this report, and a run that never does gives a
        // timeout instead of a hang.
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    }));
    // Back to blocking mode, so that a write larger than the pipe waits for the reader instead of
    // stopping short.
    if (writer >= 0) {
        (void)fcntl(writer, F_SETFL, 0);
    }
    // This is -1 after a timeout. Otherwise the caller owns the descriptor, and closing it is what
    // gives the run the end of its report.
    return writer;
}

TEST(ostrelProgram, showsItsProgressOnATerminal) {
    scratchDirectory scratch;
    int terminal = -1;
    int runSide = -1;
    ASSERT_EQ(openpty(&terminal, &runSide, nullptr, nullptr, nullptr), 0);
    const fs::path fifo = scratch / "held.report";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> arguments = sampleArguments(scratch / "out");
    // The held report is the eleventh conversion, after the ten of the sample site.
    arguments.push_back(fifo.string());
    backgroundRun run(arguments, scratch.path(), runSide);
    (void)close(runSide);
    (void)fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    // The terminal is non-blocking, so read gives -1 as soon as nothing is waiting, and the loop
    // ends. The text is gathered over many calls, because a progress line may arrive in pieces.
    const auto readTerminal = [&] {
        char block[256];
        for (ssize_t got; (got = read(terminal, block, sizeof block)) > 0;) {
            shown.append(block, static_cast<size_t>(got));
        }
    };

    // While the held report is open, every other conversion ends.
    const int writer = openWriter(fifo);
    // The held conversion cannot end before the writer is closed, so the count has to stop at 10.
    // The carriage return puts each new count over the one before it.
    ASSERT_TRUE(waitFor([&] {
        readTerminal();
        return shown.find("\rostrel: 10 of 11 conversions done") != std::string::npos;
    })) << shown;
    (void)close(writer);
    EXPECT_EQ(run.endingSignal(), 0);
    // Read once more after the run has ended, to pick up what it showed between the last poll and
    // its exit.
    readTerminal();
    // The line is cleared at the end; the summary is on standard output.
    EXPECT_TRUE(shown.ends_with("\r" + std::string(60, ' ') + "\r")) << shown;
    EXPECT_EQ(shown.find("written"), std::string::npos) << shown;
    (void)close(terminal);
}

TEST(ostrelProgram, aSecondRunIntoTheSameFolderIsRefusedWhileTheFirstHoldsIt) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    const fs::path fifo = scratch / "held.report";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> arguments = sampleArguments(output);
    arguments.push_back(fifo.string());
    backgroundRun first(arguments, scratch.path());
    const int writer = openWriter(fifo); // the first run is converting the held report
    ASSERT_GE(writer, 0);

    char host[256] = {};
    // One byte less than the array, which starts zeroed, so the name is terminated even if it is
    // cut.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    // Without the FIFO among its arguments this run has nothing to wait for; the lock is what
    // stops it.
    const toolResult second = runTool(ostrel, sampleArguments(output), scratch.path());
    EXPECT_EQ(second.exitStatus, 2);
    EXPECT_EQ(second.err, "ostrel: the output folder " + output.string() +
                              " is being written by process " + std::to_string(first.pid()) +
                              " on " + host + " (lock .ostrel-lock)\n");
    EXPECT_EQ(second.out, "");
    // A dry run says the same, and leaves the holder's lock file as it is.
    const std::string lockBefore = readFile(output / ".ostrel-lock");
    std::vector<std::string> checking = sampleArguments(output);
    checking.push_back("--check");
    const toolResult check = runTool(ostrel, checking, scratch.path());
    EXPECT_EQ(check.exitStatus, 2);
    EXPECT_EQ(check.err, second.err);
    EXPECT_EQ(readFile(output / ".ostrel-lock"), lockBefore);

    // Killed outright, the first run's lock goes with it; the file stays.
    first.signal(SIGKILL);
    // Besides checking the signal, this waits for the process to be gone, so the third run cannot
    // meet a lock that is still held.
    EXPECT_EQ(first.endingSignal(), SIGKILL);
    (void)close(writer);
    const toolResult third = runTool(ostrel, sampleArguments(output), scratch.path());
    EXPECT_EQ(third.exitStatus, 0) << third.err;
    // The file was there before the third run too, and did not stop it: a lock file that exists
    // does not mean a folder in use.
    EXPECT_TRUE(fs::exists(output / ".ostrel-lock"));
}

// The parameter is the number of the signal that stops the run.
class interruptedRun : public testing::TestWithParam<int> {};

TEST_P(interruptedRun, leavesNoFinishedLookingFile) {
    const int stopSignal = GetParam();
    scratchDirectory scratch;
    // An undisturbed run into a folder of its own supplies the bytes that a finished output must
    // have.
    const fs::path reference = scratch / "reference";
    ASSERT_EQ(runTool(ostrel, sampleArguments(reference), scratch.path()).exitStatus, 0);

    const fs::path output = scratch / "out";
    fs::create_directories(output);
    // An output from an earlier run stands in the way, to show that it stays untouched until its
    // replacement is complete.
    writeFile(output / "slow.db", "the old slow.db\n");
    const fs::path fifo = scratch / "slow.report";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> arguments = sampleArguments(output);
    // With two jobs, one can sit in the slow report while the other goes on with the sample site.
    arguments.insert(arguments.end(), {"--jobs", "2", fifo.string()});
    backgroundRun run(arguments, scratch.path());

    const int writer = openWriter(fifo);
    ASSERT_GE(writer, 0);
    std::string records;
    // Records are added until the text is at least 512 KiB, 524288 bytes. A Linux pipe holds 64
    // KiB by default, so the blocking write below returns only after the run has read most of
    // them.
    for (int i = 0; records.size() < std::size_t{512} * 1024; ++i) {
        records +=
            "PV: tank" + std::to_string(i) + ":level Type: ai\nDESC level of a tank\n$$end\n";
    }
    ASSERT_EQ(write(writer, records.data(), records.size()), static_cast<ssize_t>(records.size()));
    // The signal must arrive while a half-written slow.db exists. Sent earlier, it could miss the
    // case this test is about.
    ASSERT_TRUE(waitFor([&] { return stagedAndWritten(output, "slow.db"); }));
    EXPECT_EQ(readFile(output / "slow.db"), "the old slow.db\n");

    run.signal(stopSignal);
    // The report ends a little later: a run that has seen the stop by then
    // leaves slow.db out. One that finished the report first has a complete
    // slow.db, and keeps it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)close(writer);
    // SIGTERM and SIGINT can be caught, and the run uses that to finish its manifest, but it must
    // still end by the signal itself, so that its parent sees an interruption and not an ordinary
    // exit.
    EXPECT_EQ(run.endingSignal(), stopSignal);
    // The database that pellum alone makes of the same records, for comparison in case the run did
    // finish the report.
    const std::string completeSlowDb = runTool(PELLUM_PATH, {"slow"}, scratch.path(), records).out;

    const auto finished = entriesOf(reference);
    for (const auto& [name, bytes] : outputsOnly(entriesOf(output))) {
        if (name.starts_with(".ostrel-partial-")) {
            EXPECT_EQ(stopSignal, SIGKILL)
                << "only a run killed outright leaves its partial folder";
        } else if (name == "slow.db") {
            EXPECT_TRUE(bytes == "the old slow.db\n" || bytes == completeSlowDb);
        } else {
            // An interrupted run may lack outputs, so the reference is not required in full. What
            // is there, though, must be a known output with its final bytes.
            ASSERT_TRUE(finished.contains(name)) << name;
            EXPECT_EQ(bytes, finished.at(name)) << name;
        }
    }
    // SIGKILL cannot be caught, so a run ended by it has no chance to record the interruption.
    if (stopSignal != SIGKILL) {
        EXPECT_NE(readFile(output / "migration.json").find("\"interrupted\": true"),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(ostrelProgram, interruptedRun, testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             // GoogleTest appends this to the test's name, where only letters,
                             // digits and underscores may stand.
                             return std::string(info.param == SIGTERM  ? "byTerm"
                                                : info.param == SIGINT ? "byInterrupt"
                                                                       : "byKill");
                         });

} // namespace
