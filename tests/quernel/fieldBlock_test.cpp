// Field blocks end to end: the attribute lines, the lines by field type, menu
// names without a menu, and no-access fields described from the header.
#include "quernelHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quernelTest;

namespace {

// Pairs a field description with the exact text expected for it; the text is empty for a field
// that must leave no block.
struct blockCase {
    kymsdr::fieldSpec field;
    std::string block;
};

// Writes one record type with the cases' fields after the common ones and
// compares its whole output.
void expectBlocks(const std::vector<blockCase>& cases, const std::string& header = "struct r {\n",
                  const std::string& err = "") {
    // Fields and expected blocks are gathered in the same order, so the comparison checks the
    // order of the output as well as its text.
    std::vector<kymsdr::fieldSpec> fields;
    std::string blocks;
    for (const blockCase& c : cases) {
        fields.push_back(c.field);
        blocks += c.block;
    }
    scratchDirectory dir;
    // A failed ASSERT leaves this helper but not the test that called it, which is why the helper
    // returns void and is the last step of its callers.
    ASSERT_TRUE(oneRecordType("xx", laidOut(withCommonFields(fields)))
                    .writeTo((dir / "xx.kymsdr").string()));
    writeFile(dir / "xx.h", header);
    const runResult result = runQuernel(dir.path(), {"xx", "xx.h", "xx.kymsdr"});
    // The status is 0 even for cases that expect messages: an unknown menu or a field missing from
    // the header is reported without failing the run.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    // Compared whole, so with the default of an empty string an unexpected message fails the test.
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(readFile(dir / "xxRecord.dbd"), recordTypeText("xx", blocks));
}

// Numbers with a name are printed by name and others as they are, so special 100 is SPC_MOD but 7
// and -3 stay numbers. Prompt groups outside the table, such as 26 and -1, come out as
// GUI_DISPLAY. Access level 0 alone gets an asl line here; 1 and 2 get none. A negative interest
// is still a set one and is printed.
TEST(fieldBlock, writesALineForEachAttributeThatIsSet) {
    // A long field with a zero initial has no lines by type.
    expectBlocks({
        {{.name = "NONE", .fieldType = 5, .accessLevel = 1}, "\tfield(NONE,DBF_LONG) {\n\t}\n"},
        {{.prompt = "Twenty-three characters",
          .name = "ALL",
          .special = 100,
          .fieldType = 5,
          .ppFlag = 1,
          .hexBase = 1,
          .promptGroup = 25,
          .interest = 2,
          .accessLevel = 0},
         "\tfield(ALL,DBF_LONG) {\n"
         "\t\tprompt(\"Twenty-three characters\")\n"
         "\t\tpromptgroup(GUI_SCAN)\n"
         "\t\tasl(ASL0)\n"
         "\t\tspecial(SPC_MOD)\n"
         "\t\tpp(TRUE)\n"
         "\t\tbase(HEX)\n"
         "\t\tinterest(2)\n"
         "\t}\n"},
        {{.name = "G26", .special = 7, .fieldType = 5, .promptGroup = 26, .accessLevel = 1},
         "\tfield(G26,DBF_LONG) {\n\t\tpromptgroup(GUI_DISPLAY)\n\t\tspecial(7)\n\t}\n"},
        {{.name = "GNEG", .special = -3, .fieldType = 5, .promptGroup = -1, .accessLevel = 2},
         "\tfield(GNEG,DBF_LONG) {\n\t\tpromptgroup(GUI_DISPLAY)\n\t\tspecial(-3)\n\t}\n"},
        {{.name = "G1", .special = 1, .fieldType = 5, .promptGroup = 1, .accessLevel = 1},
         "\tfield(G1,DBF_LONG) {\n\t\tpromptgroup(GUI_COMMON)\n\t\tspecial(SPC_NOMOD)\n\t}\n"},
        {{.name = "G9", .special = 6, .fieldType = 5, .promptGroup = 9, .accessLevel = 1},
         "\tfield(G9,DBF_LONG) {\n\t\tpromptgroup(GUI_DISPLAY)\n\t\tspecial(SPC_AS)\n\t}\n"},
        {{.name = "G24", .special = 103, .fieldType = 5, .promptGroup = 24, .accessLevel = 1},
         "\tfield(G24,DBF_LONG) {\n\t\tpromptgroup(GUI_WAVE)\n\t\tspecial(SPC_CALC)\n\t}\n"},
        {{.name = "G6",
          .special = 102,
          .fieldType = 5,
          .promptGroup = 6,
          .interest = -1,
          .accessLevel = 1},
         "\tfield(G6,DBF_LONG) {\n\t\tpromptgroup(GUI_CLOCK)\n\t\tspecial(SPC_LINCONV)\n"
         "\t\tinterest(-1)\n\t}\n"},
        // A string always has its size and never an initial.
        {{.name = "STR",
          .size = 40,
          .fieldType = 0,
          .accessLevel = 1,
          .initial = kymsdr::initialLong(7)},
         "\tfield(STR,DBF_STRING) {\n\t\tsize(40)\n\t}\n"},
        {{.name = "LNKS", .fieldType = 14, .accessLevel = 1}, "\tfield(LNKS,DBF_INLINK) {\n\t}\n"},
        {{.name = "OUT", .fieldType = 15, .accessLevel = 1}, "\tfield(OUT,DBF_OUTLINK) {\n\t}\n"},
    });
}

// Access level 1 adds no asl line and the other attributes stay unset, so the block holds just the
// lines that come from the type.
kymsdr::fieldSpec typed(const char* name, int16_t type, kymsdr::initialBytes initial) {
    return {.name = name, .fieldType = type, .accessLevel = 1, .initial = initial};
}

// With lines empty the result is a block that has its braces and nothing between them.
std::string initialBlock(const char* name, const char* type, const char* lines) {
    return std::string("\tfield(") + name + "," + type + ") {\n" + lines + "\t}\n";
}

TEST(fieldBlock, printsInitialValuesAsTheFieldsOwnType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Read as a short, this initial is zero and must give no line. Code that read more than the
    // type's two bytes would see the stray 1 and print a default.
    kymsdr::initialBytes highBytesOnly{};
    highBytesOnly[2] = 1; // beyond the 16 bits of a short
    // A zero of any width prints no line, and neither does NaN nor the negative zero, which
    // compares equal to 0. Infinity does print. The edge values show the signedness: 65535 has to
    // stay positive for the unsigned types, and -5 in a char must appear as a number and not as a
    // character. Type 11 prints as a menu field that names menuConvert without any menu index.
    expectBlocks({
        {typed("C", 1, kymsdr::initialChar(-5)),
         initialBlock("C", "DBF_CHAR", "\t\tinitial(\"-5\")\n")},
        {typed("C0", 1, kymsdr::initialChar(0)), initialBlock("C0", "DBF_CHAR", "")},
        {typed("UC", 2, kymsdr::initialUchar(200)),
         initialBlock("UC", "DBF_UCHAR", "\t\tinitial(\"200\")\n")},
        {typed("S", 3, kymsdr::initialShort(-5)),
         initialBlock("S", "DBF_SHORT", "\t\tinitial(\"-5\")\n")},
        {typed("S0", 3, highBytesOnly), initialBlock("S0", "DBF_SHORT", "")},
        {typed("US", 4, kymsdr::initialUshort(65535)),
         initialBlock("US", "DBF_USHORT", "\t\tinitial(\"65535\")\n")},
        {typed("L", 5, kymsdr::initialLong(-100000)),
         initialBlock("L", "DBF_LONG", "\t\tinitial(\"-100000\")\n")},
        {typed("UL", 6, kymsdr::initialUlong(4294967295u)),
         initialBlock("UL", "DBF_ULONG", "\t\tinitial(\"4294967295\")\n")},
        {typed("F", 7, kymsdr::initialFloat(0.5f)),
         initialBlock("F", "DBF_FLOAT", "\t\tinitial(\"0.5\")\n")},
        {typed("FE", 7, kymsdr::initialFloat(1e10f)),
         initialBlock("FE", "DBF_FLOAT", "\t\tinitial(\"1e+10\")\n")},
        {typed("FN", 7, kymsdr::initialFloat(std::nanf(""))), initialBlock("FN", "DBF_FLOAT", "")},
        {typed("F0", 7, kymsdr::initialFloat(-0.0f)), initialBlock("F0", "DBF_FLOAT", "")},
        {typed("D", 8, kymsdr::initialDouble(1.0 / 3)),
         initialBlock("D", "DBF_DOUBLE", "\t\tinitial(\"0.3333333333333333\")\n")},
        {typed("DI", 8, kymsdr::initialDouble(-INFINITY)),
         initialBlock("DI", "DBF_DOUBLE", "\t\tinitial(\"-inf\")\n")},
        {typed("DN", 8, kymsdr::initialDouble(nan)), initialBlock("DN", "DBF_DOUBLE", "")},
        {typed("E", 9, kymsdr::initialUshort(65535)),
         initialBlock("E", "DBF_ENUM", "\t\tinitial(\"65535\")\n")},
        {typed("DEV", 13, kymsdr::initialUshort(3)),
         initialBlock("DEV", "DBF_DEVICE", "\t\tinitial(\"3\")\n")},
        {typed("CV", 11, kymsdr::initialUshort(65534)),
         initialBlock("CV", "DBF_MENU", "\t\tmenu(menuConvert)\n\t\tinitial(\"65534\")\n")},
    });
}

// Six significant digits where they give the value back, else the fewest more
// that do: a default never changes on its way to the new definition.
TEST(fieldBlock, realDefaultsReadBackAsTheSameValue) {
    // The float 0.1f widened to double is 0.10000000149, so a comparison as double would reject
    // 0.1 and ask for more digits. For 1234567 six digits give 1.23457e+06, which reads back as
    // 1234570, so a seventh is needed. 123456789 as a float is really 123456792; eight digits read
    // back to it, and %g changes to an exponent there because the exponent 8 is not below the
    // precision 8. The double needs nine digits and so stays plain.
    const struct {
        const char* name;
        int16_t type;
        kymsdr::initialBytes initial;
        const char* text;
    } cases[] = {
        // %g already exact: unchanged, a float compared as a float.
        {"F01", 7, kymsdr::initialFloat(0.1f), "0.1"},
        {"D01", 8, kymsdr::initialDouble(0.1), "0.1"},
        {"DMIN", 8, kymsdr::initialDouble(-4.9406564584124654e-324), "-4.94066e-324"},
        {"D6", 8, kymsdr::initialDouble(123456.0), "123456"},
        {"DE", 8, kymsdr::initialDouble(1.5e-300), "1.5e-300"},
        // %g rounds: the least precision above six that reads back.
        {"F7", 7, kymsdr::initialFloat(1234567.0f), "1234567"},
        {"D7", 8, kymsdr::initialDouble(1234567.0), "1234567"},
        {"D9", 8, kymsdr::initialDouble(123456789.0), "123456789"},
        {"F9", 7, kymsdr::initialFloat(123456789.0f), "1.2345679e+08"},
        {"FTHD", 7, kymsdr::initialFloat(1.0f / 3), "0.33333334"},
        {"FMAX", 7, kymsdr::initialFloat(3.4028235e38f), "3.4028235e+38"},
    };
    std::vector<blockCase> blocks;
    for (const auto& c : cases) {
        // The type name is chosen by a test for 7 alone, so a row of a type other than 7 or 8
        // would be labelled DBF_DOUBLE wrongly.
        blocks.push_back(
            {typed(c.name, c.type, c.initial),
             initialBlock(c.name, c.type == 7 ? "DBF_FLOAT" : "DBF_DOUBLE",
                          ("\t\tinitial(\"" + std::string(c.text) + "\")\n").c_str())});
    }
    expectBlocks(blocks);
}

// The type decides where menuIndex points: 10 takes it as an index into the global menus, 12 into
// the menus of the record type itself. Both are printed as DBF_MENU.
kymsdr::fieldSpec menuField(const char* name, int16_t type, int16_t menuIndex) {
    return {.name = name, .fieldType = type, .menuIndex = menuIndex, .accessLevel = 1};
}

// An index without a menu still gives a menu line, with a made-up name that ends in the index,
// sign included, and one message per such field in field order. Index 10 is valid and 11 is not,
// which tests the upper end of the global menus.
TEST(fieldBlock, namesEveryMenuLineEvenWithoutAMenu) {
    expectBlocks(
        {
            {menuField("SEVR", 10, 2), "\tfield(SEVR,DBF_MENU) {\n\t\tmenu(menuAlarmSevr)\n\t}\n"},
            {menuField("IVOA", 10, 10), "\tfield(IVOA,DBF_MENU) {\n\t\tmenu(menuIvoa)\n\t}\n"},
            {menuField("G11", 10, 11),
             "\tfield(G11,DBF_MENU) {\n\t\tmenu(undefinedGlobalMenu11)\n\t}\n"},
            {menuField("GNEG", 10, -1),
             "\tfield(GNEG,DBF_MENU) {\n\t\tmenu(undefinedGlobalMenu-1)\n\t}\n"},
            // The record type has no menus at all.
            {menuField("R0", 12, 0),
             "\tfield(R0,DBF_MENU) {\n\t\tmenu(undefinedRecordMenu0)\n\t}\n"},
        },
        "struct r {\n",
        "quernel: field G11 uses global menu 11, which does not exist\n"
        "quernel: field GNEG uses global menu -1, which does not exist\n"
        "quernel: field R0 uses menu 0, which xx does not have\n");
}

// Builds its field list by hand because expectBlocks puts the cases after the common fields, while
// CMEN has to stand among them.
TEST(fieldBlock, recordMenuIndexOutsideTheMenusAndInDbCommon) {
    std::vector<kymsdr::fieldSpec> fields = commonFields();
    // Position 1 is right after NAME, inside the common part, where the dbCommon output further
    // down expects it.
    fields.insert(fields.begin() + 1, menuField("CMEN", 12, 0));
    fields.push_back(menuField("R0", 12, 0));
    fields.push_back(menuField("R5", 12, 5));
    fields.push_back(menuField("RNEG", 12, -1));
    scratchDirectory dir;
    // The record type has a single menu, so index 0 is valid while 5 and -1 lie beyond either end.
    ASSERT_TRUE(oneRecordType("xx", laidOut(fields), kymsdr::menuList{kymsdr::textList{"A"}})
                    .writeTo((dir / "xx.kymsdr").string()));
    // An empty header is enough, as none of these fields has type 17.
    writeFile(dir / "xx.h", "");

    runResult result = runQuernel(dir.path(), {"xx", "xx.h", "xx.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "quernel: field R5 uses menu 5, which xx does not have\n"
                          "quernel: field RNEG uses menu -1, which xx does not have\n");
    // The menu is called xxCMEN after the first field that uses index 0, even though that field is
    // a common one and has no block here. R0 shares the index and must refer to the same name.
    EXPECT_EQ(readFile(dir / "xxRecord.dbd"),
              "menu(xxCMEN) {\n\tchoice(xxCMEN_A,\"A\")\n}\n" +
                  recordTypeText("xx",
                                 "\tfield(R0,DBF_MENU) {\n\t\tmenu(xxCMEN)\n\t}\n"
                                 "\tfield(R5,DBF_MENU) {\n\t\tmenu(undefinedRecordMenu5)\n\t}\n"
                                 "\tfield(RNEG,DBF_MENU) {\n"
                                 "\t\tmenu(undefinedRecordMenu-1)\n\t}\n"));

    // dbCommon writes no menus, so its record menu fields have none to name.
    result = runQuernel(dir.path(), {"dbCommon", "xx.h", "xx.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "quernel: field CMEN uses menu 0, which dbCommon does not have\n");
    EXPECT_EQ(
        readFile(dir / "dbCommon.dbd"),
        "\tfield(NAME,DBF_STRING) {\n\t\tprompt(\"Record Name\")\n\t\tspecial(SPC_NOMOD)\n"
        "\t\tsize(29)\n\t}\n"
        "\tfield(CMEN,DBF_MENU) {\n\t\tmenu(undefinedRecordMenu0)\n\t}\n"
        "\tfield(DESC,DBF_STRING) {\n\t\tprompt(\"Descriptor\")\n\t\tpromptgroup(GUI_COMMON)\n"
        "\t\tsize(29)\n\t}\n"
        "\tfield(FLNK,DBF_FWDLINK) {\n\t\tprompt(\"Forward Process Link\")\n"
        "\t\tpromptgroup(GUI_LINKS)\n\t}\n");
}

// Type 17 has no form of its own in the definition, so the block takes its text from the member's
// declaration in the header.
kymsdr::fieldSpec noAccess(const char* name) {
    return {.name = name, .fieldType = 17, .accessLevel = 1};
}

std::string extraBlock(const char* name, const std::string& text) {
    return std::string("\tfield(") + name + ",DBF_NOACCESS) {\n\t\textra(\"" + text + "\")\n\t}\n";
}

TEST(fieldBlock, describesNoAccessFieldsFromTheHeader) {
    // The 79 spaces push the declaration far into an overlong line. The expected text for LPTR
    // starts at void, without the spaces or the tab before it.
    const std::string longLine =
        std::string(79, ' ') + "\tvoid *\t\tlptr;\t/* in the second piece */\n";
    // The first line mentions pact ahead of the struct, so a search that began at the top of the
    // file would pick up the comment. Field names are upper case and members lower case, so the
    // match cannot be an exact one.
    const std::string header = "/* pact is declared below */\n"
                               "typedef struct xxRecord {\n"
                               "\tunsigned char\tpact;\t/* Record active */\n" +
                               longLine +
                               "\tchar\t\tpad0[3];\t/* Created Pad */\n"
                               "\tstruct dbAddr\t*addr\t/* no semicolon */\n"
                               "\tlong\t\tlast;\n"
                               "} xxRecord;\n";
    // The text kept is the declaration up to its semicolon, with inner tabs as they are; addr has
    // none, so the rest of its line stays, comment included. PAD0 is in the header yet leaves
    // neither a block nor a message, while MISS leaves a message and no block. LAST shows that the
    // output goes on normally after the skipped fields.
    expectBlocks(
        {
            {noAccess("PACT"), extraBlock("PACT", "unsigned char\tpact")},
            {noAccess("LPTR"), extraBlock("LPTR", "void *\t\tlptr")},
            {noAccess("PAD0"), ""},
            {noAccess("MISS"), ""},
            {noAccess("ADDR"), extraBlock("ADDR", "struct dbAddr\t*addr\t/* no semicolon */")},
            {typed("LAST", 5, kymsdr::initialLong(1)),
             initialBlock("LAST", "DBF_LONG", "\t\tinitial(\"1\")\n")},
        },
        header, "field MISS not found in xx.h\n");
}

TEST(fieldBlock, aRecordTypeWithoutNoAccessFieldsNeverReadsTheHeader) {
    // This header has no struct to find, yet the run must finish with status 0 and no message.
    expectBlocks({{typed("L", 5, kymsdr::initialLong(1)),
                   initialBlock("L", "DBF_LONG", "\t\tinitial(\"1\")\n")}},
                 "no struct line in here\n");
}

} // namespace
