#include "fieldPass.h"
#include "reportParser.h"
#include "testSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellum {
namespace {

using test::scriptedSource;

struct conversionResult {
    int status;
    std::string output;
    std::string errors;

    bool operator==(const conversionResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const conversionResult& c) {
    return out << "status " << c.status << "\noutput " << testing::PrintToString(c.output)
               << "\nerrors " << testing::PrintToString(c.errors);
}

conversionResult convertWith(const std::string& report, std::size_t largestRead, bool fieldPass) {
    scriptedSource source(report, largestRead);
    reportScanner scanner(source);
    stringSink output;
    stringSink errors;
    const int status = parseReport(scanner, output, errors, fieldPass);
    return {status, output.text, errors.text};
}

// Converts with the second pass, and checks that taking every token one by
// one gives the same.
conversionResult convert(const std::string& report, std::size_t largestRead = SIZE_MAX) {
    conversionResult result = convertWith(report, largestRead, true);
    EXPECT_EQ(convertWith(report, largestRead, false), result) << "tokens one by one";
    return result;
}

const std::string tanksReport = "  SHORT FORM REPORT OF TANKS\n"
                                "\f\n"
                                "PV: tank1_level Type: meter 1\n"
                                "DTYP \"raw input\"\n"
                                "INP #C0 S4 @\n"
                                "LINR\n"
                                "EGUL 0\n"
                                "EGUH 100\n"
                                "$$end\n"
                                "PV: tank1_alarm Type: alarm\n"
                                "INP tank1_level.VAL.NPP.NMS\n"
                                "OUT pump1.VAL .PP.MS\n"
                                "VAL level is\n"
                                "  above limit\n"
                                "\f\n";

const std::string tanksDatabase = "\trecord(meter,\"tank1_level\") {\n"
                                  "\t\tfield(DTYP,\"raw input\")\n"
                                  "\t\tfield(INP,\"#C0 S4 @\")\n"
                                  "\t\tfield(LINR,\"\")\n"
                                  "\t\tfield(EGUL,\"0\")\n"
                                  "\t\tfield(EGUH,\"100\")\n"
                                  "\t}\n"
                                  "\trecord(alarm,\"tank1_alarm\") {\n"
                                  "\t\tfield(INP,\"tank1_level.VAL NPP NMS\")\n"
                                  "\t\tfield(OUT,\"pump1.VAL PP MS\")\n"
                                  "\t\tfield(VAL,\"level is above limit\")\n"
                                  "\t}\n"
                                  "\n";

TEST(conversion, wholeReport) {
    EXPECT_EQ(convert(tanksReport), (conversionResult{0, tanksDatabase, ""}));
    EXPECT_EQ(convert(tanksReport, 1), (conversionResult{0, tanksDatabase, ""}));
}

struct reportCase {
    const char* name;
    std::string report;
    conversionResult expected;
};

// Keeps the test names short: the case's name says what it is.
void PrintTo(const reportCase& c, std::ostream* out) {
    *out << c.name;
}

class reports : public testing::TestWithParam<reportCase> {};

TEST_P(reports, convert) {
    EXPECT_EQ(convert(GetParam().report), GetParam().expected);
}

const std::string head = "PV: r1 Type: ai\n";
const std::string headLine = "\trecord(ai,\"r1\") {\n";
const std::string oneRecord = head + "DTYP x\n$$end\n";
const std::string oneRecordOutput = headLine + "\t\tfield(DTYP,\"x\")\n\t}\n";

INSTANTIATE_TEST_SUITE_P(
    accepted, reports,
    testing::Values(
        reportCase{"noPreamble", oneRecord, {0, oneRecordOutput + "\n", ""}},
        reportCase{"wordsOnly", " some words\n" + oneRecord, {0, oneRecordOutput + "\n", ""}},
        reportCase{
            "wordsAndMark", " some words\n$$end\n" + oneRecord, {0, oneRecordOutput + "\n", ""}},
        reportCase{"markOnly", "\f\n" + oneRecord + "\f", {0, oneRecordOutput + "\n", ""}},
        reportCase{"fifthHeadWordDropped",
                   "PV: r1 Type: ai extra\nDTYP x\n$$end\n",
                   {0, oneRecordOutput + "\n", ""}},
        reportCase{"continuationLines",
                   head + "DESC first part\n  second part\nthird\nNEXT one\n$$end\n",
                   {0,
                    headLine + "\t\tfield(DESC,\"first part second part third\")\n"
                               "\t\tfield(NEXT,\"one\")\n\t}\n\n",
                    ""}},
        reportCase{"fieldsWithoutWords",
                   head + "A\nB\n$$end\n",
                   {0, headLine + "\t\tfield(A,\"\")\n\t\tfield(B,\"\")\n\t}\n\n", ""}},
        reportCase{
            "severalRecords",
            oneRecord + "PV: r2 Type: bo\nOUT r1.VAL .NPP.MS\n\f",
            {0,
             oneRecordOutput + "\trecord(bo,\"r2\") {\n\t\tfield(OUT,\"r1.VAL NPP MS\")\n\t}\n\n",
             ""}}),
    [](const testing::TestParamInfo<reportCase>& info) { return info.param.name; });

// One case for every state of the grammar that can meet a token it has no
// action for: the output written before the error, the error line, status 1.
INSTANTIATE_TEST_SUITE_P(
    syntaxErrors, reports,
    testing::Values(
        reportCase{"emptyInput", "", {1, "", "Error line 0 : \n"}},
        reportCase{"capitalsAtStart", "TITLE of report\n", {1, "", "Error line 0 : TITLE\n"}},
        reportCase{"typeTagAtStart", "Type: x\n", {1, "", "Error line 0 : Type:\n"}},
        reportCase{"preambleWithoutRecord", "  words only\n", {1, "", "Error line 1 : \n"}},
        reportCase{"fieldNameInPreamble", "  words\nDTYP x\n", {1, "", "Error line 1 : DTYP\n"}},
        reportCase{"twoPreambleMarks", "\f\f", {1, "", "Error line 0 : \f\n"}},
        reportCase{
            "wordAfterPreambleMark", " words\n$$end\nmore\n", {1, "", "Error line 2 : more\n"}},
        reportCase{"pvTagAlone", "PV:\n", {1, "", "Error line 1 : \n"}},
        reportCase{"headWithoutName", "PV: Type: ai\n", {1, "", "Error line 0 : Type:\n"}},
        reportCase{"headWithoutTypeTag", "PV: r1 ai\n", {1, "", "Error line 0 : ai\n"}},
        reportCase{"headWithoutType", "PV: r1 Type:\nDTYP x\n", {1, "", "Error line 1 : DTYP\n"}},
        // A four-word head is written only once a field name follows it.
        reportCase{
            "fourWordHeadWithoutFields", head + "$$end\n", {1, "", "Error line 1 : $$end\n"}},
        reportCase{"fiveWordHeadWithoutFields",
                   "PV: r1 Type: ai 1\n$$end\n",
                   {1, headLine, "Error line 1 : $$end\n"}},
        reportCase{"sixWordHead", "PV: r1 Type: ai 1 2\n", {1, headLine, "Error line 0 : 2\n"}},
        // A field line is written only once its successor is known to be good.
        reportCase{"typeTagAmongValueWords",
                   head + "DTYP x Type: y\n",
                   {1, headLine, "Error line 1 : Type:\n"}},
        reportCase{"recordWithoutEndMark",
                   head + "DTYP x\nPV: r2 Type: ai\n",
                   {1, headLine, "Error line 2 : PV:\n"}},
        reportCase{"reportEndsInsideRecord", head + "DTYP x\n", {1, headLine, "Error line 2 : \n"}},
        reportCase{"wordBetweenRecords",
                   oneRecord + " junk\n",
                   {1, oneRecordOutput, "Error line 3 : junk\n"}},
        reportCase{"fieldNameBetweenRecords",
                   oneRecord + "DTYP y\n",
                   {1, oneRecordOutput, "Error line 3 : DTYP\n"}},
        reportCase{"typeTagBetweenRecords",
                   oneRecord + "Type:",
                   {1, oneRecordOutput, "Error line 3 : Type:\n"}},
        // The trailer is written as soon as its end mark is read.
        reportCase{"recordAfterTrailer",
                   oneRecord + "\f\n" + oneRecord,
                   {1, oneRecordOutput + "\n", "Error line 4 : PV:\n"}},
        reportCase{"wordAfterTrailer",
                   oneRecord + "\f extra",
                   {1, oneRecordOutput + "\n", "Error line 3 : extra\n"}},
        reportCase{"markAfterTrailer",
                   oneRecord + "$$end\n\f",
                   {1, oneRecordOutput + "\n", "Error line 4 : \f\n"}}),
    [](const testing::TestParamInfo<reportCase>& info) { return info.param.name; });

// The end of a record and the head of the next are taken in one step where
// they follow each other as usual; wherever the next head goes wrong, the
// output and the error line are those of the grammar, after a record of
// one field and after a record of two.
TEST(conversion, errorsInTheHeadAfterARecord) {
    struct headCase {
        const char* name;
        std::string next;   // after the first record
        std::string output; // written after the first record's
        std::string error;  // the error line, its number counted from the next head
        int errorLine;
    };
    const std::vector<headCase> cases = {
        {"pvTagAlone", "PV:\n", "", " : \n", 1},
        {"headWithoutName", "PV: Type: ai\n", "", " : Type:\n", 0},
        {"headWithoutTypeTag", "PV: r1 ai\n", "", " : ai\n", 0},
        {"headWithoutType", "PV: r1 Type:\nDTYP x\n", "", " : DTYP\n", 1},
        {"fourWordHeadWithoutFields", head + "$$end\n", "", " : $$end\n", 1},
        {"fiveWordHeadWithoutFields", "PV: r1 Type: ai 1\n$$end\n", headLine, " : $$end\n", 1},
        {"sixWordHead", "PV: r1 Type: ai 1 2\n", headLine, " : 2\n", 0},
        {"endOfInputAfterHead", head, "", " : \n", 1},
        {"endOfInputAfterFieldName", head + "DTYP", headLine, " : \n", 1},
        {"typeTagAfterFieldName", head + "DTYP Type:", headLine, " : Type:\n", 1},
    };
    const std::string twoFields = head + "DTYP x\nVAL y\n$$end\n";
    const std::string twoFieldsOutput =
        headLine + "\t\tfield(DTYP,\"x\")\n\t\tfield(VAL,\"y\")\n\t}\n";
    for (const headCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(oneRecord + c.next),
                  (conversionResult{1, oneRecordOutput + c.output,
                                    "Error line " + std::to_string(3 + c.errorLine) + c.error}));
        EXPECT_EQ(convert(twoFields + c.next),
                  (conversionResult{1, twoFieldsOutput + c.output,
                                    "Error line " + std::to_string(4 + c.errorLine) + c.error}));
    }
    // A good next record, of four and of five head words.
    EXPECT_EQ(
        convert(twoFields + "PV: r1 Type: ai 1\nDTYP x\n$$end\n" + oneRecord),
        (conversionResult{0, twoFieldsOutput + oneRecordOutput + oneRecordOutput + "\n", ""}));
}

// The end of a record and the next head are converted alike in every shape
// the one step takes or leaves, wherever a read ends inside them, and with
// a name as long as the scanner can hold or one longer.
TEST(conversion, recordBoundaries) {
    struct tableCase {
        std::string next; // after a first record's field words
        conversionResult expected;
    };
    const std::string first = head + "DTYP x";
    const std::string firstOutput = headLine + "\t\tfield(DTYP,\"x\")\n\t}\n";
    const std::string second = "\trecord(bo,\"r2\") {\n\t\tfield(VAL,\"y\")\n\t}\n\n";
    const std::string nul(1, '\0');
    const std::string longName(16381, 'n');
    const std::vector<tableCase> cases = {
        {"\n$$end\nPV: r2 Type: bo\nVAL y\n\f", {0, firstOutput + second, ""}},
        {" \f\nPV: r2 Type: bo 1\r\nVAL \"y\"\n\f", {0, firstOutput + second, ""}},
        {"\n$$end\n\nPV: \"r2\"\tType: `bo`\n\nVAL y\n$$end", {0, firstOutput + second, ""}},
        // NULs between the tokens are skipped; a form feed ends the record.
        {"\n$$end\nPV: r2" + nul + " Type:" + nul + "bo\nVAL y\n\f", {0, firstOutput + second, ""}},
        {"\n$$end\nPV: r2 Type: bo\f\nVAL y\n", {1, firstOutput, "Error line 3 : \f\n"}},
        {"\n$$end\nPV: r2 Type: bo 1\fVAL y\n",
         {1, firstOutput + "\trecord(bo,\"r2\") {\n", "Error line 3 : \f\n"}},
        {"\n$$end\nPV: " + longName + " Type: bo\nVAL y\n\f",
         {0, firstOutput + "\trecord(bo,\"" + longName + "\") {\n\t\tfield(VAL,\"y\")\n\t}\n\n",
          ""}},
        {"\n$$end\nPV: n" + longName + " Type: bo\nVAL y\n\f",
         {1, firstOutput, "fatal error - scanner input buffer overflow\n"}},
    };
    for (const tableCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.next.substr(0, 40)));
        for (const std::size_t largestRead : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
            SCOPED_TRACE(largestRead);
            EXPECT_EQ(convert(first + c.next, largestRead), c.expected);
        }
    }
    // The first read ends at every place of the boundary.
    const std::string next = "\n$$end\nPV: r2 Type: bo 1\nVAL y\n\f";
    for (std::size_t cut = 1; cut <= next.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string words(reportScanner::maxReadSize - first.size() - cut - 1, 'w');
        std::string report = first;
        report += " ";
        report += words;
        report += next;
        std::string output = headLine;
        output += "\t\tfield(DTYP,\"x ";
        output += words;
        output += "\")\n\t}\n";
        output += second;
        EXPECT_EQ(convert(report), (conversionResult{0, output, ""}));
    }
}

// The fields after a record's first are taken a line at a time where the
// line allows it; every shape of field line converts the same with reads of
// any size, wherever the reads happen to cut the lines.
TEST(conversion, fieldLinesWithAnyReads) {
    struct tableCase {
        std::string fields; // after the head and a first field "A x"
        conversionResult expected;
    };
    const std::string first = headLine + "\t\tfield(A,\"x\")\n";
    const std::string nul(1, '\0');
    const std::vector<tableCase> cases = {
        {"B one two\nC\nD three\n$$end\n",
         {0, first + "\t\tfield(B,\"one two\")\n\t\tfield(C,\"\")\n\t\tfield(D,\"three\")\n\t}\n\n",
          ""}},
        {"B one\n  two  three\nC four\n\f",
         {0, first + "\t\tfield(B,\"one two three\")\n\t\tfield(C,\"four\")\n\t}\n\n", ""}},
        {"B\n  one two\nC\n\n three\n$$end\n",
         {0, first + "\t\tfield(B,\"one two\")\n\t\tfield(C,\"three\")\n\t}\n\n", ""}},
        // Link options after the name, apart or joined, and words after them.
        {"OUT r.VAL .NPP.MS\nIN r.VAL.PP.NMS after\n$$end\n",
         {0,
          first + "\t\tfield(OUT,\"r.VAL NPP MS\")\n\t\tfield(IN,\"r.VAL PP NMS after\")\n\t}\n\n",
          ""}},
        // Quotes, tabs, carriage returns and NULs after a name end it.
        {"B\"q\" w\r\nC\t" + nul + "v\r\n$$end\r\n",
         {0, first + "\t\tfield(B,\"q w\")\n\t\tfield(C,\"v\")\n\t}\n\n", ""}},
        // Capitals followed by other word characters are a word of the field before.
        {"Bx y\nC: z\nD\xc3\xa9\n$$end\n",
         {0, first.substr(0, first.size() - 3) + " Bx y C: z D\xc3\xa9\")\n\t}\n\n", ""}},
        // An error after later fields: the field it interrupts is not written.
        {"B one\nC two Type: three\n",
         {1, first + "\t\tfield(B,\"one\")\n", "Error line 3 : Type:\n"}},
        {"B one\nC", {1, first + "\t\tfield(B,\"one\")\n", "Error line 3 : \n"}},
        {"B one\nPV: r2 Type: ai\n", {1, first, "Error line 3 : PV:\n"}},
        // A later field's name just before a form feed or a NUL, then more
        // records: the record's end and the next head are taken as usual.
        {"B y\nC\f\n" + oneRecord + "\f\n",
         {0, first + "\t\tfield(B,\"y\")\n\t\tfield(C,\"\")\n\t}\n" + oneRecordOutput + "\n", ""}},
        {"B y\nC" + nul + "z\n$$end\n" + oneRecord + oneRecord,
         {0,
          first + "\t\tfield(B,\"y\")\n\t\tfield(C,\"z\")\n\t}\n" + oneRecordOutput +
              oneRecordOutput + "\n",
          ""}},
        {"B\nG\f", {0, first + "\t\tfield(B,\"\")\n\t\tfield(G,\"\")\n\t}\n\n", ""}},
        {"B\nC\f\n" + oneRecord + "x",
         {1, first + "\t\tfield(B,\"\")\n\t\tfield(C,\"\")\n\t}\n" + oneRecordOutput,
          "Error line 7 : x\n"}},
    };
    for (const tableCase& c : cases) {
        for (const std::size_t largestRead :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(c.fields) << " " << largestRead);
            EXPECT_EQ(convert(head + "A x\n" + c.fields, largestRead), c.expected);
        }
    }
}

TEST(valueWords, joinAndRewriteLinkOptions) {
    struct tableCase {
        std::vector<std::string> words;
        std::string text;
    };
    const std::vector<tableCase> cases = {
        {{"a", "b", "c"}, "a b c"},
        {{"pump1.VAL", ".PP.MS"}, "pump1.VAL PP MS"},
        {{"pump1.VAL.NPP.MS"}, "pump1.VAL NPP MS"},
        {{"x.PP.NMS"}, "x PP NMS"},
        {{"x.NPP.NMS", "y"}, "x NPP NMS y"},
        // A rewritten word takes no blank, even after earlier words.
        {{"a", "b.PP.MS"}, "ab PP MS"},
        // The options are searched in a fixed order, and only the first
        // place of the one found is rewritten.
        {{"a.NPP.MS.PP.MS"}, "a.NPP.MS PP MS"},
        {{"a.PP.NMS.PP.MS"}, "a.PP.NMS PP MS"},
        {{"a.NPP.NMS.NPP.MS"}, "a.NPP.NMS NPP MS"},
        {{"a.PP.MS.PP.MS"}, "a PP MS.PP.MS"},
        {{"a.PP", ".MS", "PP.MS", ".pp.ms"}, "a.PP .MS PP.MS .pp.ms"},
    };
    for (const tableCase& c : cases) {
        std::string fieldText;
        for (const std::string& word : c.words) {
            appendValueWord(fieldText, word);
        }
        EXPECT_EQ(fieldText, c.text) << testing::PrintToString(c.words);
    }
}

// A field text past 999 characters comes out whole, also when it is longer
// than the output buffer and follows output not yet written.
TEST(conversion, longFieldTextKept) {
    std::string records;
    std::string recordsOutput;
    for (int i = 0; i < 1500; ++i) {
        records += oneRecord;
        recordsOutput += oneRecordOutput;
    }
    for (const int count : {300, 30000}) {
        std::string words;
        std::string joined;
        for (int i = 0; i < count; ++i) {
            std::string word = "w";
            word += std::to_string(i);
            words += (i % 10 == 9 ? "\n  " : " ") + word;
            joined += (i == 0 ? "" : " ") + word;
        }
        std::string start = records;
        start += head;
        start += "DESC";
        start += words;
        std::string expected = recordsOutput;
        expected += headLine;
        const std::string written = expected;
        expected += "\t\tfield(DESC,\"";
        expected += joined;
        expected += "\")\n\t\tfield(A,\"\")\n\t}\n\n";
        EXPECT_EQ(convert(start + "\nA\n$$end\n"), (conversionResult{0, expected, ""}));
        // Cut short by an error, none of it is written.
        const std::string errorLine = "Error line " + std::to_string(3 * 1500 + 2 + count / 10);
        EXPECT_EQ(convert(start + "\nType:"),
                  (conversionResult{1, written, errorLine + " : Type:\n"}));
    }
}

TEST(conversion, scannerFailureKeepsOutputSoFar) {
    const std::string overflowing = oneRecord + head + "DESC " + std::string(16382, 'x') + "\n";
    EXPECT_EQ(convert(overflowing),
              (conversionResult{1, oneRecordOutput + headLine,
                                "fatal error - scanner input buffer overflow\n"}));

    scriptedSource source(oneRecord + head, SIZE_MAX, /*failAtEnd=*/true);
    reportScanner scanner(source);
    stringSink output;
    stringSink errors;
    EXPECT_EQ(parseReport(scanner, output, errors), 1);
    EXPECT_EQ(output.text, oneRecordOutput);
    EXPECT_EQ(errors.text, "read() in flex scanner failed\n");
}

// Accepts `room` bytes, then fails every write; counts the writes.
class fillingSink final : public byteSink {
  public:
    explicit fillingSink(std::size_t room) : room_(room) {}
    bool writeAll(const char* data, std::size_t size) override {
        ++writes;
        if (size > room_) {
            room_ = 0;
            return false;
        }
        text.append(data, size);
        room_ -= size;
        return true;
    }
    std::string failureReason() const override { return "No space left on device"; }
    std::string text;
    std::size_t writes = 0;

  private:
    std::size_t room_;
};

std::string manyRecords(int count) {
    std::string report;
    for (int i = 0; i < count; ++i) {
        report +=
            "PV: r" + std::to_string(i) + " Type: ai\nDTYP Soft Channel\nINP r.VAL .PP.MS\n$$end\n";
    }
    return report;
}

TEST(conversion, writesInLargeBlocks) {
    const std::string report = manyRecords(20000);
    scriptedSource source(report);
    reportScanner scanner(source);
    fillingSink output(SIZE_MAX);
    stringSink errors;
    EXPECT_EQ(parseReport(scanner, output, errors), 0);
    EXPECT_EQ(output.text, convert(report).output);
    EXPECT_LE(output.writes, output.text.size() / (outputBuffer::defaultCapacity / 2) + 1);
}

TEST(conversion, failedWriteStopsTheConversion) {
    const std::string report = manyRecords(20000);
    const std::string complete = convert(report).output;
    for (const std::size_t room : {std::size_t{0}, std::size_t{100000}}) {
        scriptedSource source(report);
        reportScanner scanner(source);
        fillingSink output(room);
        stringSink errors;
        EXPECT_EQ(parseReport(scanner, output, errors), 1);
        EXPECT_EQ(errors.text, "error writing standard output: No space left on device\n");
        EXPECT_EQ(output.text, complete.substr(0, output.text.size()));
        // Reading stops soon after the failure.
        EXPECT_LT(source.requests.size() * reportScanner::maxReadSize, report.size() / 2);
    }
    // A report small enough to fit the buffer fails at the final flush.
    scriptedSource source(oneRecord);
    reportScanner scanner(source);
    fillingSink output(0);
    stringSink errors;
    EXPECT_EQ(parseReport(scanner, output, errors), 1);
    EXPECT_EQ(errors.text, "error writing standard output: No space left on device\n");
}

} // namespace
} // namespace pellum
