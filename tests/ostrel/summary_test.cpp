// The summary: one section per status, each output once, a conversion's
// messages under its worst status only, every byte made printable.
#include "summary.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// writeSummary takes a FILE*, so the text goes through an unnamed temporary file that is read back
// from the start.
std::string summaryOf(const siteOutcome& outcome) {
    FILE* stream = std::tmpfile();
    writeSummary(stream, outcome);
    std::string text;
    // Reading may not follow writing on one stream without repositioning, and the reading has to
    // start at the first byte.
    std::rewind(stream);
    // c stays an int so that a raw byte 0xFF would not be taken for EOF; the cast to char comes
    // after the test.
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        text += static_cast<char>(c);
    }
    (void)std::fclose(stream);
    return text;
}

// The third member of the outcome is left empty, since no case here needs it.
conversionOutcome conversion(std::string tool, std::string subject,
                             std::vector<outputEntry> outputs, std::string messages) {
    return {std::move(tool), std::move(subject), {}, std::move(outputs), std::move(messages)};
}

// Whole texts are compared, so the order of sections, the indents and the counts are all checked.
// The mevask conversion has one output written and one failed: it appears in both sections, but
// its message only under Failed. The counts line adds the two skipped entries and the interrupted
// one, giving 3 not converted, and the header without outputs counts as one entry.
TEST(summary, everyStatusInItsSectionWithTheMessagesUnderTheWorst) {
    using enum outputStatus;
    siteOutcome mixed;
    // A byte that is not printable, expected back as the four characters \xFF in the counts line.
    mixed.outputFolder = "out\xFF";
    mixed.interrupted = true;
    mixed.conversions = {
        conversion("darrow", "darrow site.kymsdr", {{"driver.dbd", written}}, ""),
        conversion("quernel", "quernel ai inc/aiRecord.h site.kymsdr", {{"aiRecord.dbd", written}},
                   "field x not found in inc/aiRecord.h\n"),
        conversion("mevask", "mevask site.kymsdr", {{"menuA.dbd", written}, {"menuB.dbd", failed}},
                   "a\tb\x01\n"),
        conversion("", "record type bi (index 3)", {{"biRecord.dbd", skipped}},
                   "no header biRecord.h in inc"),
        conversion("", "header fooRecord.h", {}, "no record type foo"),
        conversion("pellum", "pellum site < r/site.report", {{"site.db", interrupted}},
                   "not run: the run was interrupted\n"),
    };
    siteOutcome clean;
    clean.outputFolder = "out";
    clean.conversions = {conversion("darrow", "darrow site.kymsdr", {{"driver.dbd", written}}, "")};

    // The table holds references, so both outcomes must be complete before it and outlive the
    // loop.
    const struct {
        const char* label;
        const siteOutcome& outcome;
        std::string text;
    } cases[] = {
        {"mixed", mixed,
         "Written (3):\n"
         "  driver.dbd\n"
         "  aiRecord.dbd from quernel ai inc/aiRecord.h site.kymsdr\n"
         "      field x not found in inc/aiRecord.h\n"
         "  menuA.dbd from mevask site.kymsdr\n"
         "Failed (1):\n"
         "  menuB.dbd from mevask site.kymsdr\n"
         "      a\tb\\x01\n"
         "Not converted (2):\n"
         "  biRecord.dbd, record type bi (index 3): no header biRecord.h in inc\n"
         "  header fooRecord.h: no record type foo\n"
         "Not converted, the run was interrupted (1):\n"
         "  site.db from pellum site < r/site.report\n"
         "      not run: the run was interrupted\n"
         "3 written, 1 failed, 3 not converted; interrupted; outputs in out\\xFF\n"},
        {"clean", clean,
         "Written (1):\n"
         "  driver.dbd\n"
         "1 written, 0 failed, 0 not converted; outputs in out\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summaryOf(c.outcome), c.text) << c.label;
    }
}

} // namespace
