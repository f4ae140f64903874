// The converter's work called in-process, as another program calls it.
#include "pellumRun.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct runOutcome {
    int status;
    std::string output;
    std::string errors;
    std::size_t inputLeft; // bytes of the input not read
};

// Runs the converter with `arguments` on `input` written into a pipe.
runOutcome runInProcess(std::vector<std::string> arguments, const std::string& input) {
    // The whole input is written before anything reads it, so it has to fit in the pipe's buffer;
    // a larger one would block in write() forever.
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(write(pipeEnds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // With the write end closed, a reader gets end of input after the last byte. Left open, the
    // counting loop below would wait forever.
    close(pipeEnds[1]);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        // These pointers refer to the strings in the by-value `arguments`, which must stay
        // unchanged until pellumRun returns.
        argv.push_back(argument.data());
    }
    // The closing null is not counted in the argument count passed below, as with main's argc.
    argv.push_back(nullptr);
    pellum::stringSink output;
    pellum::stringSink errors;
    const int status =
        pellumRun(static_cast<int>(arguments.size()), argv.data(), pipeEnds[0], output, errors);
    char rest[256];
    std::size_t left = 0;
    // Whatever the converter did not take is still in the pipe, so draining it gives inputLeft.
    // The loop ends on 0 at end of input or -1 on error.
    for (ssize_t count; (count = read(pipeEnds[0], rest, sizeof rest)) > 0;) {
        left += static_cast<std::size_t>(count);
    }
    close(pipeEnds[0]);
    return {status, output.text, errors.text, left};
}

TEST(pellumRun, usageWithoutDatabaseNameReadsNothing) {
    const runOutcome outcome = runInProcess({"convert"}, "PV: a Type: b\nX\n$$end\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output,
              "Usage: convert database_name < kym_report_file > new_tulm_db_file.db\n"
              "\n\twhere\n\tdatabase_name: the name you wish to give the .database file\n"
              "\tkym_report_file: the old kym short form report file\n"
              "\tnew_tulm_db_file.db: the new tulm db file name, this file is used as \n"
              "\t\tinput to the tulm.\n");
    EXPECT_EQ(outcome.errors, "");
    // All of the input is left: 14 bytes for the head line, 2 for "X\n" and 6 for "$$end\n".
    EXPECT_EQ(outcome.inputLeft, 22u);
}

TEST(pellumRun, convertsTheReportOnTheDescriptor) {
    runOutcome outcome = runInProcess({"pellum", "db"}, "PV: a Type: ai\nDESC x  y\n$$end\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "\trecord(ai,\"a\") {\n\t\tfield(DESC,\"x y\")\n\t}\n\n");
    EXPECT_EQ(outcome.errors, "");

    outcome = runInProcess({"pellum", "db"}, "PV: a Type: ai\nDESC x\nType:\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "\trecord(ai,\"a\") {\n");
    EXPECT_EQ(outcome.errors, "Error line 2 : Type:\n");
}

} // namespace
