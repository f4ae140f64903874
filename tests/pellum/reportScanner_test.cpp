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

std::vector<scannedToken> scanText(const std::string& text, std::size_t largestRead = SIZE_MAX) {
    scriptedSource source(text, largestRead);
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
}

TEST(scanner, longestTokenFitsAndOneMoreOverflows) {
    for (const std::size_t largestRead : {std::size_t{1}, std::size_t{4096}, SIZE_MAX}) {
        for (const std::string& lead :
             {std::string(), std::string("PV: a\nDTYP "), std::string(8191, 'x') + " "}) {
            SCOPED_TRACE(testing::Message() << largestRead << " " << lead.size());
            const std::string longest(16381, 'v');
            std::vector<scannedToken> tokens = scanText(lead + longest + "\nAB", largestRead);
            ASSERT_GE(tokens.size(), 3u);
            EXPECT_EQ(tokens[tokens.size() - 3].text, longest);
            EXPECT_EQ(tokens[tokens.size() - 2].text, "AB");

            tokens = scanText(lead + std::string(16382, 'v') + "\nAB", largestRead);
            const std::int64_t leadLines = std::count(lead.begin(), lead.end(), '\n');
            EXPECT_EQ(tokens.back(),
                      (scannedToken{SCAN_FAILED, reportScanner::overflowMessage, leadLines}));
            // Nothing of the long token comes out.
            EXPECT_EQ(tokens.size(), scanText(lead, largestRead).size());
        }
    }
    // The same at the end of the input, with nothing after the token.
    EXPECT_EQ(scanText(std::string(16381, 'C')).front().kind, FIELD_NAME);
    EXPECT_EQ(scanText(std::string(16382, 'C')).back().text, reportScanner::overflowMessage);
}

// A run of plain words stands for the WORDs it holds: taking runs where the
// scanner offers them and tokens elsewhere gives the same tokens as taking
// tokens only, and the runs are the stretches of words that a single blank
// joins and that hold no keyword, link option or line start.
TEST(scanner, plainWordRunsStandForTheirWords) {
    struct tableCase {
        std::string input;             // after a first token "X": nothing is held before it
        std::vector<std::string> runs; // the runs taken, in order
    };
    const std::vector<tableCase> cases = {
        {" a b c\nDTYP d e\n", {"a b c", "d e"}},
        {" a b  c\td\n", {"a b", "c", "d"}},
        {" a\n  b c\n", {"a", "b c"}},
        // A word that may hold a link option or be a keyword ends the run
        // before it and goes on its own.
        {" x.VAL y.PP.MS z\n", {"x.VAL", "z"}},
        {" n.Nx p.q\n", {"p.q"}},
        {" a Type: b $$end c d:e f\n", {"a", "b", "c", "f"}},
        // Quotes, form feeds and NULs are no joints.
        // A NUL is skipped as the next token is looked for: "f" is a token.
        {std::string(" a\"b c\fd e") + '\0' + "f g\n", {"a", "b c", "d e", "g"}},
        // The last word of the input is taken as a token: it might go on.
        {" a b", {"a"}},
        {"LINE start\nPV: a Type: b\n", {"start", "a", "b"}},
    };
    for (const std::size_t largestRead : {std::size_t{1}, std::size_t{5}, SIZE_MAX}) {
        for (const tableCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(c.input) << " " << largestRead);
            const std::string input = "X" + c.input;
            scriptedSource source(input, largestRead);
            reportScanner scanner(source);
            std::vector<scannedToken> tokens;
            std::vector<std::string> runs;
            for (;;) {
                const std::string_view run = scanner.takePlainWords();
                if (!run.empty()) {
                    runs.emplace_back(run);
                    const std::int64_t line = scanner.lineCount();
                    for (std::size_t at = 0; at <= run.size();) {
                        const std::size_t blank = std::min(run.find(' ', at), run.size());
                        tokens.push_back({WORD, std::string(run.substr(at, blank - at)), line});
                        at = blank + 1;
                    }
                    continue;
                }
                const int kind = scanner.nextReportToken();
                tokens.push_back({kind, std::string(scanner.tokenText()), scanner.lineCount()});
                if (kind == END_OF_INPUT || kind == SCAN_FAILED) {
                    break;
                }
            }
            EXPECT_EQ(tokens, scanText(input));
            // Reads of one byte leave too little held text for most runs.
            if (largestRead == SIZE_MAX) {
                EXPECT_EQ(runs, c.runs);
            }
        }
    }
}

// A field line stands for its FIELD_NAME and the run after it: taking field
// lines, runs and tokens where the scanner offers each gives the same tokens
// as taking tokens only, and a field line is offered wherever a FIELD_NAME
// comes next and its end is held.
TEST(scanner, fieldLinesStandForTheirTokens) {
    struct tableCase {
        std::string input;              // after a first token "X"
        std::vector<std::string> lines; // name and run of each field line taken
    };
    const std::string nul(1, '\0');
    const std::vector<tableCase> cases = {
        {"\nA b c\nB\nC d\n", {"A|b c", "B|", "C|d"}},
        // The words may begin on a continuation line.
        {"\nA\n\n  b c\nB\n d\n", {"A|b c", "B|d"}},
        {"\nA b  c\n  d\nB e.PP.MS\n", {"A|b", "B|"}},
        {"\nA .NPP.NMS x\nPV: r Type: t\n", {"A|"}},
        {"\nA\"b\"\nB\t\tc\nC" + nul + "d\n", {"A|b", "B|c", "C|"}},
        // Not field names: other word characters in the run, or not at a
        // line start; a FIELD_NAME at the end of the input might go on.
        {"\nAb c\nA:\nA\xc3\xa9\n B\n\fC\n", {}},
        {"\nA b\nB", {"A|b"}},
    };
    for (const std::size_t largestRead : {std::size_t{1}, std::size_t{4}, SIZE_MAX}) {
        for (const tableCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(c.input) << " " << largestRead);
            const std::string input = "X" + c.input;
            scriptedSource source(input, largestRead);
            reportScanner scanner(source);
            std::vector<scannedToken> tokens;
            std::vector<std::string> lines;
            std::vector<std::size_t> unknownLines; // indexes of names with words
            const auto addWords = [&tokens, &scanner](std::string_view run) {
                for (std::size_t at = 0; at <= run.size() && !run.empty();) {
                    const std::size_t blank = std::min(run.find(' ', at), run.size());
                    tokens.push_back(
                        {WORD, std::string(run.substr(at, blank - at)), scanner.lineCount()});
                    at = blank + 1;
                }
            };
            for (;;) {
                std::string_view name;
                std::string_view words;
                if (scanner.takeFieldLine(name, words)) {
                    lines.push_back(std::string(name) + "|" + std::string(words));
                    // The line count is that after the words, which may lie
                    // on a continuation line: the name's own is not known.
                    if (!words.empty()) {
                        unknownLines.push_back(tokens.size());
                    }
                    tokens.push_back({FIELD_NAME, std::string(name), scanner.lineCount()});
                    addWords(words);
                    continue;
                }
                const std::string_view run = scanner.takePlainWords();
                if (!run.empty()) {
                    addWords(run);
                    continue;
                }
                const int kind = scanner.nextReportToken();
                tokens.push_back({kind, std::string(scanner.tokenText()), scanner.lineCount()});
                if (kind == END_OF_INPUT || kind == SCAN_FAILED) {
                    break;
                }
            }
            std::vector<scannedToken> expected = scanText(input);
            for (const std::size_t at : unknownLines) {
                if (at < expected.size()) {
                    tokens[at].line = expected[at].line;
                }
            }
            EXPECT_EQ(tokens, expected);
            if (largestRead == SIZE_MAX) {
                EXPECT_EQ(lines, c.lines);
            }
        }
    }
}

TEST(scanner, readErrorEndsScanning) {
    scriptedSource source("PV: a\nDTYP", SIZE_MAX, /*failAtEnd=*/true);
    const std::vector<scannedToken> expected = {
        {PV_TAG, "PV:", 0}, {WORD, "a", 0}, {SCAN_FAILED, reportScanner::readFailedMessage, 1}};
    EXPECT_EQ(scanAll(source), expected);
}

} // namespace
} // namespace pellum
