// The reader of the ASCII definition language and database files: every
// statement into the model with its places, values as written and as they
// stand, every refusal with its place, and every output of the sample site
// read back.
#include "dbAsciiReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The check is an EXPECT, so a failed read is recorded with its message and the call still goes on
// to file(). The reference belongs to the result, so callers keep the result in a named variable
// for as long as they use the file.
const dbAsciiFile& readOrFail(const asciiReadResult& result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
    return result.file();
}

std::string placeOf(asciiPosition position) {
    return std::to_string(position.line) + ":" + std::to_string(position.column);
}

// Every statement kind once, in a mix, as the tools lay them out.
constexpr std::string_view everyStatement = "menu(aiSIMS) {\n"
                                            "\tchoice(aiSIMS_NO,\"NO\")\n"
                                            "\tchoice(aiSIMS_YES,\"YES\")\n"
                                            "}\n"
                                            "recordtype(ai) {\n"
                                            "\tinclude \"dbCommon.dbd\" \n"
                                            "\tfield(VAL,DBF_DOUBLE) {\n"
                                            "\t\tprompt(\"Current EGU Value\")\n"
                                            "\t\tpromptgroup(GUI_INPUTS)\n"
                                            "\t\tasl(ASL0)\n"
                                            "\t\tspecial(SPC_MOD)\n"
                                            "\t\tpp(TRUE)\n"
                                            "\t\tbase(HEX)\n"
                                            "\t\tinterest(1)\n"
                                            "\t\tsize(16)\n"
                                            "\t\tmenu(menuYesNo)\n"
                                            "\t\textra(\"unsigned char\tpact\")\n"
                                            "\t\tinitial(\"-10\")\n"
                                            "\t}\n"
                                            "\tfield(INP,DBF_INLINK) {\n"
                                            "\t}\n"
                                            "}\n"
                                            "device(ai,VME_IO,devAiVmeAdc,\"VME ADC 12 bit\")\n"
                                            "driver(drvVme)\n"
                                            "field(NAME,DBF_STRING) {\n"
                                            "\t\tsize(29)\n"
                                            "}\n"
                                            "\trecord(ai,\"tank1:level\") {\n"
                                            "\t\tfield(DESC,\"Tank 1 level\")\n"
                                            "\t\tfield(INP,\"#C3 S7 @\")\n"
                                            "\t}\n"
                                            "\trecord(bo,\"empty\") {\n"
                                            "\t}\n"
                                            "\n";

// Walks the model list by list. The places are tied to the exact layout of everyStatement, so a
// line added or moved there shifts the numbers expected here.
TEST(asciiReaderStatements, everyKindIntoTheModelWithItsPlaces) {
    const asciiReadResult result = readAsciiDefinition(everyStatement, "mix.dbd");
    const dbAsciiFile& file = readOrFail(result);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(file.fileName(), "mix.dbd");

    ASSERT_EQ(file.menus().size(), 1U);
    const asciiMenu& menu = file.menus()[0];
    EXPECT_EQ(menu.name.value(), "aiSIMS");
    // A statement's position is that of its keyword, not of its name or its opening parenthesis.
    EXPECT_EQ(placeOf(menu.position), "1:1");
    ASSERT_EQ(menu.choices.size(), 2U);
    EXPECT_EQ(menu.choices[1].identifier.value(), "aiSIMS_YES");
    // quoted() tells a bare word from a string; value() has no quotes in either case, so the two
    // can't be told apart by it.
    EXPECT_FALSE(menu.choices[1].identifier.quoted());
    EXPECT_EQ(menu.choices[1].text.value(), "YES");
    EXPECT_TRUE(menu.choices[1].text.quoted());
    EXPECT_EQ(placeOf(menu.choices[1].position), "3:2");
    EXPECT_EQ(placeOf(menu.choices[1].text.position()), "3:20");

    ASSERT_EQ(file.recordTypes().size(), 1U);
    const asciiRecordType& type = file.recordTypes()[0];
    EXPECT_EQ(type.name.value(), "ai");
    // The include is kept as a statement of its own. The field count below stays at the two fields
    // written in the text, so nothing of dbCommon.dbd is merged into the type.
    ASSERT_EQ(type.includes.size(), 1U);
    EXPECT_EQ(type.includes[0].file.value(), "dbCommon.dbd");
    EXPECT_EQ(placeOf(type.includes[0].position), "6:2");
    ASSERT_EQ(type.fields.size(), 2U);
    const asciiField& val = type.fields[0];
    EXPECT_EQ(val.name.value(), "VAL");
    EXPECT_EQ(val.type.value(), "DBF_DOUBLE");
    EXPECT_EQ(placeOf(val.position), "7:2");
    // Every attribute of VAL in the order of the text. The order matters, because the loop below
    // derives both the index and the line number from it. The tab inside the extra value must come
    // through unchanged.
    const std::vector<std::pair<asciiAttributeKind, std::string_view>> attributes = {
        {asciiAttributeKind::prompt, "Current EGU Value"},
        {asciiAttributeKind::promptgroup, "GUI_INPUTS"},
        {asciiAttributeKind::asl, "ASL0"},
        {asciiAttributeKind::special, "SPC_MOD"},
        {asciiAttributeKind::pp, "TRUE"},
        {asciiAttributeKind::base, "HEX"},
        {asciiAttributeKind::interest, "1"},
        {asciiAttributeKind::size, "16"},
        {asciiAttributeKind::menu, "menuYesNo"},
        {asciiAttributeKind::extra, "unsigned char\tpact"},
        {asciiAttributeKind::initial, "-10"},
    };
    // Fatal on a mismatch, because the loop indexes val.attributes by the size of the expected
    // list.
    ASSERT_EQ(val.attributes.size(), attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        SCOPED_TRACE(asciiAttributeName(attributes[i].first));
        EXPECT_EQ(val.attributes[i].kind, attributes[i].first);
        EXPECT_EQ(val.attributes[i].value.value(), attributes[i].second);
        EXPECT_EQ(placeOf(val.attributes[i].position), std::to_string(8 + i) + ":3");
        // Compares addresses: find() must hand out the element held in the list, not a copy of it.
        EXPECT_EQ(val.find(attributes[i].first), &val.attributes[i]);
    }
    EXPECT_TRUE(type.fields[1].attributes.empty());
    // A kind the field doesn't have gives a null pointer, so code that calls find() has to test
    // the result before using it.
    EXPECT_EQ(type.fields[1].find(asciiAttributeKind::prompt), nullptr);

    ASSERT_EQ(file.devices().size(), 1U);
    const asciiDevice& device = file.devices()[0];
    EXPECT_EQ(device.recordType.value(), "ai");
    EXPECT_EQ(device.linkType.value(), "VME_IO");
    EXPECT_EQ(device.support.value(), "devAiVmeAdc");
    EXPECT_EQ(device.choice.value(), "VME ADC 12 bit");
    EXPECT_EQ(placeOf(device.position), "23:1");

    ASSERT_EQ(file.drivers().size(), 1U);
    EXPECT_EQ(file.drivers()[0].name.value(), "drvVme");
    EXPECT_EQ(placeOf(file.drivers()[0].position), "24:1");

    // A field statement outside a recordtype goes into commonFields(), apart from the fields of
    // any record type. The generated dbCommon.dbd is made of such fields.
    ASSERT_EQ(file.commonFields().size(), 1U);
    EXPECT_EQ(file.commonFields()[0].name.value(), "NAME");
    ASSERT_EQ(file.commonFields()[0].attributes.size(), 1U);
    EXPECT_EQ(file.commonFields()[0].attributes[0].value.value(), "29");

    ASSERT_EQ(file.records().size(), 2U);
    const asciiRecord& record = file.records()[0];
    EXPECT_EQ(record.type.value(), "ai");
    EXPECT_EQ(record.name.value(), "tank1:level");
    EXPECT_TRUE(record.name.quoted());
    EXPECT_EQ(placeOf(record.position), "28:2");
    ASSERT_EQ(record.fields.size(), 2U);
    EXPECT_EQ(record.fields[1].name.value(), "INP");
    EXPECT_EQ(record.fields[1].value.value(), "#C3 S7 @");
    EXPECT_EQ(placeOf(record.fields[1].position), "30:3");
    // A record with an empty body is still kept, with no fields.
    EXPECT_TRUE(file.records()[1].fields.empty());
}

// The reader neither refuses nor merges a repeated attribute. The list has initial "1", prompt,
// initial "2", and find() answers with the first match, "1"; code that wants the last one has to
// walk the list itself.
TEST(asciiReaderStatements, anAttributeGivenTwiceIsKeptTwiceInOrder) {
    const asciiReadResult result =
        readAsciiDefinition("field(A,DBF_SHORT) { initial(\"1\") prompt(p) initial(\"2\") }", "");
    const asciiField& field = readOrFail(result).commonFields()[0];
    ASSERT_EQ(field.attributes.size(), 3U);
    EXPECT_EQ(field.attributes[2].kind, asciiAttributeKind::initial);
    EXPECT_EQ(field.attributes[2].value.value(), "2");
    EXPECT_EQ(field.find(asciiAttributeKind::initial)->value.value(), "1");
}

TEST(asciiReaderStatements, anEmptyFileOrOneOfCommentsHoldsNothing) {
    // The second text ends inside its comment, with no line break, so the end of the file must
    // close a comment too. The third mixes a carriage return, a tab and a blank, which count as
    // space between tokens.
    for (const std::string_view text : {"", "# only a comment", "\r\n\t \n# x\n"}) {
        const asciiReadResult result = readAsciiDefinition(text, "empty.dbd");
        const dbAsciiFile& file = readOrFail(result);
        EXPECT_TRUE(file.menus().empty() && file.recordTypes().empty() && file.devices().empty() &&
                    file.drivers().empty() && file.records().empty() &&
                    file.commonFields().empty());
    }
}

// One value in every way it can be written.
struct valueCase {
    // Becomes part of the test's name through the function at the end of the instantiation.
    // GoogleTest needs such names to be unique and made of letters, digits and underscores.
    const char* name;
    std::string_view written; // as the driver's name
    // What text() should give: the characters between the quotes, with the backslashes still in
    // place.
    std::string_view text;
    // What value() should give: each backslash removed and the byte after it kept.
    std::string_view value;
    bool quoted;
};

// Holds no state; it exists to give the value cases a parameterised suite of their own, separate
// from the refusals.
class asciiReaderValueForms : public testing::TestWithParam<valueCase> {};

TEST_P(asciiReaderValueForms, keepsTheTextAsWrittenAndTheValueItStandsFor) {
    const valueCase& c = GetParam();
    // The seven characters of "driver(" put the value at column 8 whether or not it is quoted,
    // which is why one expected place serves all the cases.
    const std::string text = "driver(" + std::string(c.written) + ")";
    const asciiReadResult result = readAsciiDefinition(text, "v.dbd");
    const dbAsciiFile& file = readOrFail(result);
    ASSERT_EQ(file.drivers().size(), 1U);
    const asciiValue& name = file.drivers()[0].name;
    EXPECT_EQ(name.text(), c.text);
    EXPECT_EQ(name.value(), c.value);
    EXPECT_EQ(name.quoted(), c.quoted);
    EXPECT_EQ(placeOf(name.position()), "1:8");
}

// A backslash keeps the next byte literally, so \n gives the letter n and not a line break. In
// "a\\" the first backslash uses up the second, and the quote after them closes the string. Inside
// quotes the characters #, braces, parentheses and commas are plain text, and bytes above 127 pass
// through, while the refusals below show that such bytes are not accepted in a bare word.
INSTANTIATE_TEST_SUITE_P(
    , asciiReaderValueForms,
    testing::Values(
        valueCase{"bareWord", "drvVme", "drvVme", "drvVme", false},
        valueCase{"everyWordByte", "aZ09_-+:.[]<>;", "aZ09_-+:.[]<>;", "aZ09_-+:.[]<>;", false},
        valueCase{"plainString", "\"raw input\"", "raw input", "raw input", true},
        valueCase{"emptyString", "\"\"", "", "", true},
        valueCase{"escapedQuote", R"("say \"hi\"")", R"(say \"hi\")", R"(say "hi")", true},
        valueCase{"escapedBackslash", R"("a\\b")", R"(a\\b)", R"(a\b)", true},
        valueCase{"backslashTakesTheNextByteAsItIs", R"("\n\t\x")", R"(\n\t\x)", "ntx", true},
        valueCase{"backslashBeforeTheClosingQuote", R"("a\\")", R"(a\\)", R"(a\)", true},
        valueCase{"hashAndBracesInAString", "\"#C0 (S4) {x},\"", "#C0 (S4) {x},", "#C0 (S4) {x},",
                  true},
        valueCase{"tabAndCarriageReturnInAString", "\"a\tb\rc\"", "a\tb\rc", "a\tb\rc", true},
        valueCase{"bytesAbove127InAString", "\"Temp\xc3\xa9rature\"", "Temp\xc3\xa9rature",
                  "Temp\xc3\xa9rature", true}),
    [](const testing::TestParamInfo<valueCase>& info) { return std::string(info.param.name); });

TEST(asciiReaderValues, commentsAndBlanksSeparateTokens) {
    const asciiReadResult result = readAsciiDefinition(
        "# drivers\r\n driver(a) # driver(x)\n\tdriver#c\n(b)driver(\"#\")#", "c.dbd");
    const dbAsciiFile& file = readOrFail(result);
    ASSERT_EQ(file.drivers().size(), 3U);
    EXPECT_EQ(file.drivers()[0].name.value(), "a");
    EXPECT_EQ(placeOf(file.drivers()[0].position), "2:2");
    EXPECT_EQ(file.drivers()[1].name.value(), "b");
    EXPECT_EQ(placeOf(file.drivers()[1].name.position()), "4:2");
    EXPECT_EQ(file.drivers()[2].name.value(), "#");
}

// A string's plain run is searched many bytes at a time: its end must be
// the first stop, wherever in those bytes it falls.
TEST(asciiReaderValues, aStringEndsAtItsFirstStopWhereverItFalls) {
    // Lengths from 0 to 40 move the stop through many offsets, including a string that stops at
    // once. A search that works on blocks of bytes is most easily wrong at the edges of a block.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string plain(length, 'p');
        SCOPED_TRACE(length);
        {
            // Two stops in one text: the closing quote ends the first string, and a backslash
            // interrupts the second. For length 2 the text is driver("pp")driver("pp\"q"), with
            // the values pp and pp"q.
            std::string text = "driver(\"" + plain;
            text.append("\")driver(\"").append(plain).append("\\\"q\")");
            const asciiReadResult result = readAsciiDefinition(text, "s.dbd");
            const dbAsciiFile& file = readOrFail(result);
            ASSERT_EQ(file.drivers().size(), 2U);
            EXPECT_EQ(file.drivers()[0].name.value(), plain);
            EXPECT_EQ(file.drivers()[1].name.value(), plain + "\"q");
        }
        // The same unfinished string is used twice: once with a line break as its stop and once
        // with the end of the file.
        const std::string open = "driver(\"" + plain;
        // The quote on the next line must not close the string, because a string can't run over a
        // line break. The place reported is the opening quote, 1:8, not the point where the line
        // ends.
        const asciiReadResult crossing = readAsciiDefinition(open + "\n\")", "s.dbd");
        ASSERT_FALSE(crossing.ok());
        EXPECT_EQ(crossing.error().text(),
                  "s.dbd:1:8: string \"" + plain + "\" not closed before the end of the line");
        const asciiReadResult unclosed = readAsciiDefinition(open, "s.dbd");
        ASSERT_FALSE(unclosed.ok());
        EXPECT_EQ(unclosed.error().text(),
                  "s.dbd:1:8: string \"" + plain + "\" not closed before the end of the file");
    }
}

// The values are views, so they stay valid only if the bytes they point to keep their address. The
// test moves the file twice and also destroys the result it came from.
TEST(asciiReaderValues, viewsStayValidWhenTheFileMoves) {
    std::vector<dbAsciiFile> files;
    {
        // A std::string commonly keeps a short text inside the object itself, and then a move
        // copies the bytes to a new address. A file that held its text in a plain string member
        // would leave the views dangling here, where a longer text could hide it.
        std::string text = R"(driver("a\"b"))"; // short enough to sit inside a string object
        asciiReadResult result = readAsciiDefinition(text, "m.dbd");
        ASSERT_TRUE(result.ok());
        // Overwrites the caller's text, so a view that still pointed into it would read x
        // characters instead of the value.
        text.assign(text.size(), 'x');
        files.push_back(std::move(result.file()));
    }
    files.reserve(16); // moves the file once more
    const dbAsciiFile& file = files[0];
    const asciiValue& name = file.drivers()[0].name;
    EXPECT_EQ(name.text(), R"(a\"b)");
    // The value leaves out a backslash that stands in the middle of the text, so it can't be a
    // view of the file's text. Its separate bytes have to survive the moves as well.
    EXPECT_EQ(name.value(), R"(a"b)");
    // The text must be a view into the file's own copy: driver(" takes bytes 0 to 7, so the name
    // starts at offset 8.
    EXPECT_EQ(name.text().data(), file.text().data() + 8);
}

// One refusal: the text and the whole message.
struct errorCase {
    // Ends up in the test's name, under the same rules as the name of a value case.
    const char* name;
    std::string_view text;
    // Compared in full, so a change to the wording of any message has to be made here too.
    std::string_view message;
};

// The error cases keep views, so this built string has to outlive them; a temporary inside the
// instantiation would be gone before the tests ran. The word starts after ten characters, at
// column 11, and the message shows just its beginning, followed by dots.
const std::string longWordInAMenu = "menu(m) { " + std::string(50, 'w') + " }";

class asciiReaderRefusals : public testing::TestWithParam<errorCase> {};

// The expected messages all follow one form, file:line:column: reason, with the file name exactly
// as it was passed in.
TEST_P(asciiReaderRefusals, nameTheFileTheLineTheColumnAndWhatWasExpected) {
    const errorCase& c = GetParam();
    const asciiReadResult result = readAsciiDefinition(c.text, "aiRecord.dbd");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().fileName, "aiRecord.dbd");
    EXPECT_EQ(result.error().text(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    , asciiReaderRefusals,
    testing::Values(
        errorCase{"fieldTypeNotClosed", "recordtype(ai) {\n\tfield(VAL,DBF_DOUBLE {\n",
                  "aiRecord.dbd:2:23: expected ')' after the field type, found '{'"},
        errorCase{"stringCrossesALineBreak", "menu(m) {\n\tchoice(m_a,\"ab\nc\")\n}",
                  "aiRecord.dbd:2:13: string \"ab\" not closed before the end of the line"},
        errorCase{"escapedLineBreak", "driver(\"a\\\n\")",
                  "aiRecord.dbd:1:8: string \"a\\\" not closed before the end of the line"},
        errorCase{"stringAtTheEndOfTheFile", "driver(\"abc",
                  "aiRecord.dbd:1:8: string \"abc\" not closed before the end of the file"},
        errorCase{"backslashAtTheEndOfTheFile", "driver(\"abc\\",
                  "aiRecord.dbd:1:8: string \"abc\\\" not closed before the end of the file"},
        errorCase{"strayCharacter", "driver(a=b)", "aiRecord.dbd:1:9: unexpected character '='"},
        errorCase{"strayControlByte", "driver(a)\n \x01",
                  "aiRecord.dbd:2:2: unexpected byte \\x01"},
        errorCase{"byteAbove127OutsideAString", "driver(\xc3\xa9)",
                  "aiRecord.dbd:1:8: unexpected byte \\xC3"},
        errorCase{"unknownStatement", "\n  drivers(a)",
                  "aiRecord.dbd:2:3: expected a statement (menu, recordtype, field, device, "
                  "driver or record), found 'drivers'"},
        errorCase{"statementStartsWithAString", "\"menu\"(m) {}",
                  "aiRecord.dbd:1:1: expected a statement (menu, recordtype, field, device, "
                  "driver or record), found the string \"menu\""},
        errorCase{"strayClosingBrace", "driver(a)\n}",
                  "aiRecord.dbd:2:1: expected a statement (menu, recordtype, field, device, "
                  "driver or record), found '}'"},
        errorCase{"menuWithoutParenthesis", "menu m",
                  "aiRecord.dbd:1:6: expected '(' after menu, found 'm'"},
        errorCase{"menuWithoutBody", "menu(m)\ndriver(a)",
                  "aiRecord.dbd:2:1: expected '{' to open the menu, found 'driver'"},
        errorCase{"somethingElseInAMenu", "menu(m) {\n\tchoice(a,\"b\")\n\tfield(A,\"b\")\n}",
                  "aiRecord.dbd:3:2: expected choice or '}' in the menu, found 'field'"},
        errorCase{"choiceWithoutText", "menu(m) { choice(a) }",
                  "aiRecord.dbd:1:19: expected ',' after the choice identifier, found ')'"},
        errorCase{"recordTypeCutShort", "recordtype(ai) {\n\tfield(VAL,DBF_DOUBLE) {\n",
                  "aiRecord.dbd:3:1: expected a field attribute (prompt, promptgroup, asl, "
                  "special, pp, base, interest, size, menu, extra, initial) or '}', found the "
                  "end of the file"},
        errorCase{"unknownAttribute", "field(A,DBF_SHORT) {\n\tcolour(red)\n}",
                  "aiRecord.dbd:2:2: expected a field attribute (prompt, promptgroup, asl, "
                  "special, pp, base, interest, size, menu, extra, initial) or '}', found "
                  "'colour'"},
        errorCase{"attributeWithoutValue", "field(A,DBF_SHORT) { prompt() }",
                  "aiRecord.dbd:1:29: expected the value of prompt, found ')'"},
        errorCase{"attributeNotClosed", "field(A,DBF_SHORT) { size(16 }",
                  "aiRecord.dbd:1:30: expected ')' after the value of size, found '}'"},
        errorCase{"includeWithoutFile", "recordtype(ai) { include }",
                  "aiRecord.dbd:1:26: expected the file name after include, found '}'"},
        errorCase{"somethingElseInARecordType", "recordtype(ai) { menu(m) }",
                  "aiRecord.dbd:1:18: expected include, field or '}' in the record type, "
                  "found 'menu'"},
        errorCase{"deviceWithoutChoice", "device(ai,CONSTANT,devAiSoft)",
                  "aiRecord.dbd:1:29: expected ',' after the device support name, found ')'"},
        errorCase{"driverNameWithABlank", "driver(drv Vme)",
                  "aiRecord.dbd:1:12: expected ')' after the driver name, found 'Vme'"},
        errorCase{"recordTypeWithAHash", "\trecord(a#b,\"r\") {\n\t\tfield(A,\"1\")\n\t}\n",
                  "aiRecord.dbd:2:3: expected ',' after the record type, found 'field'"},
        errorCase{"recordTypeWithAParenthesis", "\trecord(a(b,\"r\") {\n\t}\n",
                  "aiRecord.dbd:1:10: expected ',' after the record type, found '('"},
        errorCase{"recordWithoutBody", "\trecord(ai,\"r\")\n",
                  "aiRecord.dbd:2:1: expected '{' to open the record, found the end of the "
                  "file"},
        errorCase{"recordCutShort", "\trecord(ai,\"r\") {\n\t\tfield(A,\"1\")\n",
                  "aiRecord.dbd:3:1: expected field or '}' in the record, found the end of "
                  "the file"},
        errorCase{"fieldValueCutShort", "\trecord(ai,\"r\") {\n\t\tfield(A,\"1\"",
                  "aiRecord.dbd:2:14: expected ')' after the field value, found the end of "
                  "the file"},
        errorCase{"fieldValueWithBraces", "record(ai,r) { field(A,\"1\") { } }",
                  "aiRecord.dbd:1:29: expected field or '}' in the record, found '{'"},
        errorCase{"longWordShownCut", longWordInAMenu,
                  "aiRecord.dbd:1:11: expected choice or '}' in the menu, found "
                  "'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...'"}),
    [](const testing::TestParamInfo<errorCase>& info) { return std::string(info.param.name); });

TEST(asciiReaderErrors, aFileThatCannotBeOpenedIsRefusedWithoutAPlace) {
    const asciiReadResult result = readAsciiDefinitionFile("/nonexistent/aiRecord.dbd");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().position.line, 0U);
    EXPECT_EQ(result.error().text(),
              "/nonexistent/aiRecord.dbd: cannot open: No such file or directory");
}

// The sample site converted by the built programs into a fresh folder, once
// for the suite.
class asciiReaderSample : public testing::Test {
  protected:
    // Runs once, before the first test of the suite. It builds one long shell command in which &&
    // joins the steps, so the first program that fails ends the chain and gives a status other
    // than 0.
    static void SetUpTestSuite() {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("asciiReaderSample." + std::to_string(getpid()));
        // Ids are reused, so a folder left by an interrupted run could have this name. Its files
        // would upset the count in everyOutputReadsBack.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Put before each program so that it runs inside the folder, where the tests look for its
        // output. The single quotes keep a path with blanks in one piece.
        const std::string in = "cd '" + folder_.string() + "' && ";
        std::string script = in + "'" DARROW_PATH "' '" SAMPLE_DEFINITION "' && " + in + "'" +
                             TOBRIN_PATH "' '" SAMPLE_DEFINITION "' && " + in +
                             "'" MEVASK_PATH "' '" SAMPLE_DEFINITION "' && " + in +
                             "'" QUERNEL_PATH "' dbCommon '" SAMPLE_HEADERS
                             "/dbCommon.h' '" SAMPLE_DEFINITION "'";
        // One run for each record type, with that type's own header, for example aiRecord.h for
        // ai. The file expected from it is aiRecord.dbd.
        for (const char* type : {"ai", "ao", "bi", "bo", "calc"}) {
            script += std::string(" && ") + in + "'" QUERNEL_PATH "' " + type +
                      " '" SAMPLE_HEADERS "/" + type + "Record.h' '" SAMPLE_DEFINITION "'";
        }
        // This program reads the report from standard input and writes the database to standard
        // output, so the shell gives the file its name.
        script += " && " + in + "'" PELLUM_PATH "' site <'" SAMPLE_REPORT "' >site.db";
        script += " 2>/dev/null";
        // Prints the whole command on failure, so that it can be repeated by hand.
        ASSERT_EQ(std::system(script.c_str()), 0) << script;
    }

    static void TearDownTestSuite() { fs::remove_all(folder_); }

    // Takes the bare file name of an output, such as "driver.dbd", and reads it from the folder of
    // the suite.
    static asciiReadResult read(const std::string& name) {
        return readAsciiDefinitionFile((folder_ / name).string());
    }

    // Static because the suite's set-up and tear-down run without a test object, and because the
    // tests share the one converted folder.
    static fs::path folder_;
};

fs::path asciiReaderSample::folder_;

// Reads whatever is in the folder rather than a list of names, so an unexpected file is noticed
// through the count and a faulty one through its error.
TEST_F(asciiReaderSample, everyOutputReadsBack) {
    std::size_t outputs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        SCOPED_TRACE(entry.path().filename().string());
        const asciiReadResult result = readAsciiDefinitionFile(entry.path().string());
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
        ++outputs;
    }
    EXPECT_EQ(outputs, 20U); // 2 tables, 11 menus, dbCommon, 5 record types, 1 database
}

TEST_F(asciiReaderSample, tablesAndMenusHoldWhatTheToolsWrite) {
    const asciiReadResult drivers = read("driver.dbd");
    ASSERT_EQ(readOrFail(drivers).drivers().size(), 6U);
    EXPECT_EQ(drivers.file().drivers()[0].name.value(), "drvVme");
    EXPECT_EQ(drivers.file().drivers()[5].name.value(), "drvVxi");
    EXPECT_EQ(placeOf(drivers.file().drivers()[5].position), "6:1");

    const asciiReadResult devices = read("device.dbd");
    // Fatal, because the next line takes the element at index 22, the last of the 23.
    ASSERT_EQ(readOrFail(devices).devices().size(), 23U);
    const asciiDevice& last = devices.file().devices()[22];
    EXPECT_EQ(last.recordType.value(), "bo");
    EXPECT_EQ(last.linkType.value(), "GPIB_IO");
    EXPECT_EQ(last.support.value(), "devBoGpib");
    EXPECT_EQ(last.choice.value(), "GPIB Switch");

    for (const char* name :
         {"menuYesNo", "menuScan", "menuAlarmSevr", "menuAlarmStat", "menuArrType", "menuOmsl",
          "menuLinr", "menuFtype", "menuCompress", "menuPriority", "menuIvoa"}) {
        SCOPED_TRACE(name);
        const asciiReadResult menu = read(std::string(name) + ".dbd");
        ASSERT_EQ(readOrFail(menu).menus().size(), 1U);
        EXPECT_EQ(menu.file().menus()[0].name.value(), name);
        EXPECT_FALSE(menu.file().menus()[0].choices.empty());
        for (const asciiChoice& choice : menu.file().menus()[0].choices) {
            // The name in the list serves three times: as the file name, as the menu's name and as
            // the start of each choice identifier, as in menuAlarmSevrNO_ALARM.
            EXPECT_TRUE(choice.identifier.value().starts_with(name));
            EXPECT_TRUE(choice.text.quoted());
        }
    }
    const asciiReadResult severities = read("menuAlarmSevr.dbd");
    // Without a reference, auto makes a copy of the list of choices here; the values in it are
    // still checked while the result they were read from is alive.
    const auto choices = readOrFail(severities).menus()[0].choices;
    ASSERT_EQ(choices.size(), 4U);
    EXPECT_EQ(choices[0].identifier.value(), "menuAlarmSevrNO_ALARM");
    EXPECT_EQ(choices[0].text.value(), "NO ALARM");
}

TEST_F(asciiReaderSample, recordTypesHoldTheirMenusIncludeAndFields) {
    const asciiReadResult common = read("dbCommon.dbd");
    const dbAsciiFile& commonFile = readOrFail(common);
    // The common fields are written without a recordtype around them, so the file has fields but
    // no record type. NAME is the first of them and FLNK the last.
    EXPECT_TRUE(commonFile.recordTypes().empty());
    ASSERT_FALSE(commonFile.commonFields().empty());
    EXPECT_EQ(commonFile.commonFields()[0].name.value(), "NAME");
    EXPECT_EQ(commonFile.commonFields().back().name.value(), "FLNK");

    for (const char* type : {"ai", "ao", "bi", "bo", "calc"}) {
        SCOPED_TRACE(type);
        const asciiReadResult result = read(std::string(type) + "Record.dbd");
        const dbAsciiFile& file = readOrFail(result);
        ASSERT_EQ(file.recordTypes().size(), 1U);
        const asciiRecordType& recordType = file.recordTypes()[0];
        EXPECT_EQ(recordType.name.value(), type);
        ASSERT_EQ(recordType.includes.size(), 1U);
        EXPECT_EQ(recordType.includes[0].file.value(), "dbCommon.dbd");
        ASSERT_FALSE(recordType.fields.empty());
        for (const asciiField& field : recordType.fields) {
            EXPECT_TRUE(field.type.value().starts_with("DBF_")) << field.name.value();
        }
        // Menus that belong to one record type are written into that type's own file and carry its
        // name in front, such as aiSIMS for ai. A type without menus passes, as the loop then has
        // nothing to check.
        for (const asciiMenu& menu : file.menus()) {
            EXPECT_TRUE(menu.name.value().starts_with(type));
        }
    }
    const asciiReadResult ai = read("aiRecord.dbd");
    ASSERT_EQ(readOrFail(ai).menus().size(), 1U);
    EXPECT_EQ(ai.file().menus()[0].name.value(), "aiSIMS");
    const asciiField& egul = ai.file().recordTypes()[0].fields[5];
    EXPECT_EQ(egul.name.value(), "EGUL");
    // Fatal, because find() gives a null pointer when the attribute is absent and the next line
    // uses the result.
    ASSERT_NE(egul.find(asciiAttributeKind::initial), nullptr);
    EXPECT_EQ(egul.find(asciiAttributeKind::initial)->value.text(), "-10");
}

// Index 10 is the last of the first record's eleven fields, so checking it also shows that the
// body was read to its end. The description of the second record has a comma in it, which must not
// split the value.
TEST_F(asciiReaderSample, theDatabaseHoldsEveryRecordOfTheReport) {
    const asciiReadResult result = read("site.db");
    const dbAsciiFile& file = readOrFail(result);
    ASSERT_EQ(file.records().size(), 7U);
    const asciiRecord& first = file.records()[0];
    EXPECT_EQ(first.type.value(), "ai");
    EXPECT_EQ(first.name.value(), "tank1:level");
    ASSERT_EQ(first.fields.size(), 11U);
    EXPECT_EQ(first.fields[3].name.value(), "INP");
    EXPECT_EQ(first.fields[3].value.value(), "#C3 S7 @");
    EXPECT_EQ(first.fields[10].value.value(), "tank1:volume.VAL");
    EXPECT_EQ(file.records()[1].fields[0].value.value(),
              "Tank 1 temperature, measured at the outlet");

    // The committed database of the report is the same file.
    std::ifstream committed(SAMPLE_DATABASE, std::ios::binary);
    // Collects the committed file whole. It is opened in binary, so the comparison is one of
    // bytes, line ends included.
    std::stringstream bytes;
    bytes << committed.rdbuf();
    // file.text() is the complete text that was read, so this compares all of the program's output
    // and not just the parts the model keeps.
    EXPECT_EQ(file.text(), bytes.str());
}

} // namespace
