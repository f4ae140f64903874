#include "boundarySteps.h"
#include "testSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellum {
namespace {

using namespace grammar;
using states = std::vector<parserState>;

// The stacks of a field's words, as the grammar builds them: in a first or
// a later record, in its first field or a later one.
const states firstRecordFirstField = {sStart, sPreamble, sRecordHead, sFieldStart, sValueWords};
const states firstRecordLaterField = {sStart,     sPreamble,   sRecordHead,
                                      sFieldList, sFieldStart, sValueWords};
const states laterRecordFirstField = {sStart,      sPreamble,   sRecordList,
                                      sRecordHead, sFieldStart, sValueWords};
const states laterRecordLaterField = {sStart,     sPreamble,   sRecordList, sRecordHead,
                                      sFieldList, sFieldStart, sValueWords};
const std::vector<states> fieldWordStacks = {firstRecordFirstField, firstRecordLaterField,
                                             laterRecordFirstField, laterRecordLaterField};

// A parser's run stopped where the steps take over: the stack as given,
// a field line started, and the scanner reading `report`.
struct stepsRun {
    explicit stepsRun(const states& stack, const std::string& report = "")
        : source(report), scanner(source), output(sink), fieldLine(output), stack(errors),
          steps(this->stack, scanner, output, fieldLine) {
        for (std::size_t entry = 1; entry < stack.size(); ++entry) {
            this->stack.shift(stack[entry]);
        }
        fieldLine.startField("F", false);
    }
    states stackNow() const { return {stack.states().begin(), stack.states().end()}; }

    test::scriptedSource source;
    reportScanner scanner;
    stringSink sink;
    stringSink errors;
    outputBuffer output;
    fieldLineWriter fieldLine;
    parseStack stack;
    boundarySteps steps;
};

// Every step must leave the stack as the grammar's shifts and reductions
// for its tokens would: a wrong stack is not seen in the output until the
// report's last reductions, if ever.
TEST(boundarySteps, secondFieldStartedAddsTheFieldList) {
    for (const states& start : {firstRecordFirstField, laterRecordFirstField}) {
        stepsRun run(start);
        ASSERT_TRUE(run.steps.secondFieldStarted());
        states expected = start;
        expected.insert(expected.end() - 2, sFieldList);
        EXPECT_EQ(run.stackNow(), expected);
    }
}

TEST(boundarySteps, usualRecordBoundaryLeavesTheNextRecordsFirstField) {
    // Texts of the held text have slack after them.
    const std::string held = "r2 bo VAL" + std::string(reportScanner::tokenSlack, '\0');
    const std::string_view text = held;
    const recordBoundary boundary{text.substr(0, 2), text.substr(3, 2), text.substr(6, 3)};
    for (const states& start : fieldWordStacks) {
        stepsRun run(start);
        ASSERT_TRUE(run.steps.usualRecordBoundary(boundary));
        EXPECT_EQ(run.stackNow(), laterRecordFirstField);
        run.output.flush();
        EXPECT_EQ(run.sink.text, "\t\tfield(F,\"\")\n\t}\n\trecord(bo,\"r2\") {\n");
    }
}

TEST(boundarySteps, recordsCrossedLeaveTheNextRecordsFirstField) {
    for (const states& start : fieldWordStacks) {
        stepsRun run(start);
        ASSERT_TRUE(run.steps.recordsCrossed());
        EXPECT_EQ(run.stackNow(), laterRecordFirstField);
        // The pass wrote the lines: the steps write nothing.
        run.output.discardPending();
        run.output.flush();
        EXPECT_EQ(run.sink.text, "");
    }
}

// After the END_MARK, the tokens of the next head one by one: the token
// returned and the stack it is left at.
TEST(boundarySteps, recordBoundaryByTokens) {
    struct tableCase {
        const char* name;
        std::string report; // after the record's END_MARK
        int returned;
        states after; // above sStart sPreamble sRecordList
    };
    const std::vector<tableCase> cases = {
        {"fourWordHead",
         "\nPV: r2 Type: bo\nVAL y",
         fieldWordsAgain,
         {sRecordHead, sFieldStart, sValueWords}},
        {"fiveWordHead",
         "\nPV: r2 Type: bo 1\nVAL y",
         fieldWordsAgain,
         {sRecordHead, sFieldStart, sValueWords}},
        {"endOfInput", "\n", END_OF_INPUT, {}},
        {"trailingEndMark", "\n$$end\n", END_MARK, {}},
        {"noName", "\nPV: Type: bo\nVAL y", TYPE_TAG, {sHeadTag}},
        {"noTypeTag", "\nPV: r2 bo\nVAL y", WORD, {sHeadTag, sHeadName}},
        {"noType", "\nPV: r2 Type:\nVAL y", FIELD_NAME, {sHeadTag, sHeadName, sHeadTypeTag}},
        {"endMarkAfterType",
         "\nPV: r2 Type: bo \f",
         END_MARK,
         {sHeadTag, sHeadName, sHeadTypeTag, sHeadType}},
        {"sixthWord", "\nPV: r2 Type: bo 1 2\nVAL y", WORD, {sRecordHead}},
        {"endMarkAfterFifthWord", "\nPV: r2 Type: bo 1\n$$end", END_MARK, {sRecordHead}},
    };
    for (const tableCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const states& start : fieldWordStacks) {
            stepsRun run(start, c.report);
            EXPECT_EQ(run.steps.recordBoundaryByTokens(), c.returned);
            states expected = {sStart, sPreamble, sRecordList};
            expected.insert(expected.end(), c.after.begin(), c.after.end());
            EXPECT_EQ(run.stackNow(), expected);
        }
    }
}

} // namespace
} // namespace pellum
