// The built migration program and what its output folder holds afterwards:
// the digests of the manifest, a summary that cannot be written.
#include "manifest.h"
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;
using json = nlohmann::json;

const std::string ostrel = OSTREL_PATH;

std::vector<std::string> sampleArguments(const fs::path& output) {
    return {"--definition", definitionFile.string(), "--headers",    headerFolder.string(),
            "--output",     output.string(),         report.string()};
}

// What sha256sum prints for the file at path; run in a scratch folder of its
// own, since the run leaves its streams where it runs and inputs lie in the
// checkout.
std::string sha256sumOf(const fs::path& path) {
    const scratchDirectory scratch;
    // The path is made absolute because sha256sum runs in the scratch folder, where a relative one
    // would point elsewhere.
    const toolResult sum =
        runTool("/usr/bin/sha256sum", {fs::absolute(path).string()}, scratch.path());
    EXPECT_EQ(sum.exitStatus, 0) << sum.err;
    // sha256sum prints the digest, then blanks and the file's name; the part before the first
    // blank is the digest.
    return sum.out.substr(0, sum.out.find(' '));
}

// The conversions take the digests in their threads, from the bytes read
// back when verifying, from the staged file when not.
TEST(manifestDigests, everyInputAndOutputHasTheDigestSha256sumGives) {
    // Verification decides where the digests are taken from and the job count how the conversions
    // are spread over threads, so both are varied, alone and together.
    const std::vector<std::vector<std::string>> modes = {
        {}, {"--no-verify"}, {"--jobs", "1"}, {"--jobs", "1", "--no-verify"}, {"--jobs", "5"}};
    for (const std::vector<std::string>& mode : modes) {
        const std::string name = mode.empty() ? "default" : ::testing::PrintToString(mode);
        scratchDirectory scratch;
        const fs::path output = scratch / "out";
        std::vector<std::string> arguments = sampleArguments(output);
        arguments.insert(arguments.begin(), mode.begin(), mode.end());
        const toolResult run = runTool(ostrel, arguments, scratch.path());
        ASSERT_EQ(run.exitStatus, 0) << name << run.out << run.err;
        const json manifest = json::parse(readFile(output / "migration.json"));
        EXPECT_EQ(manifest["formatVersion"], manifestFormatVersion);

        ASSERT_EQ(manifest["outputs"].size(), sampleOutputs().size()) << name;
        for (const json& entry : manifest["outputs"]) {
            const std::string file = entry["file"];
            EXPECT_EQ(entry["sha256"], sha256sumOf(output / file)) << name << " " << file;
        }
        // A set drops repeated paths, so the count below is of distinct files.
        std::set<std::string> inputs;
        for (const json& input : manifest["inputFiles"]) {
            const std::string path = input["path"];
            inputs.insert(path);
            EXPECT_EQ(input["sha256"], sha256sumOf(path)) << name << " " << path;
        }
        // The definition file comes first in the list; the test with pipes depends on this as
        // well.
        EXPECT_EQ(manifest["inputFiles"][0]["path"], definitionFile.string()) << name;
        EXPECT_TRUE(inputs.contains(report.string())) << name;
        EXPECT_TRUE(inputs.contains((headerFolder / "dbCommon.h").string())) << name;
        // The headers are dbCommon.h and those of ai, ao, bi, bo and calc, which makes 1 + 1 + 6 =
        // 8 paths.
        EXPECT_EQ(inputs.size(), 1 + 1 + 6U)
            << name; // the definition file, the report, six headers
    }
}

// A file read through a pipe cannot be read again: a report's digest is
// null, the definition file's is of the bytes the run read.
TEST(manifestDigests, filesThroughPipes) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    // Process substitution, written <(...), is a feature of bash, hence /bin/bash below and not
    // sh. It hands the program a path under /dev/fd/ that can be read once. With exec the shell is
    // replaced by ostrel, so the exit status is the program's own.
    const std::string command = "exec '" + ostrel + "' --definition <(cat '" +
                                definitionFile.string() + "') --headers '" + headerFolder.string() +
                                "' --output '" + output.string() + "' <(cat '" + report.string() +
                                "')";
    const toolResult run = runTool("/bin/bash", {"-c", command}, scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const json manifest = json::parse(readFile(output / "migration.json"));
    const json& inputs = manifest["inputFiles"];
    ASSERT_EQ(inputs.size(), 1 + 1 + 6U);
    EXPECT_EQ(inputs[0]["sha256"], sha256sumOf(definitionFile));
    size_t reportPipes = 0;
    // Starts after the definition file, which also came through a pipe but has a digest, and would
    // be counted wrongly here.
    for (size_t i = 1; i < inputs.size(); ++i) {
        const std::string path = inputs[i]["path"];
        if (path.starts_with("/dev/fd/")) {
            ++reportPipes;
            EXPECT_TRUE(inputs[i]["sha256"].is_null()) << path;
        } else {
            EXPECT_EQ(inputs[i]["sha256"], sha256sumOf(path)) << path;
        }
    }
    EXPECT_EQ(reportPipes, 1U);
}

struct spawnResult {
    int exitStatus = -1; // as the shell sees it
    std::string err;     // standard error
};

// Runs ostrel in `directory` with its standard output on `outputFd`, or
// closed when that is -1.
spawnResult runWithOutputOn(int outputFd, const std::vector<std::string>& arguments,
                            const fs::path& directory) {
    // Standard error goes to a file, which the parent reads after the child has ended; no pipe has
    // to be drained meanwhile.
    const fs::path errors = directory / ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || dup2(err, 2) < 0 || chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        // Both arms are true on failure: dup2 gives a negative number, close a nonzero one.
        if (outputFd >= 0 ? dup2(outputFd, 1) < 0 : close(1) != 0) {
            _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(ostrel.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(ostrel.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A run ended by a signal gives 128 plus its number, as in a shell. A program killed by
    // SIGPIPE, number 13, would give 141 and so could not pass for the expected 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFile(errors)};
}

TEST(summaryOutput, aSummaryThatCannotBeWrittenLeavesTheRunIncompleteAndSaysWhy) {
    // The reason is both the system's error text expected in the message and the key by which the
    // loop below chooses the output. A changed text must be changed in both places.
    const struct {
        const char* label;
        const char* reason;
    } cases[] = {
        {"a full device", "No space left on device"},
        {"a closed standard output", "Bad file descriptor"},
        {"a pipe closed by its reader", "Broken pipe"},
    };
    for (const auto& c : cases) {
        scratchDirectory scratch;
        const fs::path output = scratch / "out";
        int outputFd = -1;
        int pipeEnds[2] = {-1, -1};
        // One side is made a std::string so that the texts are compared and not their addresses.
        // The closed standard output matches neither branch and keeps -1, which runWithOutputOn
        // takes as the order to close it.
        if (c.reason == std::string("No space left on device")) {
            // Linux fails every write to /dev/full as if the disk had no space left.
            outputFd = open("/dev/full", O_WRONLY);
        } else if (c.reason == std::string("Broken pipe")) {
            // The read end is closed before the run starts, so the first write to the pipe already
            // fails.
            ASSERT_EQ(pipe(pipeEnds), 0);
            (void)close(pipeEnds[0]);
            outputFd = pipeEnds[1];
        }
        const spawnResult run = runWithOutputOn(outputFd, sampleArguments(output), scratch.path());
        if (outputFd >= 0) {
            (void)close(outputFd);
        }
        // The same sentence is expected twice: on standard error after the program's name, and as
        // the single entry of the manifest's problems.
        const std::string problem =
            std::string("cannot write the summary to standard output: ") + c.reason;
        EXPECT_EQ(run.exitStatus, 1) << c.label;
        EXPECT_EQ(run.err, "ostrel: " + problem + "\n") << c.label;
        // The manifest records the failed summary, so the run has to write it after trying the
        // summary, and has to write it even then.
        const json manifest = json::parse(readFile(output / "migration.json"));
        EXPECT_EQ(manifest["complete"], false) << c.label;
        EXPECT_EQ(manifest["summaryWritten"], false) << c.label;
        EXPECT_EQ(manifest["problems"], json({problem})) << c.label;
    }
}

TEST(summaryOutput, aWrittenSummaryIsSaidSoInTheManifest) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    ASSERT_EQ(runTool(ostrel, sampleArguments(output), scratch.path()).exitStatus, 0);
    const json manifest = json::parse(readFile(output / "migration.json"));
    EXPECT_EQ(manifest["summaryWritten"], true);
    // Without problems the list is still there, as an empty array.
    EXPECT_EQ(manifest["problems"], json::array());
}

} // namespace
