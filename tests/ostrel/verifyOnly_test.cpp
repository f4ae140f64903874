// The built migration program verifying a folder it did not write now: the
// sample site migrated, then changed by hand or left behind by its inputs,
// and checked with --verify-only, which writes nothing in the folder.
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;

// The path is a macro that must be defined when this test is compiled.
const std::string ostrel = OSTREL_PATH;

// The sample site's inputs copied into `site` (so that a case may change
// them) and migrated into `site`/out.
struct migratedSample {
    // Must stay declared before out, whose initializer uses it: members are initialized in order
    // of declaration.
    scratchDirectory scratch;
    fs::path out = scratch / "out";

    // Copies the inputs first, then runs the real program on them. A failed run is reported with
    // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor; the test then goes on with whatever folder there is.
    migratedSample() {
        fs::copy_file(definitionFile, scratch / "site.kymsdr");
        copyHeaders(scratch / "include");
        fs::copy_file(report, scratch / "site.report");
        const toolResult run = runTool(ostrel, arguments(), scratch.path());
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    }

    // The same inputs and output folder serve for migrating and for verifying; more goes after
    // them. The output folder stands at index 5, which a test below relies on to replace it.
    std::vector<std::string> arguments(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = {"-d",
                                        (scratch / "site.kymsdr").string(),
                                        "-H",
                                        (scratch / "include").string(),
                                        "-o",
                                        out.string(),
                                        (scratch / "site.report").string()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // more is taken by value, so putting the option in front changes only this call's list.
    toolResult verifyOnly(std::vector<std::string> more = {}) const {
        more.insert(more.begin(), "--verify-only");
        return runTool(ostrel, arguments(std::move(more)), scratch.path());
    }

    // Rewrites a whole output file through change. It is const because only the disk changes, not
    // the object, so the tests can hold a const sample.
    void edit(const std::string& name,
              const std::function<std::string(const std::string&)>& change) const {
        writeFile(out / name, change(readFile(out / name)));
    }
};

// Replaces the first occurrence only. If from is absent the test fails here, rather than going on
// unnoticed with an unchanged file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// text without the lines from the first one holding first up to and
// including the next one holding last.
std::string withoutLines(std::string text, const std::string& first, const std::string& last) {
    // Goes back to the newline before first; where there is none, npos + 1 wraps to 0, the start
    // of the text.
    const size_t from = text.rfind('\n', text.find(first)) + 1;
    // The search for last starts at the first removed line, so an earlier match is not taken. If
    // last or the newline after it is missing, npos + 1 gives 0 and the check below fails.
    const size_t to = text.find('\n', text.find(last, from)) + 1;
    EXPECT_LT(from, to);
    return text.erase(from, to - from);
}

// The manifest is written beside the output folder, not in it, so the entries taken before and
// after the run can be compared as a whole.
TEST(verifyOnly, aFolderAsTheProgramsWroteItVerifiesAndIsLeftAsItWas) {
    const migratedSample site;
    const auto before = entriesOf(site.out);
    const fs::path manifestFile = site.scratch / "verified.json";
    const toolResult run = site.verifyOnly({"--manifest", manifestFile.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Verified (20):\n  driver.dbd\n")) << run.out;
    EXPECT_TRUE(run.out.ends_with("20 verified, 0 differing from its source, 0 missing, 0 not "
                                  "verified; nothing written; outputs in " +
                                  site.out.string() + "\n"))
        << run.out;
    EXPECT_EQ(entriesOf(site.out), before);

    const auto manifest = nlohmann::json::parse(readFile(manifestFile));
    EXPECT_EQ(manifest["complete"], true);
    EXPECT_EQ(manifest["verifyOnly"], true);
    EXPECT_EQ(manifest["outputs"].size(), 20U);
    for (const auto& entry : manifest["outputs"]) {
        // Outputs of a verifying run count as present, not written.
        EXPECT_EQ(entry["status"], "present") << entry.dump();
        EXPECT_EQ(entry["verified"], true) << entry.dump();
    }
}

// What a folder can come to hold since it was written, and what names it.
struct folderChange {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Makes the change on disk, either in the output folder or in the copied inputs.
    std::function<void(const migratedSample&)> plant;
    const char* section; // the summary's section that lists it, with the file
    const char* part;    // a part of the difference's text; empty for none
};

// Each case disturbs exactly one output, so each expected section counts 1. The last two leave the
// folder alone and change an input: the file is as written, but its source no longer converts.
const folderChange folderChanges[] = {
    {"oneByteChanged",
     [](const migratedSample& s) {
         // The quotes are part of the search, so it cannot match the end of a longer string.
         s.edit("menuScan.dbd",
                [](const std::string& t) { return replaced(t, "\"1 second\"", "\"2 second\""); });
     },
     "Differs from its source (1):\n  menuScan.dbd\n",
     "text: source \"1 second\", file \"2 second\""},
    {"cutShort",
     [](const migratedSample& s) {
         // If the marker were absent, find would give npos and substr the whole text: the file
         // would stay unchanged and the case would fail for want of a difference.
         s.edit("aiRecord.dbd",
                [](const std::string& t) { return t.substr(0, t.find("initial(\"10\")")); });
     },
     "Differs from its source (1):\n  aiRecord.dbd\n", "reading the file back"},
    {"recordMissing",
     [](const migratedSample& s) {
         // Takes out the whole record, from its head to the first closing line after it.
         s.edit("site.db", [](const std::string& t) {
             return withoutLines(t, "record(ai,\"tank1:temp\")", "\t}");
         });
     },
     "Differs from its source (1):\n  site.db\n", "record \"tank1:temp\""},
    {"fieldMissing",
     [](const migratedSample& s) {
         // The last text, cm, is found on the line of the field itself, so just that line goes.
         s.edit("site.db",
                [](const std::string& t) { return withoutLines(t, "field(EGU,\"cm\")", "cm"); });
     },
     "Differs from its source (1):\n  site.db\n", "field EGU"},
    {"defaultChanged",
     [](const migratedSample& s) {
         // The message gives the source's value as a double with its bits: 10 is 1.25 times 2 to
         // the 3rd, so the exponent field is 1023 + 3 = 0x402 and the fraction starts with 4.
         s.edit("aiRecord.dbd", [](const std::string& t) {
             return replaced(t, "initial(\"10\")", "initial(\"11\")");
         });
     },
     "Differs from its source (1):\n  aiRecord.dbd\n",
     "initial: source 10 (bits 0x4024000000000000), file \"11\""},
    {"choiceAddedByHand",
     [](const migratedSample& s) {
         s.edit("menuYesNo.dbd", [](const std::string& t) {
             return replaced(t, "}", "\tchoice(menuYesNoMAYBE,\"MAYBE\")\n}");
         });
     },
     "Differs from its source (1):\n  menuYesNo.dbd\n      menuYesNo.dbd:4: ", "\"MAYBE\""},
    {"outputRemoved", [](const migratedSample& s) { fs::remove(s.out / "calcRecord.dbd"); },
     "Missing (1):\n  calcRecord.dbd\n", ""},
    {"reportNoLongerConverts",
     [](const migratedSample& s) {
         writeFile(s.scratch / "site.report",
                   readFile(s.scratch / "site.report") + "Type: stray\n");
     },
     "Differs from its source (1):\n  site.db\n",
     "site.db: conversion: source a report that stops converting"},
    {"headerGone",
     [](const migratedSample& s) { fs::remove(s.scratch / "include" / "boRecord.h"); },
     "Differs from its source (1):\n  boRecord.dbd\n",
     "boRecord.dbd: conversion: source not converted: no header boRecord.h"},
};

class folderChangeTest : public testing::TestWithParam<folderChange> {};

// The entries are taken after the change is planted, so the comparison shows what the verifying
// run did, not the change itself. Differences give exit status 1, against 2 for a run that cannot
// start.
TEST_P(folderChangeTest, isNamedAndChangesNothing) {
    const folderChange& change = GetParam();
    const migratedSample site;
    change.plant(site);
    const auto before = entriesOf(site.out);
    const fs::path manifestFile = site.scratch / "verified.json";
    const toolResult run = site.verifyOnly({"--manifest", manifestFile.string()});
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    const size_t at = run.out.find(change.section);
    ASSERT_NE(at, std::string::npos) << run.out;
    // Searched from the section on, so the text cannot be matched in an earlier part of the
    // summary; an empty part matches at once.
    EXPECT_NE(run.out.find(change.part, at), std::string::npos) << run.out;
    EXPECT_EQ(entriesOf(site.out), before);
    const auto manifest = nlohmann::json::parse(readFile(manifestFile));
    EXPECT_EQ(manifest["complete"], false);
}

INSTANTIATE_TEST_SUITE_P(sampleSite, folderChangeTest, testing::ValuesIn(folderChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(verifyOnly, waitsForNoWriterAndRefusesWhileOneWrites) {
    const migratedSample site;
    // Opened without O_CREAT: the lock file must have been left by the migration.
    const int fd = ::open((site.out / ".ostrel-lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Another reader does not keep it out.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_EQ(site.verifyOnly().exitStatus, 0);
    // Converts the shared lock held on the same descriptor into an exclusive one, as a writer
    // would hold it. The run must then end with status 2 instead of blocking.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const toolResult refused = site.verifyOnly();
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.err.find("is being written by"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    (void)::close(fd);
}

TEST(verifyOnly, verifiesAReadOnlyFolderWithoutTheLock) {
    const migratedSample site;
    // Has to come before the write permission is taken away, since removing a file needs write
    // permission on its folder. Without it the run would find a lock file to open.
    fs::remove(site.out / ".ostrel-lock");
    fs::permissions(site.out, fs::perms::owner_write, fs::perm_options::remove);
    std::vector<std::string> arguments = site.arguments({"--verify-only"});
    std::string program = ostrel;
    if (::geteuid() == 0) {
        // No folder is read-only to root: the run is made by nobody.
        fs::permissions(site.scratch.path(), fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        // These go in front of ostrel's own arguments: setpriv takes its options first, then the
        // program to run and that program's arguments. The supplementary groups are cleared so
        // that no access is kept through them.
        arguments.insert(arguments.begin(),
                         {"--reuid=65534", "--regid=65534", "--clear-groups", ostrel});
        program = "/usr/bin/setpriv";
    }
    const toolResult run = runTool(program, arguments, site.scratch.path());
    // Given back before the checks, so that the folder's entries can be removed again whatever the
    // run did.
    fs::permissions(site.out, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nthe folder is read-only: verified without the lock\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(site.out / ".ostrel-lock"));
}

// Each case must end with status 2, name its cause on the error stream and print no summary. A
// manifest option is refused when --verify-only is not given with it.
TEST(verifyOnly, cannotStartWithoutAFolderOrWithOptionsThatWrite) {
    const migratedSample site;
    std::vector<std::string> noFolder = site.arguments({"--verify-only"});
    // Index 5 is the value after -o, here a folder that does not exist.
    noFolder[5] = (site.scratch / "none").string();
    struct {
        std::vector<std::string> arguments;
        const char* message;
    } const cases[] = {
        {noFolder, "ostrel: cannot read the output folder "},
        {site.arguments({"--verify-only", "--prune"}), "--prune"},
        {site.arguments({"--verify-only", "--no-verify"}), "--no-verify"},
        {site.arguments({"--manifest", "m.json"}), "--manifest"},
    };
    for (const auto& each : cases) {
        const toolResult run = runTool(ostrel, each.arguments, site.scratch.path());
        EXPECT_EQ(run.exitStatus, 2) << each.message;
        EXPECT_NE(run.err.find(each.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A refused run must not create the missing folder or the manifest either.
    EXPECT_FALSE(fs::exists(site.scratch / "none"));
    EXPECT_FALSE(fs::exists(site.scratch / "m.json"));
}

} // namespace
