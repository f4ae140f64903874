// Runs the built program as a user would, each test in a fresh directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// These tests start the built program as a child process and compare its exit status, standard
// output and standard error with exact text. The fixture gives each test its own temporary
// directory. An ordinary conversion goes through run(), which redirects the three standard streams
// to files there and leaves starting and waiting to spawn(). Tests that need a pipe or a shared
// descriptor set up their own file actions and call spawn() directly. The child receives this
// process's environment through environ.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// spawn() fills in only the status; run() adds the two texts once the child has ended, so a test
// that calls spawn() itself must read its files.
struct runResult {
    int status; // exit status, or -signal when killed
    std::string output;
    std::string errors;
};

// Binary mode keeps carriage returns as they are. A file that cannot be opened reads as an empty
// string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the whole text is in the file
// before a child is started on it.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class program : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so it needs a mutable string;
        // directory_ is set only after it has succeeded.
        std::string pattern = (fs::temp_directory_path() / "pellum-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Runs the program with `arguments` (the first being its invocation
    // name), standard input from `inputPath` and standard output to
    // `outputPath`, both in the test's directory unless absolute.
    runResult run(const std::vector<std::string>& arguments, const fs::path& inputPath,
                  const fs::path& outputPath = "out.db") {
        // The path operator / drops its left side when the right side is absolute, which is how
        // "/dev/full" gets through unchanged.
        const fs::path input = directory_ / inputPath;
        const fs::path output = directory_ / outputPath;
        const fs::path errors = directory_ / "errors.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        // O_TRUNC lets a test run the program several times in one directory without seeing the
        // output of an earlier run.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const runResult result = spawn(arguments, actions);
        posix_spawn_file_actions_destroy(&actions);
        // Only a regular file is read back: reading /dev/full yields zero bytes without end, so
        // readFile would not return.
        return {result.status, fs::is_regular_file(output) ? readFile(output) : "",
                readFile(errors)};
    }

    runResult spawn(const std::vector<std::string>& arguments,
                    posix_spawn_file_actions_t& actions) {
        // The pointers refer to the strings in `arguments`, which must outlive the call. The extra
        // place is for the null pointer that ends the list.
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid;
        // The file started is fixed, while argv[0] is whatever the test passes as its first
        // argument. A failed start marks the test as failed but does not stop it.
        if (posix_spawn(&pid, PELLUM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << PELLUM_PROGRAM;
            return {-1, "", ""};
        }
        int wstatus = 0;
        // This blocks until the child ends, so its output files are complete afterwards; whatever
        // feeds the child through a pipe must therefore run in another thread.
        waitpid(pid, &wstatus, 0);
        // An exit status stays as it is and a signal turns negative: a child killed by SIGPIPE, 13
        // on Linux, gives -13.
        return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus), "", ""};
    }

    fs::path directory_;
};

// One record has CR LF line ends and closes with $$end, the other has plain newlines and closes
// with a form feed, so both forms meet in one conversion.
const std::string report = "  SHORT FORM REPORT\n\f\n"
                           "PV: tank1_level Type: ai 1\r\n"
                           "DTYP \"raw input\"\r\n"
                           "INP #C0 S4 @\r\n"
                           "$$end\r\n"
                           "PV: tank1_alarm Type: bo\n"
                           "OUT pump1.VAL .PP.MS\n"
                           "\f\n";
// The fifth head word "1" and the quotes are gone, and ".PP.MS" has become " PP MS". The blank
// line comes once, after the last record.
const std::string database = "\trecord(ai,\"tank1_level\") {\n"
                             "\t\tfield(DTYP,\"raw input\")\n"
                             "\t\tfield(INP,\"#C0 S4 @\")\n"
                             "\t}\n"
                             "\trecord(bo,\"tank1_alarm\") {\n"
                             "\t\tfield(OUT,\"pump1.VAL PP MS\")\n"
                             "\t}\n"
                             "\n";

TEST_F(program, usageWithoutArgumentLeavesInputUnread) {
    writeFile(directory_ / "report.txt", report);
    const int input = open((directory_ / "report.txt").c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets a duplicate of this descriptor, not its own open of the file: only a
    // duplicate shares the file offset, which the lseek check below depends on.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (directory_ / "out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const runResult result = spawn({"./converter"}, actions);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(result.status, 0);
    // The name after "Usage:" is the argv[0] passed above.
    EXPECT_EQ(readFile(directory_ / "out.txt"),
              "Usage: ./converter database_name < kym_report_file > new_tulm_db_file.db\n"
              "\n\twhere\n\tdatabase_name: the name you wish to give the .database file\n"
              "\tkym_report_file: the old kym short form report file\n"
              "\tnew_tulm_db_file.db: the new tulm db file name, this file is used as \n"
              "\t\tinput to the tulm.\n");
    // The shared file offset shows that nothing was read.
    EXPECT_EQ(lseek(input, 0, SEEK_CUR), 0);
    close(input);
}

TEST_F(program, databaseNameChangesNothing) {
    writeFile(directory_ / "report.txt", report);
    // The last case passes an empty name: it still counts as an argument, so the report is
    // converted and no usage text appears.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"pellum", "tanks"},
                                                      {"pellum", "other name.db"},
                                                      {"pellum", "a", "b", "c"},
                                                      {"pellum", ""}}) {
        const runResult result = run(arguments, "report.txt");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, database);
        EXPECT_EQ(result.errors, "");
    }
}

TEST_F(program, syntaxErrorKeepsOutputSoFar) {
    writeFile(directory_ / "report.txt", "PV: r1 Type: ai 1\nDTYP x\nINP y Type: z\n");
    const runResult result = run({"pellum", "db"}, "report.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "\trecord(ai,\"r1\") {\n\t\tfield(DTYP,\"x\")\n");
    EXPECT_EQ(result.errors, "Error line 2 : Type:\n");
}

TEST_F(program, longestWordAndOverflow) {
    const std::string start = "PV: r1 Type: ai\nDESC ";
    // 16381 characters is the longest word accepted; the second half of the test adds one more.
    writeFile(directory_ / "longest.txt", start + std::string(16381, 'd') + "\n$$end\n");
    runResult result = run({"pellum", "db"}, "longest.txt");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "\trecord(ai,\"r1\") {\n\t\tfield(DESC,\"" + std::string(16381, 'd') +
                                 "\")\n\t}\n\n");

    writeFile(directory_ / "overflow.txt", start + std::string(16382, 'd') + "\n$$end\n");
    result = run({"pellum", "db"}, "overflow.txt");
    EXPECT_EQ(result.status, 1);
    // The head is already out because the field name DESC followed it, but the field whose word
    // overflowed leaves nothing.
    EXPECT_EQ(result.output, "\trecord(ai,\"r1\") {\n");
    EXPECT_EQ(result.errors, "fatal error - scanner input buffer overflow\n");
}

TEST_F(program, readErrorFails) {
    // Reading a directory fails at once.
    fs::create_directory(directory_ / "input");
    // Opening a directory for reading succeeds and only the read fails, so the error arises inside
    // the program and not while it is being started.
    const runResult result = run({"pellum", "db"}, "input");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "read() in flex scanner failed\n");
}

TEST_F(program, fullDiskFails) {
    writeFile(directory_ / "report.txt", report);
    // Without a database name the program prints its usage text, and that write has to report the
    // full disk too.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"pellum", "db"}, std::vector<std::string>{"pellum"}}) {
        const runResult result = run(arguments, "report.txt", "/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "error writing standard output: No space left on device\n");
    }
}

TEST_F(program, closedPipeFails) {
    std::string big;
    // The records convert to about 1.1 MB of output.
    for (int i = 0; i < 20000; ++i) {
        big += "PV: r" + std::to_string(i) + " Type: ai\nDTYP Soft Channel\n$$end\n";
    }
    writeFile(directory_ / "report.txt", big);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // With the read end closed before the child starts, its first write to the pipe already fails.
    close(pipeEnds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (directory_ / "report.txt").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, (directory_ / "errors.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const runResult result = spawn({"pellum", "db"}, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    // Status 1 means the program saw the write fail and reported it; death by SIGPIPE would show
    // as -13.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readFile(directory_ / "errors.txt"), "error writing standard output: Broken pipe\n");
}

// A report of every common shape, about `records` records: continuation
// lines, links with their options joined or apart, quotes, CR LF, words up
// to the longest a token may be, and both end marks.
std::string mixedReport(int records, unsigned seed) {
    std::string text = "  SHORT FORM REPORT\n\f\n";
    // "1.5\r" becomes a CR LF line end once the newline is added, the value with a line break
    // makes a continuation line, and the empty one a field without words.
    const char* const values[] = {"Soft Channel", "pump1.VAL .PP.MS", "r2.VAL.NPP.NMS", "\"a b\"",
                                  "#C0 S4 @",     "x\n  more words",  "1.5\r",          ""};
    for (int record = 0; record < records; ++record) {
        // Unsigned arithmetic wraps, so a given seed builds the same report on each run. The
        // choices use shifted bits because the lowest bits of such a generator repeat after a
        // short period.
        seed = seed * 1103515245u + 12345u;
        text += "PV: r" + std::to_string(record) + " Type: ai" + ((seed >> 9) % 4 == 0 ? " 1" : "");
        text += "\n";
        for (unsigned field = 0, fields = 1 + (seed >> 12) % 12; field < fields; ++field) {
            seed = seed * 1103515245u + 12345u;
            text += field % 2 == 0 ? "DESC " : "INP ";
            // About one value in 97 is a single word of 16379 to 16381 characters, ending exactly
            // at the longest accepted.
            text += (seed >> 8) % 97 == 0 ? std::string(16381 - (seed >> 20) % 3, 'w')
                                          : values[(seed >> 16) % 8];
            text += "\n";
        }
        text += (seed >> 24) % 8 == 0 ? "\f\n" : "$$end\n";
    }
    return text;
}

// A pipe is read in pieces of the usual size, a regular file in large
// ones: both give the same output, messages and status, also where the
// report ends early with an error deep inside it.
TEST_F(program, pipeInRandomPiecesAsRegularFile) {
    const std::string report = mixedReport(3000, 7);
    const std::string overflow = "fatal error - scanner input buffer overflow\n";
    struct tableCase {
        const char* name;
        std::string text;
        std::string errors; // what the regular file gives
    };
    // The expected error line is the report's newline count plus one, for the newline after the
    // added head. The deep overflow is inserted just before a "PV:" past the middle, so the record
    // ahead of it is complete.
    const std::vector<tableCase> cases = {
        {"accepted", report, ""},
        {"syntaxError", report + "PV: a Type: b\nDESC x Type: y\n",
         "Error line " + std::to_string(std::count(report.begin(), report.end(), '\n') + 1) +
             " : Type:\n"},
        {"overflowDeepInside",
         report.substr(0, report.find("PV:", report.size() / 2)) + "PV: a Type: b\nDESC " +
             std::string(16382, 'v') + "\n" + report,
         overflow},
        {"overflowAtTheEnd", report + "PV: a Type: b\nDESC " + std::string(16382, 'v'), overflow},
    };
    (void)std::signal(SIGPIPE, SIG_IGN);
    unsigned seed = 1;
    for (const tableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = c.text;
        writeFile(directory_ / "report.txt", text);
        const runResult fromFile = run({"pellum", "db"}, "report.txt");
        EXPECT_EQ(fromFile.errors, c.errors);
        EXPECT_EQ(fromFile.status, c.errors.empty() ? 0 : 1);
        // Guards against both routes agreeing only because each stopped early.
        EXPECT_GT(fromFile.output.size(), report.size() / 3);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
        // The child must not keep its inherited copy of the write end: with that open it would
        // never see the end of its input and would wait forever.
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, (directory_ / "pipe.db").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (directory_ / "pipe.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A pipe holds only a limited amount and spawn() returns only when the child has ended, so
        // the writing needs its own thread. `seed` is shared by reference and runs on from case to
        // case; join() comes before the next thread uses it.
        std::thread writer([&, pipeEnd = pipeEnds[1]] {
            // Pieces of 1 to 20000 bytes; the converter may stop reading early.
            for (std::size_t at = 0; at < text.size();) {
                seed = seed * 1103515245u + 12345u;
                const std::size_t piece =
                    std::min<std::size_t>(1 + (seed >> 8) % 20000, text.size() - at);
                // With SIGPIPE ignored, writing after the child has gone returns -1 and ends the
                // loop instead of killing the test process.
                if (write(pipeEnd, text.data() + at, piece) != static_cast<ssize_t>(piece)) {
                    break;
                }
                at += piece;
            }
            // Closing the last write end is what tells the child that the report is over.
            close(pipeEnd);
        });
        const runResult throughPipe = spawn({"pellum", "db"}, actions);
        posix_spawn_file_actions_destroy(&actions);
        // This has to come before join(): if the child stopped early, the writer may be blocked on
        // a full pipe, and its write fails only once no read end is left open.
        close(pipeEnds[0]);
        writer.join();
        EXPECT_EQ(throughPipe.status, fromFile.status);
        EXPECT_EQ(readFile(directory_ / "pipe.db"), fromFile.output);
        EXPECT_EQ(readFile(directory_ / "pipe.err"), fromFile.errors);
    }
}

TEST_F(program, sampleSiteReport) {
    const fs::path examples = PELLUM_EXAMPLES;
    fs::copy_file(examples / "site.report", directory_ / "site.report");
    const runResult result = run({"pellum", "site"}, "site.report");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    // The comparison is byte for byte, so a change in the program's output format needs a matching
    // change to site.db.
    EXPECT_EQ(result.output, readFile(examples / "site.db"));
}

} // namespace
