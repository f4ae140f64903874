#include "reportScanner.h"
#include "testSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellum {
namespace {

using test::scriptedSource;

struct scannedToken {
    int kind;
    std::string text;
    std::int64_t line; // lineCount when the token was returned

    bool operator==(const scannedToken&) const = default;
};

std::ostream& operator<<(std::ostream& out, const scannedToken& token) {
    return out << "{" << token.kind << ", \"" << testing::PrintToString(token.text) << "\", line "
               << token.line << "}";
}

// Scans to the end, the last token being END_OF_INPUT or SCAN_FAILED (whose
// text is the failure message).
std::vector<scannedToken> scanAll(byteSource& source) {
    reportScanner scanner(source);
    std::vector<scannedToken> tokens;
    for (;;) {
        const int kind = scanner.nextReportToken();
        if (kind == SCAN_FAILED) {
            tokens.push_back({kind, scanner.failureMessage(), scanner.lineCount()});
            return tokens;
        }
        tokens.push_back({kind, std::string(scanner.tokenText()), scanner.lineCount()});
        if (kind == WORD || kind == FIELD_NAME) {
            EXPECT_EQ(scanner.tokenValue(), scanner.tokenText());
        }
        if (kind == END_OF_INPUT) {
            EXPECT_TRUE(scanner.tokenText().empty());
            return tokens;
        }
    }
}

std::vector<scannedToken> scanText(const std::string& text, std::size_t largestRead = SIZE_MAX,
                                   bool largeReads = false) {
    scriptedSource source(text, largestRead, false, largeReads);
    return scanAll(source);
}

struct lexCase {
    const char* name;
    std::string input;
    std::vector<scannedToken> tokens; // without the final END_OF_INPUT
};

// Keeps the test names short: the case's name says what it is.
void PrintTo(const lexCase& c, std::ostream* out) {
    *out << c.name;
}

class lexicalForm : public testing::TestWithParam<lexCase> {};

TEST_P(lexicalForm, givesTokens) {
    const lexCase& c = GetParam();
    std::vector<scannedToken> expected = c.tokens;
    const std::int64_t lines = std::count(c.input.begin(), c.input.end(), '\n');
    expected.push_back({END_OF_INPUT, "", lines});
    EXPECT_EQ(scanText(c.input), expected);
    // The same input a byte a read must scan the same across every refill.
    EXPECT_EQ(scanText(c.input, 1), expected);
}

const std::string nul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    scanner, lexicalForm,
    testing::Values(
        lexCase{"empty", "", {}}, lexCase{"wordWithoutNewline", "abc", {{WORD, "abc", 0}}},
        lexCase{"fieldNameAtLineStart", "EGUL low\n", {{FIELD_NAME, "EGUL", 0}, {WORD, "low", 0}}},
        lexCase{"fieldNameAfterBlank", " EGUL low", {{WORD, "EGUL", 0}, {WORD, "low", 0}}},
        lexCase{"notAllCapitals",
                "Dtyp\nDTYP:\nA.B\nDTYP_2 x",
                {{WORD, "Dtyp", 0},
                 {WORD, "DTYP:", 1},
                 {WORD, "A.B", 2},
                 {FIELD_NAME, "DTYP_2", 3},
                 {WORD, "x", 3}}},
        lexCase{
            "recordHead",
            "PV: tank1 Type: meter",
            {{PV_TAG, "PV:", 0}, {WORD, "tank1", 0}, {TYPE_TAG, "Type:", 0}, {WORD, "meter", 0}}},
        lexCase{"pvTagOnlyAtLineStartAlone",
                "PV\nPV:x\n PV:\nx PV:",
                {{FIELD_NAME, "PV", 0},
                 {WORD, "PV:x", 1},
                 {WORD, "PV:", 2},
                 {WORD, "x", 3},
                 {WORD, "PV:", 3}}},
        lexCase{
            "pvAfterFormFeed", "\fPV: x", {{END_MARK, "\f", 0}, {WORD, "PV:", 0}, {WORD, "x", 0}}},
        lexCase{"typeTagAnywhere",
                "Type: a\nx Type:\nType:x",
                {{TYPE_TAG, "Type:", 0},
                 {WORD, "a", 0},
                 {WORD, "x", 1},
                 {TYPE_TAG, "Type:", 1},
                 {WORD, "Type:x", 2}}},
        lexCase{"endMarks",
                "$$end\n$$ended $$END $$ x$$end\f\f",
                {{END_MARK, "$$end", 0},
                 {WORD, "$$ended", 1},
                 {WORD, "$$END", 1},
                 {WORD, "$$", 1},
                 {WORD, "x$$end", 1},
                 {END_MARK, "\f", 1},
                 {END_MARK, "\f", 1}}},
        lexCase{"quotesBackslashesBackquotesSeparate",
                "a\"b\"c\nDTYP\"x\\y`z",
                {{WORD, "a", 0},
                 {WORD, "b", 0},
                 {WORD, "c", 0},
                 {FIELD_NAME, "DTYP", 1},
                 {WORD, "x", 1},
                 {WORD, "y", 1},
                 {WORD, "z", 1}}},
        lexCase{"nulIsASeparator",
                "a" + nul + "b\n" + nul + "C",
                {{WORD, "a", 0}, {WORD, "b", 0}, {WORD, "C", 1}}},
        lexCase{"controlCharactersAndDelete",
                "a\tb\x01\x7f"
                "c\x1b",
                {{WORD, "a", 0}, {WORD, "b", 0}, {WORD, "c", 0}}},
        lexCase{"newlinesCounted", "\n\n\nX", {{FIELD_NAME, "X", 3}}},
        lexCase{"formFeedCountsNoLine", "\f\nA", {{END_MARK, "\f", 0}, {FIELD_NAME, "A", 1}}},
        lexCase{"carriageReturnLineEnds",
                "PV: a Type: ai\r\nDTYP x\r\n$$end\r\n",
                {{PV_TAG, "PV:", 0},
                 {WORD, "a", 0},
                 {TYPE_TAG, "Type:", 0},
                 {WORD, "ai", 0},
                 {FIELD_NAME, "DTYP", 1},
                 {WORD, "x", 1},
                 {END_MARK, "$$end", 2}}},
        // Bytes above 127 are word characters but never part of a field name.
        lexCase{"accentedText",
                "DESC Temp\xc3\xa9rature d\xc3\xa9"
                "bit\n\xc3\x89TAT\nABC\xc3\x89 x",
                {{FIELD_NAME, "DESC", 0},
                 {WORD, "Temp\xc3\xa9rature", 0},
                 {WORD,
                  "d\xc3\xa9"
                  "bit",
                  0},
                 {WORD, "\xc3\x89TAT", 1},
                 {WORD, "ABC\xc3\x89", 2},
                 {WORD, "x", 2}}}),
    [](const testing::TestParamInfo<lexCase>& info) { return info.param.name; });

TEST(scanner, endOfInputStaysWithoutReadingAgain) {
    scriptedSource source("x");
    reportScanner scanner(source);
    EXPECT_EQ(scanner.nextReportToken(), WORD);
    EXPECT_EQ(scanner.nextReportToken(), END_OF_INPUT);
    const std::size_t reads = source.requests.size();
    EXPECT_EQ(scanner.nextReportToken(), END_OF_INPUT);
    EXPECT_EQ(source.requests.size(), reads);
}

// A token that a refill cuts keeps its line start: the character before it
// moves to the front of the buffer with it.
TEST(scanner, lineStartSurvivesRefill) {
    for (std::size_t filler = 8186; filler <= 8192; ++filler) {
        SCOPED_TRACE(filler);
        const std::string text =
            std::string(filler, 'w') + "\nDTYP x\nPV: a\n" + std::string(filler, 'w') + " DTYP";
        const std::vector<scannedToken> expected = {{WORD, std::string(filler, 'w'), 0},
                                                    {FIELD_NAME, "DTYP", 1},
                                                    {WORD, "x", 1},
                                                    {PV_TAG, "PV:", 2},
                                                    {WORD, "a", 2},
                                                    {WORD, std::string(filler, 'w'), 3},
                                                    {WORD, "DTYP", 3},
                                                    {END_OF_INPUT, "", 3}};
        EXPECT_EQ(scanText(text), expected);
    }
}

// Reads ask for min(8192, 16384 - moved - 1) bytes, moved being the part of
// the token scanned so far plus the character before it.
TEST(scanner, readSizesFollowTheHeldToken) {
    struct tableCase {
        std::string input;
        std::vector<std::size_t> requests;
    };
    const std::vector<tableCase> cases = {
        {"", {8192}},
        {"a b\n", {8192, 8192}},
        // 12000 word characters: 8192, then 16384 - 8193 - 1; then between tokens.
        {std::string(12000, 'c') + "\n", {8192, 8190, 8192}},
        // The longest word at the very end: the last read has room for one byte.
        {std::string(16381, 'c'), {8192, 8190, 1}},
    };
    for (const tableCase& c : cases) {
        SCOPED_TRACE(c.input.size());
        scriptedSource source(c.input);
        scanAll(source);
        EXPECT_EQ(source.requests, c.requests);
    }
    // Where large reads are allowed, each asks for all the room after the
    // moved characters.
    std::string words;
    for (int word = 0; word < 20000; ++word) {
        words += "dddd ";
    }
    scriptedSource source(std::string(12000, 'c') + "\n" + words, SIZE_MAX, false, true);
    scanAll(source);
    // The first read ends two characters into a word, which moves with the
    // character before it.
    const std::size_t large = reportScanner::largeBufferCapacity;
    EXPECT_EQ(source.requests, (std::vector<std::size_t>{large - 2, large - 4, large - 2}));
}

// Lines of short words, `size` characters in all.
std::string wordsOf(std::size_t size) {
    std::string text;
    while (text.size() + 8 < size) {
        text += "xx yy z\n";
    }
    return text + std::string(size - text.size() - 1, 'w') + "\n";
}

// The limit is that of the small buffer however the text comes in: small or
// large reads, and a long token anywhere in a large buffer, whole in it or
// running into its end.
TEST(scanner, longestTokenFitsAndOneMoreOverflows) {
    struct readKind {
        std::size_t largestRead;
        bool largeReads;
    };
    for (const readKind reads :
         {readKind{1, false}, readKind{4096, false}, readKind{SIZE_MAX, false},
          readKind{4096, true}, readKind{SIZE_MAX, true}}) {
        for (const std::string& lead :
             {std::string(), std::string("PV: a\nDTYP "), std::string(8191, 'x') + " ",
              wordsOf(30000), wordsOf(70000)}) {
            SCOPED_TRACE(testing::Message()
                         << reads.largestRead << " " << reads.largeReads << " " << lead.size());
            const std::string longest(16381, 'v');
            std::vector<scannedToken> tokens =
                scanText(lead + longest + "\nAB", reads.largestRead, reads.largeReads);
            ASSERT_GE(tokens.size(), 3u);
            EXPECT_EQ(tokens[tokens.size() - 3].text, longest);
            EXPECT_EQ(tokens[tokens.size() - 2].text, "AB");

            const std::int64_t leadLines = std::count(lead.begin(), lead.end(), '\n');
            const std::size_t leadTokens =
                scanText(lead, reads.largestRead, reads.largeReads).size();
            for (const std::string& after : {std::string("\nAB"), std::string()}) {
                std::string text = lead;
                text.append(16382, 'v');
                text += after;
                tokens = scanText(text, reads.largestRead, reads.largeReads);
                EXPECT_EQ(tokens.back(),
                          (scannedToken{SCAN_FAILED, reportScanner::overflowMessage, leadLines}));
                // Nothing of the long token comes out.
                EXPECT_EQ(tokens.size(), leadTokens);
            }
        }
    }
    // The same at the end of the input, with nothing after the token.
    EXPECT_EQ(scanText(std::string(16381, 'C')).front().kind, FIELD_NAME);
    EXPECT_EQ(scanText(std::string(16382, 'C')).back().text, reportScanner::overflowMessage);
}

TEST(scanner, readErrorEndsScanning) {
    scriptedSource source("PV: a\nDTYP", SIZE_MAX, /*failAtEnd=*/true);
    const std::vector<scannedToken> expected = {
        {PV_TAG, "PV:", 0}, {WORD, "a", 0}, {SCAN_FAILED, reportScanner::readFailedMessage, 1}};
    EXPECT_EQ(scanAll(source), expected);
}

// Scans the first token, takes a record boundary if it is there, and scans
// the rest: a taken boundary stands for the tokens its spans come from.
struct boundaryScan {
    bool taken = false;
    std::vector<scannedToken> tokens; // the first token, then those after any boundary
    std::string name, type, fieldName;
    std::int64_t linesAfterBoundary = 0;
};

boundaryScan scanWithBoundary(const std::string& text, std::size_t largestRead) {
    scriptedSource source(text, largestRead);
    reportScanner scanner(source);
    boundaryScan scan;
    const int first = scanner.nextReportToken();
    scan.tokens.push_back({first, std::string(scanner.tokenText()), scanner.lineCount()});
    recordBoundary boundary;
    scan.taken = scanner.takeRecordBoundary(boundary);
    if (scan.taken) {
        scan.name = boundary.name;
        scan.type = boundary.type;
        scan.fieldName = boundary.fieldName;
        scan.linesAfterBoundary = scanner.lineCount();
        EXPECT_EQ(scanner.tokenText(), boundary.fieldName);
    }
    for (int kind = first; kind != END_OF_INPUT && kind != SCAN_FAILED;) {
        kind = scanner.nextReportToken();
        scan.tokens.push_back({kind, std::string(scanner.tokenText()), scanner.lineCount()});
    }
    return scan;
}

// The boundary taken or left must leave the tokens of a scan one by one.
void expectBoundaryScan(const std::string& text, std::size_t largestRead, bool taken) {
    const std::vector<scannedToken> expected = scanText(text, largestRead);
    const boundaryScan scan = scanWithBoundary(text, largestRead);
    ASSERT_EQ(scan.taken, taken);
    if (!taken) {
        EXPECT_EQ(scan.tokens, expected);
        return;
    }
    // The first token, END_MARK PV_TAG WORD TYPE_TAG WORD [WORD] FIELD_NAME.
    ASSERT_GE(expected.size(), 8u);
    const std::size_t fieldName = expected[6].kind == FIELD_NAME ? 6 : 7;
    std::vector<int> kinds;
    for (std::size_t at = 1; at <= fieldName; ++at) {
        kinds.push_back(expected[at].kind);
    }
    std::vector<int> shape = {END_MARK, PV_TAG, WORD, TYPE_TAG, WORD, FIELD_NAME};
    if (fieldName == 7) {
        shape.insert(shape.end() - 1, WORD);
    }
    EXPECT_EQ(kinds, shape);
    EXPECT_EQ(scan.name, expected[3].text);
    EXPECT_EQ(scan.type, expected[5].text);
    EXPECT_EQ(scan.fieldName, expected[fieldName].text);
    EXPECT_EQ(scan.linesAfterBoundary, expected[fieldName].line);
    std::vector<scannedToken> rest(expected.begin(), expected.begin() + 1);
    rest.insert(rest.end(), expected.begin() + static_cast<std::ptrdiff_t>(fieldName) + 1,
                expected.end());
    EXPECT_EQ(scan.tokens, rest);
}

// A record's end and the next head up to its first field name are taken in
// one step only in their usual shape; anything else is left untouched to
// the token by token scan. Each shape is also cut at the end of the first
// read at every place: it is taken only when it lies whole in the held text,
// with the character after its field name.
TEST(scanner, recordBoundaryInOneStep) {
    struct tableCase {
        std::string boundary; // after a first word, before " tail\n"
        bool taken;
    };
    const std::string nul(1, '\0');
    const std::vector<tableCase> cases = {
        {"\n$$end\nPV: r1 Type: ai\nDTYP", true},
        {"\n\f\nPV: r1 Type: ai\nDTYP", true},
        {"\n$$end\nPV: r1 Type: ai 1\nDTYP", true},
        {"\r\n$$end\r\nPV: r1 Type: ai\r\n\r\nDTYP", true},
        {"\n$$end\nPV: \"r1\" Type:\t`ai`\\\x7f\nDTYP", true},
        {"\n$$end\nPV: r\xc3\xa9 Type: ai\n\xc3\x89\nDTYP", true},
        // Keywords where they are no keywords: words.
        {"\n$$end\nPV: PV: Type: Type:x PV:\nDTYP", true},
        {"\n$$end\nPV: xType: Type: $$endx\nDTYP", true},
        {"\n$$end\nPV:\nr1 Type: ai\nDTYPx\nDTYP", true},
        // Runs and blanks longer than a mask word.
        {"\n$$end" + std::string(150, ' ') + "\nPV: " + std::string(200, 'n') + " Type: ai\n" +
             std::string(130, 'F'),
         true},
        // Not the end of a record.
        {" $$endx\nPV: r1 Type: ai\nDTYP", false},
        {"\n" + nul + "$$end\nPV: r1 Type: ai\nDTYP", false},
        {"\nDTYP\n$$end\nPV: r1 Type: ai\nDTYP", false},
        // Not a head.
        {"\n$$end PV: r1 Type: ai\nDTYP", false},
        {"\n\fPV: r1 Type: ai\nDTYP", false},
        {"\n$$end\n\f\nPV: r1 Type: ai\nDTYP", false},
        {"\n$$end\nPV: Type: ai\nDTYP", false},
        {"\n$$end\nPV:\nR1 Type: ai\nDTYP", false},
        {"\n$$end\nPV: $$end Type: ai\nDTYP", false},
        {"\n$$end\nPV: r1 ai\nDTYP", false},
        {"\n$$end\nPV: r1 Type: Type:\nDTYP", false},
        {"\n$$end\nPV: r1 Type:\nAI\nDTYP", false},
        {"\n$$end\nPV: r1 Type: ai 1 2\nDTYP", false},
        {"\n$$end\nPV: r1 Type: ai\nPV: r2", false},
        {"\n$$end\nPV: r1 Type: ai\n$$end", false},
        {"\n$$end\nPV: r1 Type: ai\fDTYP", false},
        {"\n$$end\nPV: r1 Type: ai\f\nDTYP", false},
        {"\n$$end\nPV: r1" + nul + " Type: ai\nDTYP", false},
        {"\n$$end\nPV: r1 Type: ai" + nul + "\nDTYP", false},
    };
    for (const tableCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.boundary));
        expectBoundaryScan("w" + c.boundary + " tail\n", SIZE_MAX, c.taken);
        // At the end of the input the field name might go on.
        expectBoundaryScan("w" + c.boundary, SIZE_MAX, false);
        expectBoundaryScan("w" + c.boundary + " tail\n", 1, false);
        for (std::size_t cut = 1; cut <= c.boundary.size() + 1; ++cut) {
            SCOPED_TRACE(cut);
            const std::size_t fill = reportScanner::maxReadSize - cut;
            expectBoundaryScan(std::string(fill, 'w') + c.boundary + " tail\n", SIZE_MAX,
                               c.taken && cut > c.boundary.size());
        }
    }
}

} // namespace
} // namespace pellum
