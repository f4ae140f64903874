// The record of a run: each job's result under its own job with the command
// that repeats it, the inputs not converted after them, and the exit status
// it deserves.
#include "outcome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using strings = std::vector<std::string>;

// One job for a tool that names its files as arguments, one for a tool that works on its standard
// streams, and two inputs that became no job. The control character in the first must come through
// unchanged. A hex escape takes in as many hex digits as follow; here it ends because R is not
// one.
sitePlan twoJobsAndTwoSkipped() {
    sitePlan plan;
    plan.jobs.push_back({toolKind::quernel,
                         {"quernel", "bad\x01", "inc/bad\x01Record.h", "site.kymsdr"},
                         {"bad\x01Record.dbd"},
                         {"site.kymsdr", "inc/bad\x01Record.h"}});
    plan.jobs.push_back({toolKind::pellum, {"pellum", "site"}, {"site.db"}, {"r/site.report"}});
    plan.skipped.push_back({"biRecord.dbd", "record type bi", {"site.kymsdr"}, "no header"});
    plan.skipped.push_back({"", "header fooRecord.h", {"inc/fooRecord.h"}, "no record type"});
    return plan;
}

TEST(outcome, eachResultGoesUnderItsJobAndTheSkippedInputsFollow) {
    const sitePlan plan = twoJobsAndTwoSkipped();
    // Results are matched to jobs by position, so their order has to be that of plan.jobs. The
    // first succeeds and still has a message, which must be kept.
    const std::vector<jobResult> results = {
        {0, "field x not found\n", {outputStatus::written}},
        {1, "Error line 0 : TITLE\n", {outputStatus::failed}},
    };
    const siteOutcome outcome =
        outcomeOf({"site.kymsdr", "inc", {"r/site.report"}}, "out", plan, results, true);
    EXPECT_EQ(outcome.definitionFile, "site.kymsdr");
    EXPECT_EQ(outcome.headerFolder, "inc");
    EXPECT_EQ(outcome.outputFolder, "out");
    EXPECT_TRUE(outcome.interrupted);

    struct expected {
        std::string tool;
        std::string subject;
        strings inputs;
        std::vector<std::pair<std::string, outputStatus>> outputs;
        std::string messages;
    };
    // Commands that repeat a conversion from any folder: absolute, quoted.
    const std::string here = std::filesystem::current_path().string();
    // The jobs come first, in the plan's order, then the skipped inputs. The relative paths of the
    // call appear joined to the current folder. pellum's command redirects both streams, and its
    // output needs no folder because the command has already changed to it.
    const std::vector<expected> wanted = {
        {"quernel",
         "cd '" + here + "/out' && quernel 'bad\x01' '" + here + "/inc/bad\x01Record.h' '" + here +
             "/site.kymsdr'",
         {"site.kymsdr", "inc/bad\x01Record.h"},
         {{"bad\x01Record.dbd", outputStatus::written}},
         "field x not found\n"},
        {"pellum",
         "cd '" + here + "/out' && pellum 'site' < '" + here + "/r/site.report' > 'site.db'",
         {"r/site.report"},
         {{"site.db", outputStatus::failed}},
         "Error line 0 : TITLE\n"},
        {"",
         "record type bi",
         {"site.kymsdr"},
         {{"biRecord.dbd", outputStatus::skipped}},
         "no header"},
        {"", "header fooRecord.h", {"inc/fooRecord.h"}, {}, "no record type"},
    };
    // Fatal, since the loop uses one index for both lists. The check on the outputs inside the
    // loop is fatal for the same reason.
    ASSERT_EQ(outcome.conversions.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        const conversionOutcome& got = outcome.conversions[i];
        EXPECT_EQ(got.tool, wanted[i].tool) << i;
        EXPECT_EQ(got.subject, wanted[i].subject) << i;
        EXPECT_EQ(got.inputs, wanted[i].inputs) << i;
        EXPECT_EQ(got.messages, wanted[i].messages) << i;
        ASSERT_EQ(got.outputs.size(), wanted[i].outputs.size()) << i;
        for (size_t o = 0; o < got.outputs.size(); ++o) {
            EXPECT_EQ(got.outputs[o].file, wanted[i].outputs[o].first) << i;
            EXPECT_EQ(got.outputs[o].status, wanted[i].outputs[o].second) << i;
        }
    }
}

TEST(outcome, anOutputItsResultDoesNotMentionFailed) {
    const sitePlan plan = twoJobsAndTwoSkipped();
    // Both results report exit status 0 but list no output status. A tool's own success is not
    // taken as proof that its file was written.
    const siteOutcome outcome = outcomeOf({}, "out", plan, {{0, "", {}}, {0, "", {}}}, false);
    EXPECT_EQ(outcome.conversions[0].outputs[0].status, outputStatus::failed);
    EXPECT_EQ(exitStatusOf(outcome), migrationIncomplete);
}

TEST(outcome, exitStatusIsZeroOnlyWhenEveryOutputIsWrittenAndTheRunWasNotInterrupted) {
    // Makes a conversion with one output for each status given; an empty list makes one without
    // outputs.
    const auto conversion = [](const std::vector<outputStatus>& statuses) {
        conversionOutcome made{"darrow", "darrow site.kymsdr", {}, {}, ""};
        for (const outputStatus status : statuses) {
            made.outputs.push_back({"driver.dbd", status});
        }
        return made;
    };
    using enum outputStatus;
    // A run with no conversions counts as complete, but a conversion without outputs does not,
    // because an input was left unconverted. In the last case the interruption alone decides,
    // although the one output was written.
    const struct {
        const char* label;
        std::vector<conversionOutcome> conversions;
        bool interrupted;
        int status;
    } cases[] = {
        {"all written", {conversion({written}), conversion({written, written})}, false, 0},
        {"nothing to do", {}, false, 0},
        {"one failed", {conversion({written}), conversion({written, failed})}, false, 1},
        {"one skipped", {conversion({skipped})}, false, 1},
        {"one interrupted", {conversion({interrupted})}, false, 1},
        {"an input without output", {conversion({})}, false, 1},
        {"interrupted after all were written", {conversion({written})}, true, 1},
    };
    // The label names the case that failed, as the cases share one check.
    for (const auto& c : cases) {
        siteOutcome outcome;
        outcome.conversions = c.conversions;
        outcome.interrupted = c.interrupted;
        EXPECT_EQ(exitStatusOf(outcome), c.status) << c.label;
    }
}

} // namespace
