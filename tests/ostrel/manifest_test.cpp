// The manifest: its members in their order, paths made absolute, messages
// split into lines, "complete" exactly when the status is 0, and bytes that
// are not UTF-8 never making it unreadable.
#include "manifest.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::string absolute(const std::string& path) {
    return (fs::current_path() / path).lexically_normal().string();
}

TEST(manifest, listsOutputsThenTheInputsNotConverted) {
    using enum outputStatus;
    siteOutcome outcome;
    outcome.definitionFile = "site.kymsdr";
    outcome.headerFolder = "inc/../inc";
    outcome.outputFolder = "/abs/out";
    outcome.conversions = {
        {"quernel",
         "quernel ai inc/aiRecord.h site.kymsdr",
         {"site.kymsdr", "inc/aiRecord.h"},
         {{"aiRecord.dbd", written}},
         "field x not found\nfield y not found\n"},
        {"", "record type bi (index 3)", {"site.kymsdr"}, {{"biRecord.dbd", skipped}}, "no header"},
        {"", "header fooRecord.h", {"inc/fooRecord.h"}, {}, "no record type foo"},
    };
    outcome.outputDigests = {{"aiRecord.dbd", std::string(64, 'a')}};
    outcome.inputFiles = {{"site.kymsdr", std::string(64, 'b')}, {"inc/aiRecord.h", ""}};
    const json expected = {
        {"formatVersion", 2},
        {"definitionFile", absolute("site.kymsdr")},
        {"headerFolder", absolute("inc")},
        {"outputFolder", "/abs/out"},
        {"complete", false},
        {"interrupted", false},
        {"summaryWritten", true},
        {"problems", json::array()},
        {"outputs",
         {{{"file", "aiRecord.dbd"},
           {"status", "written"},
           {"tool", "quernel"},
           {"command", "quernel ai inc/aiRecord.h site.kymsdr"},
           {"inputs", {absolute("site.kymsdr"), absolute("inc/aiRecord.h")}},
           {"messages", {"field x not found", "field y not found"}},
           {"sha256", std::string(64, 'a')}},
          {{"file", "biRecord.dbd"},
           {"status", "skipped"},
           {"subject", "record type bi (index 3)"},
           {"inputs", {absolute("site.kymsdr")}},
           {"messages", {"no header"}},
           {"sha256", nullptr}}}},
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
    EXPECT_EQ(json::parse(text), expected) << text;
}

TEST(manifest, isCompleteExactlyWhenTheRunIs) {
    using enum outputStatus;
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
        if (c.label == std::string("written, the summary lost")) {
            outcome.summaryWritten = false;
            outcome.problems = {"cannot write the summary to standard output: Broken pipe"};
        }
        outcome.conversions = {{"darrow", "darrow s", {}, {{"driver.dbd", c.status}}, ""}};
        const json manifest = json::parse(manifestText(outcome));
        EXPECT_EQ(manifest["complete"], c.complete) << c.label;
        EXPECT_EQ(manifest["complete"], exitStatusOf(outcome) == migrationComplete) << c.label;
        EXPECT_EQ(manifest["interrupted"], c.interrupted) << c.label;
        EXPECT_EQ(manifest["outputs"][0]["status"], statusName(c.status)) << c.label;
    }
}

TEST(manifest, bytesThatAreNotUtf8BecomeReplacementCharacters) {
    siteOutcome outcome;
    outcome.conversions = {
        {"pellum", "pellum x", {}, {{"x.db", outputStatus::failed}}, "bad byte \xC3(\n"}};
    const json manifest = json::parse(manifestText(outcome));
    EXPECT_EQ(manifest["outputs"][0]["messages"], json({"bad byte \xEF\xBF\xBD("}));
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
        EXPECT_FALSE(fs::exists(staging->folder() / manifestName));
    }
    EXPECT_EQ(readFile(scratch / manifestName), manifestText(outcome));
}

} // namespace
