// The run end to end: the choice of record type, the menus, the frame, and
// every way the run can fail, each compared byte for byte with both streams.
#include "quernelHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quernelTest;
namespace fs = std::filesystem;

namespace {

// The PACT tests take their expected text from this struct: a field of type 17 gets an extra(...)
// line holding its member's declaration, here "unsigned char", one tab and "pact", without the
// semicolon. No member is named flnk, which the test with a left-out FLNK depends on.
const std::string aiHeader = "#include <dbCommon.h>\n"
                             "typedef struct aiRecord {\n"
                             "\tchar\t\tname[29];\t/* Record Name */\n"
                             "\tunsigned char\tpact;\t/* Record active */\n"
                             "\tdouble\t\tval;\t/* Current EGU Value */\n"
                             "} aiRecord;\n";

// Keep this in step with valBlock: type 8 comes out as DBF_DOUBLE, prompt group 11 as GUI_INPUTS,
// access level 0 as asl(ASL0) and ppFlag 1 as pp(TRUE). The initial value 0.0 leaves no initial
// line in the block.
kymsdr::fieldSpec valField() {
    return {.prompt = "Current EGU Value",
            .name = "VAL",
            .fieldType = 8,
            .ppFlag = 1,
            .promptGroup = 11,
            .accessLevel = 0,
            .initial = kymsdr::initialDouble(0.0)};
}

// Type 12 comes out as DBF_MENU, and menuIndex 0 picks the first entry of the record type's menu
// list, so a type using this field needs a list with at least one menu. Access level 1 gives no
// asl line, unlike the 0 in valField().
kymsdr::fieldSpec simsField() {
    return {.prompt = "Simulation Mode",
            .name = "SIMS",
            .fieldType = 12,
            .menuIndex = 0,
            .interest = 1,
            .accessLevel = 1};
}

// A menu has no name of its own in the definition file: it is made from the record type and the
// field that uses it, "ai" + "SIMS". Each choice identifier adds an underscore and the choice
// text, so "NO" becomes aiSIMS_NO.
const std::string aiMenusText = "menu(aiSIMS) {\n"
                                "\tchoice(aiSIMS_NO,\"NO\")\n"
                                "\tchoice(aiSIMS_YES,\"YES\")\n"
                                "}\n";

// The comparison is byte for byte, so the order of the lines inside the braces matters as much as
// their text.
const std::string valBlock = "\tfield(VAL,DBF_DOUBLE) {\n"
                             "\t\tprompt(\"Current EGU Value\")\n"
                             "\t\tpromptgroup(GUI_INPUTS)\n"
                             "\t\tasl(ASL0)\n"
                             "\t\tpp(TRUE)\n"
                             "\t}\n";

// There is no promptgroup line, because simsField() sets no group.
const std::string simsBlock = "\tfield(SIMS,DBF_MENU) {\n"
                              "\t\tprompt(\"Simulation Mode\")\n"
                              "\t\tinterest(1)\n"
                              "\t\tmenu(aiSIMS)\n"
                              "\t}\n";

// The common fields of the harness as dbCommon.dbd holds them: NAME and DESC
// first, FLNK last.
const std::string nameDescBlocks = "\tfield(NAME,DBF_STRING) {\n"
                                   "\t\tprompt(\"Record Name\")\n"
                                   "\t\tspecial(SPC_NOMOD)\n"
                                   "\t\tsize(29)\n"
                                   "\t}\n"
                                   "\tfield(DESC,DBF_STRING) {\n"
                                   "\t\tprompt(\"Descriptor\")\n"
                                   "\t\tpromptgroup(GUI_COMMON)\n"
                                   "\t\tsize(29)\n"
                                   "\t}\n";

// Held apart from nameDescBlocks so that a test can expect other blocks, such as PACT or VAL,
// between DESC and FLNK.
const std::string flnkBlock = "\tfield(FLNK,DBF_FWDLINK) {\n"
                              "\t\tprompt(\"Forward Process Link\")\n"
                              "\t\tpromptgroup(GUI_LINKS)\n"
                              "\t}\n";

// VAL and SIMS follow the common fields, so they land in the ai frame. The one menu is entry 0 of
// the list, which is the index simsField() refers to.
kymsdr::fileBuilder aiFile() {
    return oneRecordType("ai", laidOut(withCommonFields({valField(), simsField()})),
                         kymsdr::menuList{kymsdr::textList{"NO", "YES"}});
}

// GoogleTest builds a new fixture for each test, so each test, and each row of the failure table,
// starts with its own scratch directory. A test first writes its definition file and header there,
// then calls run() and compares exit status, streams and output file.
class quernelRun : public testing::Test {
  protected:
    // ASSERT_TRUE leaves just this helper when writing fails; the failure is recorded, but the
    // calling test goes on to its run.
    void write(const kymsdr::fileBuilder& file, const std::string& name = "ai.kymsdr") {
        ASSERT_TRUE(file.writeTo((dir / name).string()));
    }
    void header(const std::string& content, const std::string& name = "ai.h") {
        writeFile(dir / name, content);
    }
    // The program runs against the scratch directory, so tests pass bare names such as "ai.h" and
    // find the output there too.
    runResult run(const std::vector<std::string>& arguments) {
        return runQuernel(dir.path(), arguments);
    }

    scratchDirectory dir;
};

// Leaving out the third argument makes the program read default.kymsdr. Both definition files hold
// the same content, so both argument lists must give the same output.
TEST_F(quernelRun, writesTheMenusAndTheFieldsAfterFlnk) {
    write(aiFile());
    write(aiFile(), "default.kymsdr");
    header(aiHeader);
    const std::string expected = aiMenusText + recordTypeText("ai", valBlock + simsBlock);
    for (const auto& arguments : {std::vector<std::string>{"ai", "ai.h", "ai.kymsdr"},
                                  std::vector<std::string>{"ai", "ai.h"}}) {
        // Without this, the second pass could succeed on the file the first one left. On the first
        // pass nothing is there to remove, which fs::remove does not treat as an error.
        fs::remove(dir / "aiRecord.dbd");
        const runResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << arguments.size();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(readFile(dir / "aiRecord.dbd"), expected);
    }
}

// Only ai has a PACT field while bo has the bare common fields, so the PACT block in the output
// shows which record type was used.
TEST_F(quernelRun, dbCommonWritesTheFirstRecordTypesFieldsUpToFlnk) {
    std::vector<kymsdr::fieldSpec> fields = commonFields();
    // The common fields are NAME, DESC and FLNK, so index 2 puts PACT between DESC and FLNK,
    // inside the part that dbCommon writes.
    fields.insert(fields.begin() + 2, {.prompt = "Record active",
                                       .name = "PACT",
                                       .fieldType = 17,
                                       .interest = 1,
                                       .accessLevel = 1});
    // VAL and SIMS come after FLNK and must not appear in the output, nor must the menu that SIMS
    // uses.
    fields.push_back(valField());
    fields.push_back(simsField());
    kymsdr::fileBuilder file;
    // The three lists run in parallel by slot. Slots 0 and 1 are left empty, so the first record
    // type is the first slot that is filled, here slot 2, and not simply slot 0.
    file.typeNames({std::nullopt, std::nullopt, "ai", "bo"});
    file.recordDescriptions({std::nullopt, std::nullopt, laidOut(fields), laidOut(commonFields())});
    file.recordTypeMenus(
        {std::nullopt, std::nullopt, kymsdr::menuList{kymsdr::textList{"NO"}}, std::nullopt});
    write(file);
    header(aiHeader);

    // The extra text is copied from the header with the tab between type and member name, so the
    // tab here has to match aiHeader.
    const std::string pactBlock = "\tfield(PACT,DBF_NOACCESS) {\n"
                                  "\t\tprompt(\"Record active\")\n"
                                  "\t\tinterest(1)\n"
                                  "\t\textra(\"unsigned char\tpact\")\n"
                                  "\t}\n";

    const runResult result = run({"dbCommon", "ai.h", "ai.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "dbCommon.dbd"), nameDescBlocks + pactBlock + flnkBlock);
    // A dbCommon run must not also write the file of the record type it borrowed the fields from.
    EXPECT_FALSE(fs::exists(dir / "aiRecord.dbd"));
}

// With no FLNK the frame never starts, so the VAL and SIMS blocks are missing from it. The menus
// do not depend on FLNK: SIMS still causes aiSIMS to be written.
TEST_F(quernelRun, aRecordTypeWithoutFlnkGetsItsMenusAndAnEmptyFrame) {
    write(oneRecordType("ai", laidOut({commonFields()[0], valField(), simsField()}),
                        kymsdr::menuList{kymsdr::textList{"NO", "YES"}}));
    header(aiHeader);
    const runResult result = run({"ai", "ai.h", "ai.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "aiRecord.dbd"), aiMenusText + recordTypeText("ai", ""));
}

// Only a written FLNK block ends the common fields; the frame of a record type
// starts after the first field named FLNK, written or not.
TEST_F(quernelRun, aFlnkLeftOutByTheHeaderScanEndsNothing) {
    // The finished order is NAME, DESC, FLNK of type 17, VAL, the real FLNK, SIMS. The two runs
    // below stop or start at different ones of the two FLNK fields.
    std::vector<kymsdr::fieldSpec> fields = commonFields();
    // This has to be a copy, because the next statement overwrites fields.back(); it goes back in
    // after VAL as the second FLNK.
    const kymsdr::fieldSpec forwardLink = fields.back();
    // Type 17 needs a declaration from the header, and aiHeader has none for flnk, so the run
    // reports the field and writes no block for it.
    fields.back() = {.name = "FLNK", .fieldType = 17, .accessLevel = 1};
    fields.push_back(valField());
    fields.push_back(forwardLink);
    fields.push_back(simsField());
    write(oneRecordType("ai", laidOut(fields), kymsdr::menuList{kymsdr::textList{"NO", "YES"}}));
    header(aiHeader);

    // The first FLNK gives no block, so writing goes on through VAL and stops after the second
    // FLNK; SIMS is not reached.
    runResult result = run({"dbCommon", "ai.h", "ai.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "field FLNK not found in ai.h\n");
    EXPECT_EQ(readFile(dir / "dbCommon.dbd"), nameDescBlocks + valBlock + flnkBlock);

    // Here the frame starts right after the first FLNK, so the second one is written as an
    // ordinary field between VAL and SIMS. The unwritten FLNK lies before the frame, and no
    // message is expected for it.
    result = run({"ai", "ai.h", "ai.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "aiRecord.dbd"),
              aiMenusText + recordTypeText("ai", valBlock + flnkBlock + simsBlock));
}

// Menu 0 is shared by MODE and LMOD and is named aiMODE after MODE, although MODE itself stands
// before FLNK and is not in the frame. LMOD must refer to that same name, and no aiLMOD menu may
// appear.
TEST_F(quernelRun, eachUsedMenuIsWrittenOnceUnderItsFirstUser) {
    const kymsdr::menuList menus{
        kymsdr::textList{"NO ALARM", "a-b.c", std::nullopt, "x"}, // used before and after FLNK
        kymsdr::textList{"UNUSED"},                               // used by no field
        std::nullopt,                                             // absent, yet used
        kymsdr::textList{"ON", "OFF"},
    };
    std::vector<kymsdr::fieldSpec> fields = commonFields();
    // Index 1 puts MODE between NAME and DESC, ahead of FLNK, which makes it the first user of
    // menu 0.
    fields.insert(fields.begin() + 1,
                  {.name = "MODE", .fieldType = 12, .menuIndex = 0, .accessLevel = 1});
    fields.push_back({.name = "LMOD", .fieldType = 12, .menuIndex = 0, .accessLevel = 1});
    // Menu 2 is the absent entry: no menu is written for it, the field refers to
    // undefinedRecordMenu2, and a message names the field. The run still succeeds.
    fields.push_back({.name = "ABS", .fieldType = 12, .menuIndex = 2, .accessLevel = 1});
    // The initial value of a menu field is written as the number of the choice, initial("1"), and
    // not as its text "OFF".
    fields.push_back({.name = "STAT",
                      .fieldType = 12,
                      .menuIndex = 3,
                      .accessLevel = 1,
                      .initial = kymsdr::initialUshort(1)});
    write(oneRecordType("ai", laidOut(fields), menus));
    header(aiHeader);

    const runResult result = run({"ai", "ai.h", "ai.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "quernel: choice 2 of menu aiMODE is empty\n"
                          "quernel: field ABS uses menu 2, which ai does not have\n");
    // Spaces and punctuation in a choice become underscores in its identifier while the quoted
    // text keeps them: "a-b.c" gives aiMODE_a_b_c. The missing choice 2 still takes its place, as
    // aiMODE_ with an empty text, so that "x" stays choice 3.
    EXPECT_EQ(readFile(dir / "aiRecord.dbd"),
              "menu(aiMODE) {\n"
              "\tchoice(aiMODE_NO_ALARM,\"NO ALARM\")\n"
              "\tchoice(aiMODE_a_b_c,\"a-b.c\")\n"
              "\tchoice(aiMODE_,\"\")\n"
              "\tchoice(aiMODE_x,\"x\")\n"
              "}\n"
              "menu(aiSTAT) {\n"
              "\tchoice(aiSTAT_ON,\"ON\")\n"
              "\tchoice(aiSTAT_OFF,\"OFF\")\n"
              "}\n" +
                  recordTypeText("ai", "\tfield(LMOD,DBF_MENU) {\n"
                                       "\t\tmenu(aiMODE)\n"
                                       "\t}\n"
                                       "\tfield(ABS,DBF_MENU) {\n"
                                       "\t\tmenu(undefinedRecordMenu2)\n"
                                       "\t}\n"
                                       "\tfield(STAT,DBF_MENU) {\n"
                                       "\t\tmenu(aiSTAT)\n"
                                       "\t\tinitial(\"1\")\n"
                                       "\t}\n"));
}

// Texts go out unescaped and identifiers as made: the bytes stay, and every
// entry that will not read back the same is named on standard error.
TEST_F(quernelRun, warnsOfWhatTheDefinitionCannotHold) {
    kymsdr::fieldSpec val = valField();
    val.prompt = "Say \"hi\"";
    // The first two choices differ only in their first character, and both "." and "," turn into
    // an underscore: aiSIMS_ + _5_second in each case. The other two hold a backslash and a tab,
    // each of which has its own warning.
    write(oneRecordType(
        "ai", laidOut(withCommonFields({val, simsField()})),
        kymsdr::menuList{kymsdr::textList{".5 second", ",5 second", "a\\b", "tab\there"}}));
    header(aiHeader);
    const runResult result = run({"ai", "ai.h", "ai.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    // The order is part of the check: first the clash of identifiers, then the choices by number,
    // then the field prompts. None of these warnings changes the exit status or keeps the output
    // from being written.
    EXPECT_EQ(result.err,
              "quernel: choices 0 and 1 of menu aiSIMS both get the identifier aiSIMS__5_second\n"
              "quernel: choice 2 of menu aiSIMS holds a backslash: written unescaped, it will not "
              "read back the same\n"
              "quernel: choice 3 of menu aiSIMS holds a control character (0x09): written "
              "unescaped, it will not read back the same\n"
              "quernel: prompt of field VAL of record type ai holds a double quote: written "
              "unescaped, it will not read back the same\n");
    EXPECT_EQ(readFile(dir / "aiRecord.dbd"),
              "menu(aiSIMS) {\n"
              "\tchoice(aiSIMS__5_second,\".5 second\")\n"
              "\tchoice(aiSIMS__5_second,\",5 second\")\n"
              "\tchoice(aiSIMS_a_b,\"a\\b\")\n"
              "\tchoice(aiSIMS_tab_here,\"tab\there\")\n"
              "}\n" +
                  recordTypeText("ai", "\tfield(VAL,DBF_DOUBLE) {\n"
                                       "\t\tprompt(\"Say \"hi\"\")\n"
                                       "\t\tpromptgroup(GUI_INPUTS)\n"
                                       "\t\tasl(ASL0)\n"
                                       "\t\tpp(TRUE)\n"
                                       "\t}\n" +
                                           simsBlock));
}

// ---- Failures -------------------------------------------------------------------

// NAME, DESC, FLNK, VAL and a last field that the row may change.
kymsdr::recordTypeSpec failingType(const std::optional<kymsdr::fieldSpec>& last = std::nullopt) {
    // The extra field goes after VAL, so the run has already written the VAL block when it reaches
    // the field that makes it fail. The rows that expect framedVal rely on this order.
    std::vector<kymsdr::fieldSpec> fields = withCommonFields({valField()});
    if (last) {
        fields.push_back(*last);
    }
    return laidOut(fields);
}

// There is no newline at the end, and the comparison with standard error is exact.
const std::string usage = "usage: quernel <recordtype> <recordtype.h> [<file.kymsdr>]";
// What the output file holds when a run breaks off at the field after VAL: the head of the frame
// and the VAL block, without the closing brace. The space after the quoted file name is part of
// the expected text.
const std::string framedVal = "recordtype(ai) {\n\tinclude \"dbCommon.dbd\" \n" + valBlock;

// One row of the table: what to prepare, what to pass, and what must come out. The two output
// members have defaults, so a row that expects no file can end after err.
struct failureCase {
    // Also the source of the test's name, so two rows must still differ once everything but
    // letters and digits has become an underscore.
    const char* what;
    std::function<void(const scratchDirectory&)> setUp; // files besides ai.h and ai.kymsdr
    std::vector<std::string> arguments;
    std::string out;
    std::string err; // with line numbers as " line N:"
    // The output file and its content; no name: none is made; no content: not checked.
    std::optional<std::string> outputName = std::nullopt;
    std::optional<std::string> outputContent = std::nullopt;
};

class quernelFailure : public quernelRun, public testing::WithParamInterface<failureCase> {};

// The program ends with -1, of which the exit status keeps the low eight bits: 255.
TEST_P(quernelFailure, endsWithMinusOne) {
    const failureCase& c = GetParam();
    header(aiHeader);
    write(oneRecordType("ai", failingType()));
    // Runs after the default header and definition file are in place, so that a row can replace
    // either of them or add others.
    c.setUp(dir);
    const runResult result = run(c.arguments);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(withoutLineNumbers(result.err), c.err);
    // A row without an output name has to fail before either possible output file is created.
    if (!c.outputName) {
        EXPECT_FALSE(fs::exists(dir / "aiRecord.dbd"));
        EXPECT_FALSE(fs::exists(dir / "dbCommon.dbd"));
    } else if (c.outputContent) {
        EXPECT_EQ(readFile(dir / *c.outputName), *c.outputContent);
    }
}

// For rows where the default files are enough and the arguments alone cause the failure.
void nothing(const scratchDirectory&) {}

// Takes the place of the ai.kymsdr that the test body wrote just before calling setUp.
void withFile(const scratchDirectory& dir, const kymsdr::fileBuilder& file) {
    ASSERT_TRUE(file.writeTo((dir / "ai.kymsdr").string()));
}

const std::vector<std::string> aiArguments{"ai", "ai.h", "ai.kymsdr"};

// The drivers entry exists to give last() something to act on; its magic number is replaced so
// that the reader rejects the file with S_sdr_badMagic.
kymsdr::fileBuilder badMagic() {
    kymsdr::fileBuilder file;
    file.drivers({"drvX"});
    file.last().magic = kymsdr::swappedMagic;
    return file;
}

// The program makes a scratch record while it runs, and this stored record called temp is enough
// to make dbCreateRecord fail. The image is sized with the recSize of the same laid-out type that
// goes into the file, so the two agree.
kymsdr::fileBuilder withTempRecord() {
    const kymsdr::recordTypeSpec type = failingType();
    kymsdr::fileBuilder file = oneRecordType("ai", type);
    file.records(1, type.recSize, {kymsdr::recordImage(type.recSize).name("temp").bytes()});
    return file;
}

// A record type whose name index misses its char field CHR.
kymsdr::fileBuilder charFieldNotIndexed() {
    // Type 1 is written as DBF_CHAR. The opening line of its block is already out when the lookup
    // of CHR in the scratch record fails, which is why the row expects framedVal plus that line.
    kymsdr::recordTypeSpec type =
        failingType(kymsdr::fieldSpec{.name = "CHR", .fieldType = 1, .accessLevel = 1});
    // Name and field number are kept together as pairs, so that sorting by name cannot separate a
    // field from its number.
    std::vector<std::pair<uint32_t, int16_t>> index;
    const std::vector<uint32_t> names = kymsdr::sortedNamesOf(type);
    const std::vector<int16_t> fields = kymsdr::sortedIndexOf(type);
    for (size_t k = 0; k < names.size(); ++k) {
        const bool isChr = names[k] == kymsdr::packedName("CHR");
        // The entry is renamed and not dropped: the index keeps its length and the field number,
        // but a search for CHR finds nothing.
        index.emplace_back(isChr ? kymsdr::packedName("CHS") : names[k], fields[k]);
    }
    // The renamed entry may belong elsewhere in the order, and the index has to stay sorted by
    // name.
    std::sort(index.begin(), index.end());
    // Setting these two lists puts the altered index in place of the one derived from the fields,
    // so both must be filled, with equal lengths.
    type.sortedNames.emplace();
    type.sortedIndex.emplace();
    for (const auto& [name, field] : index) {
        type.sortedNames->push_back(name);
        type.sortedIndex->push_back(field);
    }
    return oneRecordType("ai", type);
}

// The rows follow the run from its arguments to its last write. From the scratch record on, the
// output file has already been opened, so those failures leave it behind, empty or cut short.
INSTANTIATE_TEST_SUITE_P(
    quernel, quernelFailure,
    testing::Values(
        failureCase{"no arguments", nothing, {}, "", usage},
        failureCase{"one argument", nothing, {"ai"}, "", usage},
        failureCase{"four arguments", nothing, {"ai", "ai.h", "ai.kymsdr", "x"}, "", usage},
        failureCase{"header cannot be opened",
                    nothing,
                    {"ai", "none.h", "ai.kymsdr"},
                    "",
                    "Error opening file none.h\n"},
        failureCase{"definition file cannot be opened",
                    nothing,
                    {"ai", "ai.h", "none.kymsdr"},
                    "",
                    "Error opening file none.kymsdr\n"},
        failureCase{"default definition file missing",
                    nothing,
                    {"ai", "ai.h"},
                    "",
                    "Error opening file default.kymsdr\n"},
        failureCase{"read fails", [](const scratchDirectory& dir) { withFile(dir, badMagic()); },
                    aiArguments, "",
                    "../dbStaticLib line N: S_sdr_badMagic (32899079): dbRead: READHEADER - "
                    "wrong DBMAGIC\n"
                    "../quernel line N: S_sdr_badMagic (32899079): dbRead\n"},
        failureCase{"record type not in the file",
                    nothing,
                    {"bo", "ai.h", "ai.kymsdr"},
                    "",
                    "bo not found\n"},
        failureCase{"dbcommon is an ordinary name",
                    nothing,
                    {"dbcommon", "ai.h", "ai.kymsdr"},
                    "",
                    "dbcommon not found\n"},
        failureCase{"output file cannot be opened",
                    [](const scratchDirectory& dir) { fs::create_directory(dir / "aiRecord.dbd"); },
                    aiArguments, "", "Error opening file aiRecord.dbd\n", "aiRecord.dbd"},
        // The lookup finds the name; the scratch record then cannot be made.
        failureCase{"a name without a description",
                    [](const scratchDirectory& dir) {
                        // Slot 1 has the name ai but no description in the same slot.
                        kymsdr::fileBuilder file;
                        file.typeNames({std::nullopt, "ai"});
                        file.recordDescriptions({std::nullopt, std::nullopt});
                        withFile(dir, file);
                    },
                    aiArguments, "dbCreateRecord failed\n", "", "aiRecord.dbd", ""},
        failureCase{"no record descriptions at all",
                    [](const scratchDirectory& dir) {
                        // Unlike the row before, the list of descriptions is missing altogether;
                        // the result must be the same.
                        kymsdr::fileBuilder file;
                        file.typeNames({std::nullopt, "ai"});
                        withFile(dir, file);
                    },
                    aiArguments, "dbCreateRecord failed\n", "", "aiRecord.dbd", ""},
        failureCase{"name only in slot 0",
                    [](const scratchDirectory& dir) {
                        // Both slots have a description here, so what sets this row apart is that
                        // ai stands in slot 0. The name is found, yet the run ends with a message
                        // of its own.
                        kymsdr::fileBuilder file;
                        file.typeNames({"ai", "bo"});
                        file.recordDescriptions({failingType(), failingType()});
                        withFile(dir, file);
                    },
                    aiArguments, "No record description\n", "", "aiRecord.dbd", ""},
        failureCase{"a record named temp exists",
                    [](const scratchDirectory& dir) { withFile(dir, withTempRecord()); },
                    aiArguments, "dbCreateRecord failed\n", "", "aiRecord.dbd", ""},
        failureCase{
            "header without struct line",
            [](const scratchDirectory& dir) {
                // The header is searched only for a field that needs it, so a PACT field of type
                // 17 is added. The text does declare pact, but without a struct line the header is
                // refused.
                writeFile(dir / "ai.h", "int pact;\n");
                withFile(dir, oneRecordType(
                                  "ai", failingType(kymsdr::fieldSpec{
                                            .name = "PACT", .fieldType = 17, .accessLevel = 1})));
            },
            aiArguments, "", "Does not appear to be include fileai.h\n", "aiRecord.dbd", framedVal},
        failureCase{"header cannot be read",
                    [](const scratchDirectory& dir) {
                        // A directory can be opened for reading on Linux but not read, so this
                        // gets past the opening of the header and fails at the read.
                        fs::create_directory(dir / "inc");
                        withFile(dir, oneRecordType(
                                          "ai",
                                          failingType(kymsdr::fieldSpec{
                                              .name = "PACT", .fieldType = 17, .accessLevel = 1})));
                    },
                    {"ai", "inc", "ai.kymsdr"},
                    "",
                    "Error reading file inc\n",
                    "aiRecord.dbd",
                    framedVal},
        failureCase{"a header that never ends",
                    [](const scratchDirectory& dir) {
                        // /dev/zero gives bytes without end, so the run finishes only because the
                        // header size is capped, at 16 * 1024 * 1024 = 16777216 bytes.
                        withFile(dir, oneRecordType(
                                          "ai",
                                          failingType(kymsdr::fieldSpec{
                                              .name = "PACT", .fieldType = 17, .accessLevel = 1})));
                    },
                    {"ai", "/dev/zero", "ai.kymsdr"},
                    "",
                    "quernel: header /dev/zero is larger than 16777216 bytes, which no record type "
                    "header is: refused\n",
                    "aiRecord.dbd",
                    framedVal},
        failureCase{"char field not found in the scratch record",
                    [](const scratchDirectory& dir) { withFile(dir, charFieldNotIndexed()); },
                    aiArguments, "dbFindField failed\n", "", "aiRecord.dbd",
                    framedVal + "\tfield(CHR,DBF_CHAR) {\n"},
        failureCase{"unknown field type",
                    [](const scratchDirectory& dir) {
                        // Type 18 is one past the 17 that other tests see written as DBF_NOACCESS.
                        withFile(dir, oneRecordType("ai", failingType(kymsdr::fieldSpec{
                                                              .name = "BAD", .fieldType = 18})));
                    },
                    aiArguments, "", "field BAD  has unknown field type 18\n", "aiRecord.dbd",
                    framedVal},
        failureCase{"output cannot be written",
                    [](const scratchDirectory& dir) {
                        // /dev/full can be opened, but writes to it fail for lack of space. With
                        // buffered output the error may not show before the flush or close, so the
                        // result of that step counts too.
                        fs::create_symlink("/dev/full", dir / "aiRecord.dbd");
                    },
                    aiArguments, "", "Error writing file aiRecord.dbd\n", "aiRecord.dbd"}),
    [](const testing::TestParamInfo<failureCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names: "read fails"
        // becomes read_fails. The cast is needed because std::isalnum is undefined for negative
        // char values.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
        }
        return name;
    });

} // namespace
