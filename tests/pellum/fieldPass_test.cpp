#include "fieldPass.h"
#include "reportParser.h"
#include "testSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellum {
namespace {

using test::scriptedSource;
using namespace std::string_literals;

struct passOutcome {
    std::string written; // the pending field line after the pass
    std::string next;    // text of the token the pass left, "" at the end
    std::int64_t lines;  // newlines before where it stopped

    bool operator==(const passOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const passOutcome& outcome) {
    return out << testing::PrintToString(outcome.written) << " then "
               << testing::PrintToString(outcome.next) << " at line " << outcome.lines;
}

// Reads the field name that starts `report`, runs the pass once on the
// held text, and says what it wrote and what it left.
passOutcome runPass(const std::string& report, bool laterField, bool goOnAfterSecondField = false,
                    bool crossRecords = false) {
    scriptedSource source(report);
    reportScanner scanner(source);
    EXPECT_EQ(scanner.nextReportToken(), FIELD_NAME);
    stringSink sink;
    outputBuffer output(sink);
    fieldLineWriter writer(output);
    writer.startField(scanner.tokenText(), true);
    copyFieldLines(scanner, writer, laterField, goOnAfterSecondField, crossRecords);
    const std::int64_t lines = scanner.lineCount();
    output.commit();
    output.flush();
    scanner.nextReportToken();
    return {sink.text, std::string(scanner.tokenText()), lines};
}

// The whole conversion, status, output and messages, with or without the
// second pass.
std::string convertReport(const std::string& report, bool fieldPass) {
    scriptedSource source(report, SIZE_MAX, false, true);
    reportScanner scanner(source);
    stringSink output;
    stringSink errors;
    const int status = parseReport(scanner, output, errors, fieldPass);
    return std::to_string(status) + "\n" + output.text + errors.text;
}

// Every way of taking windows converts `report` as the tokens one by one
// convert it; `label` names the report where one does not.
void expectConvertedAsByTokens(const std::string& report, const std::string& label) {
    const std::string expected = convertReport(report, false);
    for (const fieldStepVariant& variant : runnableFieldStepVariants()) {
        SCOPED_TRACE(variant.name);
        useFieldStepVariant(variant);
        EXPECT_EQ(convertReport(report, true), expected) << label;
    }
    useFieldStepVariant(runnableFieldStepVariants().back());
}

// Where the pass stops and what it writes up to there, for each shape of
// field text it meets.
TEST(fieldPass, takesFieldLinesUpToWhatNeedsTheGrammar) {
    struct tableCase {
        const char* name;
        std::string report; // after the field name "A"
        passOutcome later;  // the field is not its record's first
    };
    const std::string nul(1, '\0');
    const std::vector<tableCase> cases = {
        {"plainRunsAndContinuations",
         " a b  c\n  d\te\n$$end\n",
         {"\t\tfield(A,\"a b c d e", "$$end", 1}},
        {"nextFieldLines",
         " a\nB b c\nC\nD\n d\n\f",
         {"\t\tfield(A,\"a\")\n\t\tfield(B,\"b c\")\n\t\tfield(C,\"\")\n\t\tfield(D,\"d", "\f", 4}},
        {"quotesAndControlsVanish",
         " \"a\"\r\nB\x01x`y\\z\x7f\r\n$$end",
         {"\t\tfield(A,\"a\")\n\t\tfield(B,\"x y z", "$$end", 1}},
        {"linkOptionsApartAndJoined",
         " r.VAL .PP.MS\nB r.VAL.NPP.NMS s.PP x\n$$end",
         {"\t\tfield(A,\"r.VAL PP MS\")\n\t\tfield(B,\"r.VAL NPP NMS s.PP x", "$$end", 1}},
        // A word joins the words before it without a blank when it holds
        // an option; only the first of the four found counts, at its first
        // place, and a word may hold several or only something like one.
        {"linkOptionsAmongOtherWords",
         " x y.PP.NMS z .NPP.NMS\nB a.NPP.MS.PP.MS b.PP.NMS.NPP.MS c.PP.MS:\n"
         "C d.PP.M e.PP.NMSf .NPP.MS.PP.NMS .PP.MS.PP.MS\n$$end",
         {"\t\tfield(A,\"xy PP NMS z NPP NMS\")\n"
          "\t\tfield(B,\"a.NPP.MS PP MSb PP NMS.NPP.MSc PP MS:\")\n"
          "\t\tfield(C,\"d.PP.Me PP NMSf.NPP.MS PP NMS PP MS.PP.MS",
          "$$end", 2}},
        {"wordsWithColonsOrDollarsAreWords",
         " a:b $$ x$$end\n PV: Type:x\nType:",
         {"\t\tfield(A,\"a:b $$ x$$end PV: Type:x", "Type:", 1}},
        {"keywordsStopIt", " a Type: b\n", {"\t\tfield(A,\"a", "Type:", 0}},
        {"pvTagAtLineStartStopsIt", " a\nPV: r\n", {"\t\tfield(A,\"a", "PV:", 0}},
        {"nulStopsIt", " a" + nul + "b\n", {"\t\tfield(A,\"a", "b", 0}},
        {"wordsAtLineStartThatAreNoNames",
         " a\nBc d\nB:\nB\xc3\xa9\n$$end",
         {"\t\tfield(A,\"a Bc d B: B\xc3\xa9", "$$end", 3}},
        // A word longer than the pass takes in one stretch, after a joint
        // that follows a word of its own: none of it is lost.
        {"longWordAfterJoint",
         " x: " + std::string(700, 'w') + " y\n$$end",
         {"\t\tfield(A,\"x: " + std::string(700, 'w') + " y", "$$end", 0}},
        // The last word or name of the held text might go on after a refill.
        {"lastWordLeft", " a b", {"\t\tfield(A,\"a", "b", 0}},
        {"lastNameLeft", " a\nB", {"\t\tfield(A,\"a", "B", 0}},
    };
    // Every way of taking whole windows alike.
    for (const fieldStepVariant& variant : runnableFieldStepVariants()) {
        SCOPED_TRACE(variant.name);
        useFieldStepVariant(variant);
        for (const tableCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(runPass("A" + c.report, true), c.later);
            // Going on after a first field, the second and later fields are
            // taken as a later field's pass takes them.
            passOutcome goneOn = c.later;
            goneOn.written = "\t\tfield(Z,\"z\")\n" + goneOn.written;
            ++goneOn.lines;
            EXPECT_EQ(runPass("Z z\nA" + c.report, false, true), goneOn);
        }
        // In a record's first field, it stops right after the second starts.
        EXPECT_EQ(runPass("A a b\n c\nB d\n", false),
                  (passOutcome{"\t\tfield(A,\"a b c\")\n\t\tfield(B,\"", "d", 2}));
    }
    useFieldStepVariant(runnableFieldStepVariants().back());
}

// A record's end and the next head in their usual shape are taken inside
// the pass, which goes on in the next record; any other shape is left to
// the grammar at the record's end mark. The conversion is that of the
// tokens one by one either way.
TEST(fieldPass, crossesRecordBoundariesOfTheUsualShape) {
    struct tableCase {
        const char* name;
        std::string report; // after the field name "A"
        passOutcome later;  // the field is not its record's first
    };
    const std::string left = "\t\tfield(A,\"a"; // what is written where it stops at once
    const std::vector<tableCase> cases = {
        {"fourWordHeads",
         " a\n$$end\nPV: r2 Type: bo\nB b\nC c.PP.MS\n$$end\nPV: r3 Type: ai\nD\n$$end\n",
         {"\t\tfield(A,\"a\")\n\t}\n\trecord(bo,\"r2\") {\n\t\tfield(B,\"b\")\n"
          "\t\tfield(C,\"c PP MS\")\n\t}\n\trecord(ai,\"r3\") {\n\t\tfield(D,\"",
          "$$end", 7}},
        {"fiveWordHeadAfterFormFeed",
         " a\f\nPV: r2 Type: bo 1 \"\"\n\"\"\nB b\nC\n\f",
         {"\t\tfield(A,\"a\")\n\t}\n\trecord(bo,\"r2\") {\n\t\tfield(B,\"b\")\n"
          "\t\tfield(C,\"",
          "\f", 4}},
        {"formFeedForEndMark",
         " a\f\nPV: r2 Type: bo\nB b\n$$end",
         {"\t\tfield(A,\"a\")\n\t}\n\trecord(bo,\"r2\") {\n\t\tfield(B,\"b", "$$end", 2}},
        {"pvTagNotAtLineStart", " a\n$$end PV: r2 Type: bo\nB b\n", {left, "$$end", 0}},
        {"noType", " a\n$$end\nPV: r2 Type:\nB b\n", {left, "$$end", 0}},
        {"keywordForName", " a\n$$end\nPV: Type: Type: bo\nB b\n", {left, "$$end", 0}},
        {"sixWords", " a\n$$end\nPV: r2 Type: bo 1 2\nB b\n", {left, "$$end", 0}},
        {"noField", " a\n$$end\nPV: r2 Type: bo\n$$end\n", {left, "$$end", 0}},
        {"nulInHead", " a\n$$end\nPV: r2\0 Type: bo\nB b\n"s, {left, "$$end", 0}},
        {"nameThatMayGoOn", " a\n$$end\nPV: r2 Type: bo\nB", {left, "$$end", 0}},
    };
    for (const fieldStepVariant& variant : runnableFieldStepVariants()) {
        SCOPED_TRACE(variant.name);
        useFieldStepVariant(variant);
        for (const tableCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(runPass("A" + c.report, true, false, true), c.later);
            // From a record's first field, not going on, the second field's
            // start stops it before any record's end.
            const std::string first = "Z z\nA" + c.report;
            EXPECT_EQ(runPass(first, false, false, true).written,
                      "\t\tfield(Z,\"z\")\n\t\tfield(A,\"");
            const std::string report = "PV: r Type: ai\n" + first;
            EXPECT_EQ(convertReport(report, true), convertReport(report, false));
        }
    }
    useFieldStepVariant(runnableFieldStepVariants().back());
}

// Windows of 64 characters meet every shape at every offset: words, field
// names and link words across a window's end, several field names in one,
// and the stops (a form feed, a keyword, an option that is not one) at
// each place. Every way of taking windows writes what the walk over runs
// writes, and the conversion is that of the tokens one by one.
TEST(fieldPass, windowsWriteWhatTheTokensWrite) {
    const std::vector<std::string> pieces = {"a",
                                             "bb",
                                             "r1.VAL",
                                             ".PP.MS",
                                             "x.NPP.NMS",
                                             ".PP.NMS",
                                             "y.NPP.MS",
                                             "\nB",
                                             "\nCD",
                                             "\nE_1",
                                             "\n  c",
                                             "\"q\"",
                                             "\t",
                                             "  ",
                                             "\nF\n",
                                             "a.PP.MS.PP.MS",
                                             "s.PP",
                                             "d:e",
                                             "\nGh",
                                             std::string(70, 'w'),
                                             "\nNAME" + std::string(60, 'N'),
                                             "z.PP.MSx"};
    std::uint32_t state = 7;
    for (int report = 0; report < 60; ++report) {
        std::string text = "PV: r Type: ai\nA";
        for (int piece = 0; piece < 40 + report; ++piece) {
            state = state * 1103515245u + 12345u;
            const std::string& next = pieces[(state >> 8) % pieces.size()];
            text += (state >> 20) % 3 == 0 || next[0] == '\n' ? "" : " ";
            text += next;
        }
        text += report % 3 == 0 ? "\n\f" : report % 3 == 1 ? "\n$$end\n" : " Type: x\n";
        expectConvertedAsByTokens(text, testing::PrintToString(text));
    }
}

// A link word at every place of a window: a filler word that grows by one
// character moves it along, so that its option's letters reach a window's
// last character, and past it where the word runs on. Each of the four
// options and texts that only look like one (a window that took them for
// one would write blanks for dots), apart from its word or joined to it, or
// followed by more letters, or a second one in the word; every way of
// taking windows writes what the tokens one by one write.
TEST(fieldPass, linkWordsAtEveryPlaceOfAWindow) {
    const std::vector<std::string> options = {".PP.MS", ".PP.NMS", ".NPP.MS", ".NPP.NMS", ".PP.M",
                                              ".PP.NM", ".PPxMS",  ".PP.xS",  ".NPPxMS",  ".NPP.NS",
                                              ".NP.MS", ".PPP.MS", ".NPP.NMx"};
    const std::vector<std::string> shapes = {"r.VAL #", "r.VAL#", "r#x", "r#.PP.MS"};
    for (std::size_t filler = 0; filler < 140; ++filler) {
        for (const std::string& option : options) {
            for (const std::string& shape : shapes) {
                std::string word = shape;
                word.replace(word.find('#'), 1, option);
                std::string text = "PV: r Type: ai\nA a " + std::string(filler, 'w');
                text.append(" ").append(word).append(" b\nB ").append(word).append("\n$$end\n");
                expectConvertedAsByTokens(text, testing::PrintToString(text));
            }
        }
    }
}

// A record's first field, going on, takes its later fields too: where they
// run past the end of the inner loop's stretch of held text, what follows
// is taken as after a later field's. Records of many fields, the stretch
// ending at different places of them, every way of taking windows against
// the tokens one by one.
TEST(fieldPass, firstFieldGoingOnPastTheInnerLoopsStretch) {
    for (std::size_t shift = 0; shift < 64; shift += 9) {
        std::string text = "PV: r Type: ai\nA " + std::string(shift + 1, 'a') + "\n";
        for (int field = 0; field < 1500; ++field) {
            text += "F" + std::to_string(field % 7) + " b.PP.MS c" +
                    (field % 3 == 0 ? "\n  d e\n" : "\n");
        }
        text += "$$end\nPV: s Type: bo\nB x\n$$end\n";
        expectConvertedAsByTokens(text, "shift " + std::to_string(shift));
    }
}

} // namespace
} // namespace pellum
