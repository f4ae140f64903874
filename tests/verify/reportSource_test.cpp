/*
 * Pins down how readReportSource splits short-form report text into records and fields, and where
 * it stops. Most cases pass through render, which flattens the records kept so far and the
 * converter's message into one string, so an expected text states both what was read and why
 * reading ended. Other tests look at single values, at the word length limit, and at the other
 * ways in: a descriptor and a byte vector must give the same result as the text. The sample report
 * is also held against its database file.
 */
#include "reportSource.h"

#include "dbAsciiReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace verify {
namespace {

using namespace std::string_literals;

// One line per record and field, "type name @line" and "NAME @line =value",
// a "}" for a closed record, "end" for the final empty line, then the
// converter's message: a whole result compares in one string.
std::string render(const reportContents& contents) {
    std::string text;
    for (const reportRecord& record : contents.records) {
        text += std::string(record.type) + " " + std::string(record.name) + " @" +
                std::to_string(record.line) + "\n";
        for (const reportField& field : record.fields) {
            text += "  " + std::string(field.name) + " @" + std::to_string(field.line) + " =" +
                    std::string(field.value) + "\n";
        }
        // An expected text without the brace means that reading stopped inside the record. A field
        // likewise appears only once something after it has ended it, so "A x" followed by the end
        // of the report is not listed.
        if (record.closed) {
            text += "}\n";
        }
    }
    if (contents.ended) {
        text += "end\n";
    }
    // An accepted report has no message, so its expected text stops at "end".
    return text + converterMessage(contents.failure);
}

struct reportCase {
    const char* name;
    std::string report;
    std::string expected; // as render() gives it
};

void checkCases(const std::vector<reportCase>& cases) {
    for (const reportCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(readReportSource(c.report)), c.expected);
    }
}

const std::string head = "PV: r1 Type: ai\n";
const std::string oneRecord = head + "DTYP x\n$$end\n";
const std::string oneRecordRead = "ai r1 @1\n  DTYP @2 =x\n}\n";

TEST(reportGrammar, acceptedReports) {
    checkCases({
        {"noPreamble", oneRecord, oneRecordRead + "end\n"},
        {"preambleWords", "  KYM REPORT\n  of tanks\n" + oneRecord,
         "ai r1 @3\n  DTYP @4 =x\n}\nend\n"},
        {"preambleMark", "\f\n" + oneRecord, "ai r1 @2\n  DTYP @3 =x\n}\nend\n"},
        {"preambleWordsAndMark", " words\n$$end\n" + oneRecord, "ai r1 @3\n  DTYP @4 =x\n}\nend\n"},
        {"trailerFormFeed", oneRecord + "\f\n", oneRecordRead + "end\n"},
        {"trailerEndWord", oneRecord + "$$end", oneRecordRead + "end\n"},
        {"fifthHeadWordDropped", "PV: r1 Type: ai 1\nDTYP x\n$$end\n", oneRecordRead + "end\n"},
        {"fieldsWithoutWords", head + "A\nB\f", "ai r1 @1\n  A @2 =\n  B @3 =\n}\nend\n"},
        {"continuationLines", head + "DESC first part\n  second\nthird\n\nNEXT v\n$$end\n",
         "ai r1 @1\n  DESC @2 =first part second third\n  NEXT @6 =v\n}\nend\n"},
        {"headOverLines", "PV:\nr1\n\nType:\nai\nDTYP\nx\n$$end",
         "ai r1 @1\n  DTYP @6 =x\n}\nend\n"},
        {"severalRecords", oneRecord + "PV: r2 Type: bo\nOUT r1.VAL .NPP.MS\n\f",
         oneRecordRead + "bo r2 @4\n  OUT @5 =r1.VAL NPP MS\n}\nend\n"},
        {"recordEndsOnItsLastLine", head + "A x\fPV: r2 Type: bo\nB\f",
         "ai r1 @1\n  A @2 =x\n}\nError line 1 : PV:"},
    });
}

// The token rules, each shown by what the words become.
TEST(reportTokens, separatorsAndRuns) {
    // The literal with control characters is split because a c or d straight after \x01 or \x7f
    // would be taken as one more hexadecimal digit. Its s suffix keeps the text past the embedded
    // zero byte, where a plain literal converted to a string would stop. In wordsAtLineStart even
    // a carriage return before DTYP takes it away from the line start, so it joins the value of A.
    checkCases({
        {"quotesBackslashesBackquotes", head + "DESC \"a b\"c\\d`e`\n$$end\n",
         "ai r1 @1\n  DESC @2 =a b c d e\n}\nend\n"},
        {"controlsNulAndDelete",
         head +
             "DESC a\0b\x01"
             "c\x7f"
             "d\te\x1f"s +
             "\n$$end\n",
         "ai r1 @1\n  DESC @2 =a b c d e\n}\nend\n"},
        {"carriageReturns", "PV: r1 Type: ai\r\nDTYP x\r\n$$end\r\n",
         "ai r1 @1\n  DTYP @2 =x\n}\nend\n"},
        {"fieldNameEndsAtQuote", head + "DTYP\"x\"\n$$end\n", "ai r1 @1\n  DTYP @2 =x\n}\nend\n"},
        {"highBytesKeptInWords", head + "DESC Temp\xc3\xa9rature \xff\n$$end\n",
         "ai r1 @1\n  DESC @2 =Temp\xc3\xa9rature \xff\n}\nend\n"},
        // Not all field-name characters, or not at a line start: words.
        {"wordsAtLineStart", head + "A x\nDtyp\nDTYP:\nA.B\n\xc3\x89TAT\n DTYP\n\rDTYP\n$$end\n",
         "ai r1 @1\n  A @2 =x Dtyp DTYP: A.B \xc3\x89TAT DTYP DTYP\n}\nend\n"},
        {"tagLookalikes", head + "A PV: PV:x Type:x $$ended $$END $$\n$$end\n",
         "ai r1 @1\n  A @2 =PV: PV:x Type:x $$ended $$END $$\n}\nend\n"},
        {"pvTagAfterFormFeedIsAWord", oneRecord + "\fPV: r2 Type: ai\n",
         oneRecordRead + "end\nError line 3 : PV:"},
        {"pvAloneIsAFieldName", head + "PV x\n$$end\n", "ai r1 @1\n  PV @2 =x\n}\nend\n"},
        {"typeTagAtLineStart", "PV: r1\nType: ai\nDTYP x\n$$end\n",
         "ai r1 @1\n  DTYP @3 =x\n}\nend\n"},
    });
}

TEST(reportValues, linkOptionsRewritten) {
    struct valueCase {
        std::string words;
        std::string value;
    };
    // The option's first dot turns into the blank before it, so x and .NPP.NMS give "x NPP NMS",
    // but a and b.PP.MS give "ab PP MS". .PP.MS comes before .NPP.MS in the order, so
    // a.NPP.MS.PP.MS keeps its first option as text and has the later one rewritten.
    const std::vector<valueCase> cases = {
        {"a b  c", "a b c"},
        {"pump1.VAL .PP.MS", "pump1.VAL PP MS"},
        {"pump1.VAL.NPP.MS", "pump1.VAL NPP MS"},
        {"x.PP.NMS y", "x PP NMS y"},
        {"x .NPP.NMS", "x NPP NMS"},
        // A rewritten word is joined without a blank, after any word.
        {"a b.PP.MS", "ab PP MS"},
        {"a b\n  c.NPP.NMS", "a bc NPP NMS"},
        // One option per word: the first of the fixed order that is there,
        // at its first place.
        {"a.NPP.MS.PP.MS", "a.NPP.MS PP MS"},
        {"a.PP.NMS.PP.MS", "a.PP.NMS PP MS"},
        {"a.NPP.NMS.NPP.MS", "a.NPP.NMS NPP MS"},
        {"a.PP.MS.PP.MS", "a PP MS.PP.MS"},
        {"a.PP.MSx", "a PP MSx"},
        {"a.PP .MS PP.MS .pp.ms", "a.PP .MS PP.MS .pp.ms"},
        // Separators end a word before an option could form.
        {"a.PP\".MS", "a.PP .MS"},
    };
    for (const valueCase& c : cases) {
        SCOPED_TRACE(c.words);
        const reportContents contents = readReportSource(head + "VAL " + c.words + "\n$$end\n");
        ASSERT_TRUE(contents.accepted());
        ASSERT_EQ(contents.records.size(), 1U);
        ASSERT_EQ(contents.records[0].fields.size(), 1U);
        EXPECT_EQ(contents.records[0].fields[0].value, c.value);
    }
}

// Every place the grammar can stop: what is written before it, and the
// converter's line for it.
TEST(reportGrammar, syntaxErrors) {
    // The number in a syntax message counts the line breaks before the offending token, so it is
    // one less than the token's line: "more" on the third line gives 2. At the end of the report
    // the token is empty. After a four-word head the record is not listed until a field begins;
    // with a fifth word present it is listed at once.
    checkCases({
        {"emptyInput", "", "Error line 0 : "},
        {"capitalsAtStart", "TITLE of report\n", "Error line 0 : TITLE"},
        {"typeTagAtStart", "Type: x\n", "Error line 0 : Type:"},
        {"preambleOnly", "  words only\n", "Error line 1 : "},
        {"fieldNameInPreamble", "  words\nDTYP x\n", "Error line 1 : DTYP"},
        {"twoPreambleMarks", "\f\f", "Error line 0 : \f"},
        {"wordAfterPreambleMark", " w\n$$end\nmore\n", "Error line 2 : more"},
        {"pvTagAlone", "PV:\n", "Error line 1 : "},
        {"headWithoutName", "PV: Type: ai\n", "Error line 0 : Type:"},
        {"headWithoutTypeTag", "PV: r1 ai\n", "Error line 0 : ai"},
        {"headWithoutType", "PV: r1 Type:\nDTYP x\n", "Error line 1 : DTYP"},
        {"fourWordHeadWithoutFields", head + "$$end\n", "Error line 1 : $$end"},
        {"fiveWordHeadWithoutFields", "PV: r1 Type: ai 1\n$$end\n",
         "ai r1 @1\nError line 1 : $$end"},
        {"sixWordHead", "PV: r1 Type: ai 1 2\n", "ai r1 @1\nError line 0 : 2"},
        {"typeTagAmongWords", head + "A x\nB y Type: z\n",
         "ai r1 @1\n  A @2 =x\nError line 2 : Type:"},
        {"pvTagAmongWords", head + "A x\nPV: r2 Type: ai\n", "ai r1 @1\nError line 2 : PV:"},
        {"reportEndsInField", head + "A x\n", "ai r1 @1\nError line 2 : "},
        {"wordBetweenRecords", oneRecord + " junk\n", oneRecordRead + "Error line 3 : junk"},
        {"fieldNameBetweenRecords", oneRecord + "B y\n", oneRecordRead + "Error line 3 : B"},
        {"recordAfterTrailer", oneRecord + "\f\n" + oneRecord,
         oneRecordRead + "end\nError line 4 : PV:"},
        {"markAfterTrailer", oneRecord + "$$end\n\f", oneRecordRead + "end\nError line 4 : \f"},
    });
}

TEST(reportTokens, longestWord) {
    const std::string longest(16381, 'w');
    const reportContents kept = readReportSource(head + "A " + longest + "\n$$end\n");
    ASSERT_TRUE(kept.accepted());
    EXPECT_EQ(kept.records[0].fields[0].value, longest);

    // One more fails where the run starts, in a name as in a value, also at
    // the end of the report; high bytes count like any word character.
    struct longCase {
        std::string report;
        std::string expected;
    };
    const std::string tooLong = longest + "\xe9";
    // What is listed before the failure is what was finished by then: in the first case field A is
    // still open and left out, in the third the four-word head has not yet become a record.
    const std::vector<longCase> cases = {
        {oneRecord + head + "A x\n" + tooLong + "\n$$end\n", oneRecordRead + "ai r1 @4\n"},
        {oneRecord + "PV: " + tooLong + " Type: ai\nA\n$$end\n", oneRecordRead},
        {oneRecord + head + "\n\n" + tooLong, oneRecordRead},
        {oneRecord + "PV: r1 Type: ai 1\n" + tooLong + " x\n$$end\n", oneRecordRead + "ai r1 @4\n"},
    };
    for (const longCase& c : cases) {
        const reportContents contents = readReportSource(c.report);
        EXPECT_EQ(render(contents), c.expected + "fatal error - scanner input buffer overflow");
        EXPECT_EQ(contents.failure.kind, reportFailureKind::wordTooLong);
    }
    EXPECT_EQ(readReportSource(oneRecord + head + "\n\n" + tooLong).failure.line, 7U);
}

// A syntax error before a long word wins: the converter never reads it.
TEST(reportTokens, errorBeforeLongWord) {
    const reportContents contents = readReportSource("Type: " + std::string(20000, 'w'));
    EXPECT_EQ(render(contents), "Error line 0 : Type:");
}

// The records of a database file, as the library's reader reads them; their
// texts view the result.
std::vector<reportRecord> readDatabaseFile(const asciiReadResult& result) {
    EXPECT_TRUE(result.ok()) << result.error().text();
    std::vector<reportRecord> records;
    // A function that returns a value cannot use ASSERT, so the failed read is recorded above and
    // an empty list goes back.
    if (!result.ok()) {
        return records;
    }
    for (const asciiRecord& record : result.file().records()) {
        // Lines are set to 0 and every record counts as closed, so a report must have its own line
        // numbers cleared before the two can compare equal.
        reportRecord& read = records.emplace_back(
            reportRecord{record.type.value(), record.name.value(), 0, {}, true});
        for (const asciiFieldValue& field : record.fields) {
            read.fields.push_back({field.name.value(), field.value.value(), 0});
        }
    }
    return records;
}

TEST(reportSource, sampleSiteGivesItsDatabaseFile) {
    std::ifstream in(VERIFY_EXAMPLES "/site.report", std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    reportContents contents = readReportSource(report.str());
    ASSERT_TRUE(contents.accepted()) << converterMessage(contents.failure);
    EXPECT_TRUE(contents.ended);
    ASSERT_EQ(contents.records.size(), 7U);
    EXPECT_EQ(contents.records.front().line, 4U);
    for (reportRecord& record : contents.records) {
        record.line = 0;
        for (reportField& field : record.fields) {
            field.line = 0;
        }
    }
    const asciiReadResult database = readAsciiDefinitionFile(VERIFY_EXAMPLES "/site.db");
    EXPECT_EQ(contents.records, readDatabaseFile(database));
}

TEST(reportSource, readsADescriptor) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // More than a pipe holds, so that the report comes in many reads.
    std::string report;
    for (int i = 0; i < 3000; ++i) {
        report += oneRecord;
    }
    // oneRecord has 29 bytes, so the report has 87000. The write blocks while the pipe is full,
    // hence a thread of its own beside the reader.
    std::thread writer([&] {
        EXPECT_EQ(write(ends[1], report.data(), report.size()),
                  static_cast<ssize_t>(report.size()));
        // Closing the write end is what gives the reader its end of file; without it the read
        // below would wait for ever.
        close(ends[1]);
    });
    const reportContents contents = readReportSource(ends[0]);
    writer.join();
    close(ends[0]);
    EXPECT_EQ(contents, readReportSource(report));
    EXPECT_EQ(contents.records.size(), 3000U);

    const reportContents unread = readReportSource(-1);
    EXPECT_EQ(unread.failure.kind, reportFailureKind::readError);
    EXPECT_TRUE(unread.records.empty());
}

TEST(reportSource, bytesAsText) {
    // The last byte lies above 127, where char and unsigned char can differ in value; both forms
    // must still agree on the records and the failure.
    const std::string report = oneRecord + "\xfe";
    const std::vector<unsigned char> bytes(report.begin(), report.end());
    EXPECT_EQ(readReportSource(bytes), readReportSource(report));
}

} // namespace
} // namespace verify
