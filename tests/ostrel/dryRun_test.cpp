// The dry run (--check) of the built program: it makes and changes nothing,
// in the output folder or beside it, and says what a run would do and the
// status it would end with.
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;

// ostrel --check with its temporary files in `temporary`.
toolResult check(const std::vector<std::string>& arguments, const fs::path& temporary,
                 const fs::path& directory) {
    // env sets TMPDIR for the child alone and then starts the program, so the test process keeps
    // its own environment. Whatever the run leaves behind in its temporary folder can then be seen
    // in `temporary`.
    std::vector<std::string> command = {"TMPDIR=" + temporary.string(), OSTREL_PATH, "--check"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runTool("/usr/bin/env", command, directory);
}

// The definition path must stay at index 1, because a test below replaces arguments[1]. "--check"
// is left to check(), so the same list also serves a real run.
std::vector<std::string> siteArguments(const fs::path& headers, const fs::path& output,
                                       const std::vector<std::string>& reports) {
    std::vector<std::string> arguments = {"--definition", definitionFile.string(),
                                          "--headers",    headers.string(),
                                          "--output",     output.string()};
    arguments.insert(arguments.end(), reports.begin(), reports.end());
    return arguments;
}

TEST(dryRun, makesNoOutputFolderAndSaysWhatARunWouldWrite) {
    scratchDirectory scratch;
    // The temporary folder exists beforehand, whereas neither "deeper" nor "out" does; the test
    // can then tell that not even the parent of the output folder was made.
    fs::create_directories(scratch / "tmp");
    const fs::path output = scratch / "deeper" / "out";
    const toolResult run = check(siteArguments(headerFolder, output, {report.string()}),
                                 scratch / "tmp", scratch.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Would write (20):\n  driver.dbd\n")) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n  site.db\n"
                                  "Checked only, nothing written; a run would end with status 0\n"))
        << run.out;
    EXPECT_FALSE(fs::exists(scratch / "deeper"));
    EXPECT_TRUE(fs::is_empty(scratch / "tmp")); // its conversions' folder is gone too
}

TEST(dryRun, changesNothingInAFolderOfAnEarlierRunAndGivesTheStatusARunWould) {
    scratchDirectory scratch;
    fs::create_directories(scratch / "tmp");
    const fs::path output = scratch / "out";
    // A real run fills the folder first. The rest compares against its files, so the test ends
    // here if that run fails.
    ASSERT_EQ(
        runTool(OSTREL_PATH, siteArguments(headerFolder, output, {report.string()}), scratch.path())
            .exitStatus,
        0);
    writeFile(output / "notes.dbd", "the site's own\n");
    // boRecord.h is the header left out of the copy, which is why record type bo cannot be
    // converted below although its file from the first run is still there.
    copyHeaders(scratch / "include", {"boRecord.h"});
    writeFile(scratch / "bad.report", "TITLE\n");
    // Taken after notes.dbd is added, so that the later comparisons cover the site's own file too.
    const auto before = entriesOf(output);

    const toolResult run =
        check(siteArguments(scratch / "include", output,
                            {report.string(), (scratch / "bad.report").string()}),
              scratch / "tmp", scratch.path());
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // The first run made 20 files. Without boRecord.dbd, 19 of them would be replaced; bad.db is
    // the one failure, and boRecord.dbd and notes.dbd are the two left alone.
    for (const std::string& part : {
             std::string("Would replace (19):\n  driver.dbd\n"),
             "Would fail (1):\n  bad.db from cd '" + output.string() + "' && pellum 'bad' < ",
             std::string("\n      Error line 0 : TITLE\n"),
             "Would not convert (1):\n  boRecord.dbd, record type bo (index 4): no header "
             "boRecord.h in " +
                 (scratch / "include").string() + "\n",
             std::string("Would leave, not from this run (2):\n  boRecord.dbd\n  notes.dbd\n"),
             std::string("a run would end with status 1\n"),
         }) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n---\n" << run.out;
    }
    // The files that would convert exist already, and the new bad.db is listed as a failure, so no
    // "Would write" part may appear.
    EXPECT_EQ(run.out.find("Would write"), std::string::npos) << run.out;
    EXPECT_EQ(entriesOf(output), before);
    EXPECT_TRUE(fs::is_empty(scratch / "tmp"));

    // A reader's refusal gives the status a run would give, still making nothing.
    writeFile(scratch / "broken.kymsdr", "not a definition file");
    std::vector<std::string> arguments = siteArguments(headerFolder, output, {});
    // Index 1 is the value after "--definition" in siteArguments().
    arguments[1] = (scratch / "broken.kymsdr").string();
    EXPECT_EQ(check(arguments, scratch / "tmp", scratch.path()).exitStatus, 2);
    EXPECT_EQ(entriesOf(output), before);
}

} // namespace
