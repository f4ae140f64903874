// What an output folder holds that a run did not write: listed in the
// summary and the manifest, and with --prune removed exactly where an
// earlier run wrote it and nobody changed it since.
#include "manifest.h"
#include "migration.h"
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;
using json = nlohmann::json;

// The section of the summary that lists what is not from this run.
std::string staleSection(const std::string& summary) {
    const size_t start = summary.find("Not from this run");
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = summary.rfind('\n', summary.size() - 2); // before the counts line
    return summary.substr(start, end + 1 - start);
}

class staleOutputs : public testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(report, scratch_ / "extra.report");
        copyHeaders(scratch_ / "include");
        // The first run: the whole site, and a report not given later.
        migrationOptions first = options();
        first.reportFiles.push_back((scratch_ / "extra.report").string());
        ASSERT_EQ(migrate(first).status, migrationComplete);
        // Since then the header of bo is gone, extra.db was edited, the site
        // put files of its own there, and a run was killed.
        fs::remove(scratch_ / "include" / "boRecord.h");
        writeFile(output_ / "extra.db", readFile(output_ / "extra.db") + "# edited\n");
        writeFile(output_ / "notes.dbd", "the site's own\n");
        writeFile(output_ / "README", "the site's own\n");
        fs::create_directories(output_ / ".ostrel-partial-dead12" / "3");
        writeFile(output_ / ".ostrel-partial-dead12" / "3" / "site.db", "half");
    }

    migrationOptions options() const {
        migrationOptions options = sampleOptions(output_);
        options.headerFolder = (scratch_ / "include").string();
        return options;
    }

    scratchDirectory scratch_;
    fs::path output_ = scratch_ / "out";
};

TEST_F(staleOutputs, areListedAsNotFromThisRunAndLeftWithoutPrune) {
    const migrationResult second = migrate(options());
    EXPECT_EQ(second.status, migrationIncomplete); // bo is not converted
    EXPECT_EQ(staleSection(second.summary),
              "Not from this run (4):\n"
              "  .ostrel-partial-dead12/, the partial folder of a run that did not end\n"
              "  boRecord.dbd, written by an earlier run, unchanged\n"
              "  extra.db, written by an earlier run, changed since\n"
              "  notes.dbd, not known to be written by ostrel\n")
        << second.summary;
    for (const char* name :
         {"boRecord.dbd", "extra.db", "notes.dbd", "README", ".ostrel-partial-dead12"}) {
        EXPECT_TRUE(fs::exists(output_ / name)) << name;
    }
    const json stale = json::parse(readFile(output_ / manifestName))["stale"];
    ASSERT_EQ(stale.size(), 4U) << stale.dump();
    EXPECT_EQ(stale[0]["kind"], "partialFolder");
    EXPECT_EQ(stale[1]["file"], "boRecord.dbd");
    EXPECT_EQ(stale[1]["kind"], "output");
    EXPECT_EQ(stale[1]["fromEarlierRun"], true);
    EXPECT_EQ(stale[1]["sha256"].get<std::string>().size(), 64U);
    EXPECT_EQ(stale[1]["writtenSha256"], stale[1]["sha256"]);
    EXPECT_EQ(stale[2]["changedSince"], true);
    EXPECT_NE(stale[2]["writtenSha256"], stale[2]["sha256"]);
    EXPECT_EQ(stale[2]["fromEarlierRun"], false);
    EXPECT_EQ(stale[3]["fromEarlierRun"], false);
    EXPECT_EQ(stale[3]["changedSince"], false);
}

TEST_F(staleOutputs, pruneRemovesOnlyWhatAnEarlierRunWroteAndNobodyChanged) {
    // A run without --prune in between: boRecord.dbd is then known only
    // from that run's list of stale files, carried forward.
    ASSERT_EQ(migrate(options()).status, migrationIncomplete);
    migrationOptions pruning = options();
    pruning.prune = true;
    const migrationResult pruned = migrate(pruning);
    EXPECT_EQ(pruned.status, migrationIncomplete);
    EXPECT_NE(staleSection(pruned.summary)
                  .find("  boRecord.dbd, written by an earlier run, unchanged; removed\n"),
              std::string::npos)
        << pruned.summary;
    EXPECT_FALSE(fs::exists(output_ / "boRecord.dbd"));
    EXPECT_FALSE(fs::exists(output_ / ".ostrel-partial-dead12"));
    for (const char* name : {"extra.db", "notes.dbd", "README", ".ostrel-lock"}) {
        EXPECT_TRUE(fs::exists(output_ / name)) << name;
    }
    const json stale = json::parse(readFile(output_ / manifestName))["stale"];
    EXPECT_EQ(stale[1]["removed"], true);
    EXPECT_EQ(stale[2]["removed"], false);

    // Once removed, a file is gone from the record too.
    const migrationResult after = migrate(pruning);
    EXPECT_EQ(staleSection(after.summary), "Not from this run (2):\n"
                                           "  extra.db, written by an earlier run, changed since\n"
                                           "  notes.dbd, not known to be written by ostrel\n")
        << after.summary;
}

} // namespace
