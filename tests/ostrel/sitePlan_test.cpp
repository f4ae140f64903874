/*
 * Checks how planSite turns inputs, record type names and a folder listing into conversion jobs
 * and skipped entries, and how findReportClash spots reports with the same output. The inputs are
 * plain strings and lists given in the tests, so the expected paths, commands and reasons follow
 * from them alone.
 */
#include "sitePlan.h"

#include <gtest/gtest.h>

namespace {

using strings = std::vector<std::string>;

// The two reports have different extensions, and their outputs drop both: r/plant.txt gives
// plant.db.
const siteInputs inputs{"site.kymsdr", "inc", {"r/site.report", "r/plant.txt"}};

strings commandOf(const conversionJob& job) {
    return job.arguments;
}

// "reason" of the skipped entry whose subject is `subject`, or "(absent)".
std::string skipReason(const sitePlan& plan, const std::string& subject) {
    // Joins output and reason with a colon, so a result that begins with the colon belongs to an
    // entry that names no output file.
    for (const skippedInput& skipped : plan.skipped) {
        if (skipped.subject == subject) {
            return skipped.output + ": " + skipped.reason;
        }
    }
    return "(absent)";
}

TEST(sitePlan, oneRunPerTableCommonFieldsRecordTypeWithHeaderAndReport) {
    // Record types are numbered by their place in the list, with a null at index 0 that yields
    // neither a job nor a skipped entry. README is passed over silently too. The report sizes
    // stand in the order of the reports.
    const sitePlan plan = planSite(
        inputs, {nullptr, "ai", "calc"},
        {.headers = {"README", "aiRecord.h", "calcRecord.h", "dbCommon.h"}, .reportSizes = {5, 7}});
    std::vector<strings> commands;
    for (const conversionJob& job : plan.jobs) {
        commands.push_back(commandOf(job));
    }
    // The order is part of the check: the three table runs, the common fields, the record types by
    // index, then the reports. The assertions below pick jobs by their place in it.
    const std::vector<strings> expected = {
        {"darrow", "site.kymsdr"},
        {"tobrin", "site.kymsdr"},
        {"mevask", "site.kymsdr"},
        {"quernel", "dbCommon", "inc/dbCommon.h", "site.kymsdr"},
        {"quernel", "ai", "inc/aiRecord.h", "site.kymsdr"},
        {"quernel", "calc", "inc/calcRecord.h", "site.kymsdr"},
        {"pellum", "site"},
        {"pellum", "plant"},
    };
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(plan.skipped.empty());

    EXPECT_EQ(plan.jobs[0].outputs, strings{"driver.dbd"});
    ASSERT_EQ(plan.jobs[2].outputs.size(), 11U);
    EXPECT_EQ(plan.jobs[2].outputs.front(), "menuYesNo.dbd");
    EXPECT_EQ(plan.jobs[2].outputs.back(), "menuIvoa.dbd");
    EXPECT_EQ(plan.jobs[3].outputs, strings{"dbCommon.dbd"});
    EXPECT_EQ(plan.jobs[4].outputs, strings{"aiRecord.dbd"});
    // A job's inputs list the files it reads, while its arguments also carry the tool's name and
    // the record type.
    EXPECT_EQ(plan.jobs[4].inputs, (strings{"site.kymsdr", "inc/aiRecord.h"}));
    EXPECT_EQ(plan.jobs[7].outputs, strings{"plant.db"});
    EXPECT_EQ(plan.jobs[7].inputs, strings{"r/plant.txt"});
    // The cost is the size given for the report at the same place: 7 for the second one.
    EXPECT_EQ(plan.jobs[7].cost, 7U);
}

TEST(sitePlan, whatCannotBeConvertedIsListedWithItsReason) {
    // Each name after the first ai fails for a reason of its own, and the messages give its index
    // so that the two ai entries can be told apart.
    const sitePlan plan = planSite({"site.kymsdr", "inc", {"r/.."}},
                                   {nullptr, "ai", "bo", "ai", "dbCommon", "x/y", ""},
                                   {.headers = {"aiRecord.h", "dbCommonRecord.h", "fooRecord.h"}});
    EXPECT_EQ(skipReason(plan, "the common fields"), "dbCommon.dbd: no header dbCommon.h in inc");
    EXPECT_EQ(skipReason(plan, "record type bo (index 2)"),
              "boRecord.dbd: no header boRecord.h in inc");
    EXPECT_EQ(skipReason(plan, "record type ai (index 3)"),
              ": the name is also that of record type index 1, the one converted");
    EXPECT_EQ(skipReason(plan, "record type dbCommon (index 4)"),
              "dbCommonRecord.dbd: its name is the name that stands for the common fields");
    EXPECT_EQ(skipReason(plan, "record type x/y (index 5)"), ": the name holds a \"/\"");
    EXPECT_EQ(skipReason(plan, "record type \"\" (index 6)"), ": the name is empty");
    // A header without a record type is reported as well, though dbCommonRecord.h is not, since
    // its type is already listed for its name.
    EXPECT_EQ(skipReason(plan, "header fooRecord.h"), ": no record type foo in site.kymsdr");
    EXPECT_EQ(skipReason(plan, "report r/.."),
              ": its database file name (\"..\"): the name is \"..\", which names a folder");
    // The count catches entries beyond the eight looked up above, such as one for the null name.
    EXPECT_EQ(plan.skipped.size(), 8U);
    // The tables and ai are still converted.
    ASSERT_EQ(plan.jobs.size(), 4U);
    // With the common fields skipped, ai directly follows the three table runs, at index 3.
    EXPECT_EQ(plan.jobs[3].arguments[1], "ai");
}

TEST(sitePlan, reportsThatWouldWriteTheSameFileClash) {
    // Folder and extension do not keep reports apart: a/site.report and c/site.txt both come down
    // to site. The message names the clashing pair in list order, and plant between them does not
    // matter.
    EXPECT_EQ(findReportClash({"a/site.report", "b/plant.report", "c/site.txt"}),
              "the reports a/site.report and c/site.txt would both write site.db");
    EXPECT_EQ(findReportClash({"a/site.report", "b/plant.report"}), "");
}

} // namespace
