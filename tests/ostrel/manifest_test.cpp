// The manifest: its members in their order, paths made absolute, messages
// split into lines, "complete" exactly when the status is 0, and bytes that
// are not UTF-8 never making it unreadable.
#include "manifest.h"

#include "jsonText.h"
#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Works on the text alone, so the files need not exist: "inc/../inc" and "inc" both end as the
// current folder plus "inc".
std::string absolute(const std::string& path) {
    return (fs::current_path() / path).lexically_normal().string();
}

// json is ordered_json here, which compares members in sequence, so a member in the wrong place
// fails the test even when its value is right.
TEST(manifest, listsOutputsThenTheInputsNotConverted) {
    using enum outputStatus;
    siteOutcome outcome;
    outcome.definitionFile = "site.kymsdr";
    outcome.headerFolder = "inc/../inc";
    outcome.outputFolder = "/abs/out";
    // The entries cover the different shapes of a conversion. With a tool, the second text appears
    // as "command", without one as "subject". The last entry has no outputs and therefore moves to
    // "notConverted", where its message becomes the "reason".
    outcome.conversions = {
        {"quernel",
         "quernel ai inc/aiRecord.h site.kymsdr",
         {"site.kymsdr", "inc/aiRecord.h"},
         {{"aiRecord.dbd", written,
           verify::verification{
               "aiRecord.dbd",
               {{"aiRecord.dbd", 7, "field VAL of ai: prompt", "say \"hi\"", "say \\"}}}}},
         "field x not found\nfield y not found\n"},
        {"darrow",
         "darrow site.kymsdr",
         {"site.kymsdr"},
         {{"driver.dbd", written, verify::verification{"driver.dbd", {}}}},
         ""},
        {"", "record type bi (index 3)", {"site.kymsdr"}, {{"biRecord.dbd", skipped}}, "no header"},
        {"", "header fooRecord.h", {"inc/fooRecord.h"}, {}, "no record type foo"},
    };
    // Digests are matched to outputs by file name. biRecord.dbd was skipped and has none, so its
    // "sha256" is null.
    outcome.outputDigests = {{"aiRecord.dbd", std::string(64, 'a')},
                             {"driver.dbd", std::string(64, 'c')}};
    outcome.inputFiles = {{"site.kymsdr", std::string(64, 'b')}, {"inc/aiRecord.h", ""}};
    // "verified" has three values: false for aiRecord.dbd with its one difference, true for
    // driver.dbd with an empty list of differences, null for biRecord.dbd, which was not verified.
    // The line break that ends quernel's messages adds no third, empty message. json::array() is
    // written out because empty braces would not give an array.
    const json expected = {
        {"formatVersion", 3},
        {"definitionFile", absolute("site.kymsdr")},
        {"headerFolder", absolute("inc")},
        {"outputFolder", "/abs/out"},
        {"complete", false},
        {"interrupted", false},
        {"summaryWritten", true},
        {"verifying", true},
        {"verifyOnly", false},
        {"withoutLock", false},
        {"problems", json::array()},
        {"outputs",
         {{{"file", "aiRecord.dbd"},
           {"status", "written"},
           {"tool", "quernel"},
           {"command", "quernel ai inc/aiRecord.h site.kymsdr"},
           {"inputs", {absolute("site.kymsdr"), absolute("inc/aiRecord.h")}},
           {"messages", {"field x not found", "field y not found"}},
           {"sha256", std::string(64, 'a')},
           {"verified", false},
           {"differences",
            {{{"file", "aiRecord.dbd"},
              {"line", 7},
              {"item", "field VAL of ai: prompt"},
              {"source", "say \"hi\""},
              {"written", "say \\"}}}}},
          {{"file", "driver.dbd"},
           {"status", "written"},
           {"tool", "darrow"},
           {"command", "darrow site.kymsdr"},
           {"inputs", {absolute("site.kymsdr")}},
           {"messages", json::array()},
           {"sha256", std::string(64, 'c')},
           {"verified", true},
           {"differences", json::array()}},
          {{"file", "biRecord.dbd"},
           {"status", "skipped"},
           {"subject", "record type bi (index 3)"},
           {"inputs", {absolute("site.kymsdr")}},
           {"messages", {"no header"}},
           {"sha256", nullptr},
           {"verified", nullptr},
           {"differences", json::array()}}}},
        {"notConverted",
         {{{"subject", "header fooRecord.h"},
           {"inputs", {absolute("inc/fooRecord.h")}},
           {"reason", "no record type foo"}}}},
        {"stale", json::array()},
        {"inputFiles",
         {{{"path", absolute("site.kymsdr")}, {"sha256", std::string(64, 'b')}},
          {{"path", absolute("inc/aiRecord.h")}, {"sha256", nullptr}}}},
    };
    const std::string text = manifestText(outcome);
    EXPECT_TRUE(text.ends_with("}\n"));
    // Parsing back also shows that the quotes and the backslash in the difference were escaped
    // properly.
    EXPECT_EQ(json::parse(text), expected) << text;
}

TEST(manifest, isCompleteExactlyWhenTheRunIs) {
    using enum outputStatus;
    // A written output is not enough for a complete run: an interruption or a lost summary makes
    // it incomplete too, as the last two rows show.
    const struct {
        const char* label;
        outputStatus status;
        bool interrupted;
        bool complete;
    } cases[] = {
        {"written", written, false, true},
        {"failed", failed, false, false},
        {"interrupted", interrupted, true, false},
        {"written, then interrupted", written, true, false},
        {"written, the summary lost", written, false, false},
    };
    for (const auto& c : cases) {
        siteOutcome outcome;
        outcome.interrupted = c.interrupted;
        // The last row has the same status and interrupted values as the first and is recognised
        // by its label, so this text and the table's must stay equal. The std::string makes it a
        // comparison of characters, not of pointers.
        if (c.label == std::string("written, the summary lost")) {
            outcome.summaryWritten = false;
            outcome.problems = {"cannot write the summary to standard output: Broken pipe"};
        }
        outcome.conversions = {{"darrow", "darrow s", {}, {{"driver.dbd", c.status}}, ""}};
        const json manifest = json::parse(manifestText(outcome));
        EXPECT_EQ(manifest["complete"], c.complete) << c.label;
        // The second check ties the manifest to the exit status, so that the two cannot tell a
        // different story about the same run.
        EXPECT_EQ(manifest["complete"], exitStatusOf(outcome) == migrationComplete) << c.label;
        EXPECT_EQ(manifest["interrupted"], c.interrupted) << c.label;
        EXPECT_EQ(manifest["outputs"][0]["status"], statusName(c.status)) << c.label;
    }
}

// The texts mix valid UTF-8 (C3 BC) with lone bytes such as FC and FF. The paths start with "/"
// and are in normal form already, so making them absolute leaves their bytes as they are.
TEST(manifest, everyPathAndTextKeepsItsBytes) {
    siteOutcome outcome;
    outcome.definitionFile = "/site/s\xFC"
                             "d.kymsdr"; // ISO 8859-1
    outcome.conversions = {
        {"pellum",
         "cd '/out' && pellum 'Pumpe S\xC3\xBC"
         "d' < '/r/Pumpe S\xFC"
         "d.report' > 'Pumpe "
         "S\xC3\xBC"
         "d.db'",
         {"/r/Pumpe S\xFC"
          "d.report"},
         {{"Pumpe S\xC3\xBC"
           "d.db",
           outputStatus::failed}},
         "bad byte \xC3(\n"},
        {"", "header x\xFFRecord.h", {"/inc/x\xFFRecord.h"}, {}, "no record type x\xFF in s"}};
    const json manifest = json::parse(manifestText(outcome));
    const json& output = manifest["outputs"][0];
    const json& header = manifest["notConverted"][0];
    // Valid UTF-8 stays a string; other bytes are an object that holds them.
    EXPECT_EQ(output["file"], "Pumpe S\xC3\xBC"
                              "d.db");
    // C3 opens a two-byte character, but "(" cannot continue it, so C3 alone is replaced by U+FFFD
    // and "(" stays. The hexadecimal form ends in c328 without 0a, since the line break only
    // separates messages.
    EXPECT_EQ(output["messages"][0],
              json({{"bytes", "626164206279746520c328"}, {"text", "bad byte \xEF\xBF\xBD("}}));
    const std::pair<const json*, std::string> texts[] = {
        {&manifest["definitionFile"], outcome.definitionFile},
        {&output["command"], outcome.conversions[0].subject},
        {&output["inputs"][0], outcome.conversions[0].inputs[0]},
        {&output["messages"][0], "bad byte \xC3("},
        {&header["subject"], outcome.conversions[1].subject},
        {&header["inputs"][0], outcome.conversions[1].inputs[0]},
        {&header["reason"], outcome.conversions[1].messages},
    };
    // bytesOfJsonText has to give back the original bytes from both forms, the plain string and
    // the object. It takes the unordered json type, hence the conversion.
    for (const auto& [value, bytes] : texts) {
        std::string back;
        EXPECT_TRUE(bytesOfJsonText(nlohmann::json(*value), back)) << value->dump();
        EXPECT_EQ(back, bytes) << value->dump();
    }
}

TEST(manifest, isWrittenThroughTheStagingFolder) {
    scratchDirectory scratch;
    std::string error;
    siteOutcome outcome;
    outcome.outputFolder = scratch.path().string();
    {
        const std::unique_ptr<stagingArea> staging = stagingArea::create(scratch.path(), error);
        ASSERT_NE(staging, nullptr) << error;
        ASSERT_TRUE(writeManifest(*staging, outcome, error)) << error;
        // Once writeManifest has returned, the manifest must not be lying in the staging folder.
        EXPECT_FALSE(fs::exists(staging->folder() / manifestName));
    }
    EXPECT_EQ(readFile(scratch / manifestName), manifestText(outcome));
}

} // namespace
