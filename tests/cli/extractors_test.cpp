// darrow, tobrin and mevask run as a user runs them, in fresh directories.
#include "kymsdrBuilder.h"
#include "siteFixtures.h"
#include "toolRun.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using kymsdr::fileBuilder;

namespace {

// The local gives both iterators one and the same container. Building from a range also keeps zero
// bytes, which a C string would cut at.
std::string bytesOf(const fileBuilder& file) {
    const auto bytes = file.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The framework builds a new fixture object for each test, so files left by one test are never
// seen by another. The tools run with the scratch directory as their working directory, which is
// why the tests give bare names such as default.kymsdr and look for the outputs in dir.
struct extractorTest : ::testing::Test {
    scratchDirectory dir;
    // The default name is the one the tools open when they aren't given exactly one argument.
    void writeSite(const fileBuilder& file, const std::string& name = "default.kymsdr") {
        writeFile(dir / name, bytesOf(file));
    }
    toolResult run(const char* program, const std::vector<std::string>& arguments = {}) {
        return runTool(program, arguments, dir.path());
    }
};

// drvVme stands twice in the expected text: a repeated driver name is written again, not merged,
// and nothing is reported about it.
TEST_F(extractorTest, DarrowWritesDriversInTableOrder) {
    writeSite(smallSite());
    const toolResult result = run(DARROW_PATH);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "driver.dbd"), "driver(drvVme)\ndriver(drvAb)\ndriver(drvVme)\n");
}

// With one argument the tool reads that file. With two it goes back to default.kymsdr, although a
// file named "a" exists. The first run leaves drvOther in driver.dbd, so the last check also
// proves that a second run replaces the earlier output.
TEST_F(extractorTest, ArgumentChoosesTheInputOnlyWhenAlone) {
    fileBuilder other;
    other.drivers({"drvOther"});
    writeSite(smallSite());
    writeSite(other, "a");
    EXPECT_EQ(run(DARROW_PATH, {"a"}).exitStatus, 0);
    EXPECT_EQ(readFile(dir / "driver.dbd"), "driver(drvOther)\n");
    EXPECT_EQ(run(DARROW_PATH, {"a", "b"}).exitStatus, 0);
    EXPECT_EQ(readFile(dir / "driver.dbd"), "driver(drvVme)\ndriver(drvAb)\ndriver(drvVme)\n");
}

// Entries are counted from 0, so "driver 1" in the message is the second one, the entry without a
// name. Leaving it out is only a warning: the status stays 0 and drvA and drvB are still written.
// Carriage return, newline and 0x1a inside a name pass through unchanged.
TEST_F(extractorTest, DriverTableEdgeCases) {
    struct {
        const char* name;
        kymsdr::textList drivers;
        std::string output;
        std::string errors;
    } cases[] = {
        {"empty table", {}, "", ""},
        {"empty entry",
         {"drvA", std::nullopt, "drvB"},
         "driver(drvA)\ndriver(drvB)\n",
         "darrow: driver 1 of default.kymsdr has no name: left out\n"},
        {"line ends and end-of-file bytes in names",
         {"a\r\nb", "c\x1a"},
         "driver(a\r\nb)\ndriver(c\x1a)\n",
         ""},
    };
    // The cases share one directory. Each pass overwrites default.kymsdr, and the tool must
    // replace the driver.dbd of the pass before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fileBuilder file;
        file.drivers(c.drivers);
        file.summary("s");
        writeSite(file);
        const toolResult result = run(DARROW_PATH);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, c.errors);
        EXPECT_EQ(readFile(dir / "driver.dbd"), c.output);
    }
}

// A file without the table a tool converts is refused: nothing is written, an
// earlier output stays, and the status tells a script.
TEST_F(extractorTest, AFileWithoutTheToolsTablesIsRefused) {
    // Both later builders are copies taken from this one, each with one table added. So noSupport
    // lacks only the device support and noChoices only the device choices, and the expected error
    // of each names a single table.
    fileBuilder namesOnly;
    namesOnly.typeNames({std::nullopt, "ai"});
    namesOnly.summary("s");
    fileBuilder noSupport = namesOnly;
    noSupport.deviceChoices({std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "S"}}});
    fileBuilder noChoices = namesOnly;
    noChoices.deviceSupport({std::nullopt, kymsdr::textList{"devS"}});
    const std::string hello = "hello\n"; // shorter than a section header: read as empty
    // tobrin checks for all three of its tables before giving up. The input without sections
    // therefore gives three lines, in the order names, choices, support, and not just the first.
    const std::string tobrinSays = "tobrin: default.kymsdr has no ";
    const std::string notWritten = ": device.dbd not written\n";
    const struct {
        const char* name;
        const char* program;
        std::string file;
        const char* output;
        std::string errors;
    } cases[] = {
        {"darrow, no sections", DARROW_PATH, hello, "driver.dbd",
         "darrow: default.kymsdr has no driver table: driver.dbd not written\n"},
        {"darrow, no driver table", DARROW_PATH, bytesOf(namesOnly), "driver.dbd",
         "darrow: default.kymsdr has no driver table: driver.dbd not written\n"},
        {"tobrin, no sections", TOBRIN_PATH, hello, "device.dbd",
         tobrinSays + "record type names" + notWritten + tobrinSays + "device choices" +
             notWritten + tobrinSays + "device support" + notWritten},
        {"tobrin, no device support", TOBRIN_PATH, bytesOf(noSupport), "device.dbd",
         tobrinSays + "device support" + notWritten},
        {"tobrin, no device choices", TOBRIN_PATH, bytesOf(noChoices), "device.dbd",
         tobrinSays + "device choices" + notWritten},
        {"mevask, no sections", MEVASK_PATH, hello, "menuYesNo.dbd",
         "mevask: default.kymsdr has no global menu section: no menu file written\n"},
        {"mevask, no global menus", MEVASK_PATH, bytesOf(namesOnly), "menuYesNo.dbd",
         "mevask: default.kymsdr has no global menu section: no menu file written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "default.kymsdr", c.file);
        writeFile(dir / c.output, "old\n");
        const toolResult result = run(c.program);
        // 255 is a status of -1 as the parent process sees it, since only the low eight bits are
        // passed on: -1 & 0xFF = 255.
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.errors);
        EXPECT_EQ(readFile(dir / c.output), "old\n");
        // The two entries are the input and the old output, so the run has left no partial or
        // additional file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
        // The next case may use another output name. If driver.dbd stayed, the first tobrin case
        // would count three entries instead of two.
        fs::remove(dir / c.output);
    }
}

// Tables that are there but empty convert to empty outputs; global menus are
// eleven, so a section with fewer leaves gaps that the status reports.
TEST_F(extractorTest, EmptyTablesAreConvertedAndMissingMenusFail) {
    // Each table is present with zero entries, which differs from a missing table: darrow and
    // tobrin succeed with an empty file. mevask gets past its check for the section and then
    // misses every menu one by one.
    fileBuilder file;
    file.typeNames({});
    file.deviceChoices({});
    file.deviceSupport({});
    file.drivers({});
    file.globalMenus({});
    file.summary("s");
    writeSite(file);
    for (const auto& [program, output] :
         {std::pair{DARROW_PATH, "driver.dbd"}, std::pair{TOBRIN_PATH, "device.dbd"}}) {
        const toolResult result = run(program);
        EXPECT_EQ(result.exitStatus, 0) << program;
        EXPECT_EQ(result.err, "") << program;
        EXPECT_EQ(readFile(dir / output), "") << program;
    }
    const toolResult result = run(MEVASK_PATH);
    EXPECT_EQ(result.exitStatus, 255);
    std::string expected;
    // These names must stay in the order in which mevask goes through the menus, because the
    // messages are compared as one string.
    for (const char* name :
         {"menuYesNo", "menuScan", "menuAlarmSevr", "menuAlarmStat", "menuArrType", "menuOmsl",
          "menuLinr", "menuFtype", "menuCompress", "menuPriority", "menuIvoa"}) {
        expected += "mevask: global menu " + std::string(name) +
                    " is not in default.kymsdr: " + name + ".dbd not written\n";
    }
    EXPECT_EQ(result.err, expected);
    EXPECT_FALSE(fs::exists(dir / "menuYesNo.dbd"));
}

// This message is expected on standard output, with standard error empty, unlike the reports about
// missing tables. A script that captures only one of the streams depends on that split.
TEST_F(extractorTest, MissingInputIsReportedOnStandardOutput) {
    for (const char* program : {DARROW_PATH, TOBRIN_PATH, MEVASK_PATH}) {
        const toolResult result = run(program, {"missing.kymsdr"});
        EXPECT_EQ(result.exitStatus, 255) << program;
        EXPECT_EQ(result.out, "Error opening file missing.kymsdr\n") << program;
        EXPECT_EQ(result.err, "") << program;
    }
}

// The damaged magic number makes the library's read fail, and two lines follow: first the
// library's own report, then the tool's, which carries the tool's source name. The old outputs
// must survive, so a tool may not open its output for writing before the read has succeeded.
TEST_F(extractorTest, ReadFailureWritesNothingAndKeepsOldOutput) {
    fileBuilder broken;
    broken.drivers({"drvVme"});
    broken.last().magic = kymsdr::swappedMagic;
    writeSite(broken);
    writeFile(dir / "driver.dbd", "old\n");
    writeFile(dir / "device.dbd", "old\n");
    const struct {
        const char* program;
        const char* source;
    } tools[] = {
        {DARROW_PATH, "../darrow"}, {TOBRIN_PATH, "../tobrin"}, {MEVASK_PATH, "../mevask"}};
    for (const auto& tool : tools) {
        const toolResult result = run(tool.program);
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_EQ(result.out, "");
        // Line numbers are replaced by N before the comparison, so edits that move code in the
        // tools or the library don't break this test.
        EXPECT_EQ(withoutLineNumbers(result.err),
                  "../dbStaticLib line N: S_sdr_badMagic (32899079): dbRead: READHEADER - wrong "
                  "DBMAGIC\n" +
                      std::string(tool.source) + " line N: S_sdr_badMagic (32899079): dbRead\n");
    }
    EXPECT_EQ(readFile(dir / "driver.dbd"), "old\n");
    EXPECT_EQ(readFile(dir / "device.dbd"), "old\n");
    EXPECT_FALSE(fs::exists(dir / "menuYesNo.dbd"));
}

// /dev/full can be opened for writing but refuses the data with "no space left". That is why the
// expected message speaks of writing the file and not of opening it.
TEST_F(extractorTest, FullDiskIsAFailure) {
    writeSite(smallSite());
    const struct {
        const char* program;
        const char* output;
    } tools[] = {
        {DARROW_PATH, "driver.dbd"}, {TOBRIN_PATH, "device.dbd"}, {MEVASK_PATH, "menuYesNo.dbd"}};
    for (const auto& tool : tools) {
        // The link puts the device where the tool creates its output. Removing it afterwards
        // deletes the link, not the device.
        fs::create_symlink("/dev/full", dir / tool.output);
        const toolResult result = run(tool.program);
        EXPECT_EQ(result.exitStatus, 255) << tool.program;
        EXPECT_EQ(result.out, "Error writing file " + std::string(tool.output) + "\n");
        fs::remove(dir / tool.output);
    }
    // mevask stops at the failing menu: none of the later files is written.
    EXPECT_FALSE(fs::exists(dir / "menuScan.dbd"));
}

TEST_F(extractorTest, UnopenableOutputIsReported) {
    writeSite(smallSite());
    // A directory under the output's name makes the open fail even for a privileged user, whom a
    // read-only file would not stop.
    fs::create_directory(dir / "device.dbd");
    const toolResult result = run(TOBRIN_PATH);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.out, "Error opening file device.dbd\n");
}

// Support and choices are paired by record type slot and then by position in the slot. The number
// of a choice's link type is written as a name, such as VME_IO, where one is known.
TEST_F(extractorTest, TobrinPairsSupportWithChoices) {
    writeSite(smallSite());
    const toolResult result = run(TOBRIN_PATH);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "device.dbd"), "device(ai,CONSTANT,devAiSoft,\"Soft Channel\")\n"
                                            "device(ai,VME_IO,devAiVme,\"VME card\")\n"
                                            "device(ai,INST_IO,devAiInst,\"Test Instrument\")\n"
                                            "device(bo,AB_IO,devBoAb,\"AB Binary Output\")\n");
}

TEST_F(extractorTest, TobrinOddPairings) {
    fileBuilder file;
    // The slot number ties the three tables together: slot 1 is ai in the names, the choices and
    // the support. Slot 0 gives a line like the others when it has a name, a choice and support.
    file.typeNames({"slotZero", "ai", "bo", "mbbo"});
    file.deviceChoices(
        {kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "Zero"}},
         kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "Soft"}, std::nullopt,
                               kymsdr::devChoiceSpec{8, "Odd"}, kymsdr::devChoiceSpec{99, "Odder"}},
         std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{5, "Gpib"}}});
    // For ai, position 0 has a choice but no support and position 1 support but no choice, so only
    // positions 2 and 3 give lines. For bo there is no choice list at all, and its support is
    // dropped without a message.
    file.deviceSupport({kymsdr::textList{"devZero"},
                        kymsdr::textList{std::nullopt, "devAiGap", "devAiOdd", "devAiOdder"},
                        kymsdr::textList{"devBoNoChoices"},
                        kymsdr::textList{"devMbboGpib", "devMbboExtra"}});
    file.summary("s");
    writeSite(file);
    const toolResult result = run(TOBRIN_PATH);
    EXPECT_EQ(result.exitStatus, 0);
    // Slot 0 is no record type; empty entries on either side are skipped; a
    // link type without a name keeps its number; support without a choice is reported.
    EXPECT_EQ(readFile(dir / "device.dbd"), "device(slotZero,CONSTANT,devZero,\"Zero\")\n"
                                            "device(ai,8,devAiOdd,\"Odd\")\n"
                                            "device(ai,99,devAiOdder,\"Odder\")\n"
                                            "device(mbbo,GPIB_IO,devMbboGpib,\"Gpib\")\n");
    // devMbboExtra is at position 1 while slot 3 has one choice, so it lies past the end of the
    // list. That is reported, whereas a gap inside a list, as at devAiGap, is silent. Neither
    // changes the status.
    EXPECT_EQ(result.err, "tobrin: device support devMbboExtra skipped: record type slot 3 has "
                          "only 1 device choices\n");
}

// The texts are written as they are, quotes and backslashes included, and each gets its own
// warning naming the support and the record type. The status stays 0 because the file was written
// in full.
TEST_F(extractorTest, TobrinWarnsOfDeviceTextsItCannotQuote) {
    fileBuilder file;
    file.typeNames({std::nullopt, "ai"});
    file.deviceChoices({std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "say \"x\""},
                                                            kymsdr::devChoiceSpec{2, "C:\\card"}}});
    file.deviceSupport({std::nullopt, kymsdr::textList{"devAiQuote", "devAiSlash"}});
    file.summary("s");
    writeSite(file);
    const toolResult result = run(TOBRIN_PATH);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(dir / "device.dbd"), "device(ai,CONSTANT,devAiQuote,\"say \"x\"\")\n"
                                            "device(ai,VME_IO,devAiSlash,\"C:\\card\")\n");
    EXPECT_EQ(result.err, "tobrin: device choice of devAiQuote of record type ai holds a double "
                          "quote: written unescaped, it will not read back the same\n"
                          "tobrin: device choice of devAiSlash of record type ai holds a "
                          "backslash: written unescaped, it will not read back the same\n");
}

// A choice's identifier is the menu name followed by the text, with characters that don't fit an
// identifier turned into underscores: "On/Off 2" becomes On_Off_2. The quoted text keeps its
// original form.
TEST_F(extractorTest, MevaskWritesElevenMenuFiles) {
    writeSite(smallSite());
    const toolResult result = run(MEVASK_PATH);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "menuYesNo.dbd"), "menu(menuYesNo) {\n"
                                               "\tchoice(menuYesNoOn_Off_2,\"On/Off 2\")\n"
                                               "\tchoice(menuYesNoOff,\"Off\")\n"
                                               "}\n");
    // This menu is present without choices, so it gets a file with an empty body. A menu that is
    // absent gets no file.
    EXPECT_EQ(readFile(dir / "menuAlarmStat.dbd"), "menu(menuAlarmStat) {\n}\n");
    for (const char* name : {"menuScan", "menuAlarmSevr", "menuArrType", "menuOmsl", "menuLinr",
                             "menuFtype", "menuCompress", "menuPriority", "menuIvoa"}) {
        EXPECT_EQ(readFile(dir / (std::string(name) + ".dbd")),
                  "menu(" + std::string(name) + ") {\n\tchoice(" + name + "NO,\"NO\")\n\tchoice(" +
                      name + "YES,\"YES\")\n}\n");
    }
}

// Every choice is written as the file holds it; what the statement cannot
// hold faithfully is said, and a menu the file lacks fails the run once the
// others are written.
TEST_F(extractorTest, MevaskKeepsLongAndOddChoices) {
    // Long enough to show that neither the identifier nor the quoted text is cut.
    const std::string longText(120, 'x');
    fileBuilder file;
    // The position in the list decides the menu: 0 is menuYesNo, 1 is the absent menuScan, 2 is
    // menuAlarmSevr. The eight menus past the end of the list are treated just like the explicit
    // gap.
    file.globalMenus({kymsdr::textList{longText, std::nullopt, "a-b", "a+b", "\xe9t\xe9"},
                      std::nullopt, kymsdr::textList{".5 second", ",5 second", "q\"\\\x01"}});
    file.summary("s");
    writeSite(file);
    const toolResult result = run(MEVASK_PATH);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.out, "");
    // The choice without text is still written, with the bare menu name as identifier and an empty
    // string, so the choices after it keep their positions. "a-b" and "a+b" both become a_b; the
    // clash is reported, but neither is renamed or dropped.
    EXPECT_EQ(readFile(dir / "menuYesNo.dbd"), "menu(menuYesNo) {\n"
                                               "\tchoice(menuYesNo" +
                                                   longText + ",\"" + longText +
                                                   "\")\n"
                                                   "\tchoice(menuYesNo,\"\")\n"
                                                   "\tchoice(menuYesNoa_b,\"a-b\")\n"
                                                   "\tchoice(menuYesNoa_b,\"a+b\")\n"
                                                   "\tchoice(menuYesNo_t_,\"\xe9t\xe9\")\n"
                                                   "}\n");
    // In the last choice the quote, the backslash and the byte 0x01 each become one underscore,
    // hence q___, while the quoted text holds them raw.
    EXPECT_EQ(readFile(dir / "menuAlarmSevr.dbd"),
              "menu(menuAlarmSevr) {\n"
              "\tchoice(menuAlarmSevr_5_second,\".5 second\")\n"
              "\tchoice(menuAlarmSevr_5_second,\",5 second\")\n"
              "\tchoice(menuAlarmSevrq___,\"q\"\\\x01\")\n"
              "}\n");
    // Menus the file lacks get no file, and the user is told.
    EXPECT_FALSE(fs::exists(dir / "menuScan.dbd"));
    EXPECT_FALSE(fs::exists(dir / "menuAlarmStat.dbd"));
    const auto missing = [](const std::string& name) {
        return "mevask: global menu " + name + " is not in default.kymsdr: " + name +
               ".dbd not written\n";
    };
    // Messages come in menu order, so the line for the missing menuScan stands between those of
    // menuYesNo and menuAlarmSevr. The 0xe9 bytes in choice 4 of menuYesNo draw no warning, though
    // they too become underscores in the identifier.
    std::string expected = "mevask: choice 1 of global menu menuYesNo is empty\n"
                           "mevask: choices 2 and 3 of global menu menuYesNo both get the "
                           "identifier menuYesNoa_b\n" +
                           missing("menuScan") +
                           "mevask: choices 0 and 1 of global menu menuAlarmSevr both get the "
                           "identifier menuAlarmSevr_5_second\n"
                           "mevask: choice 2 of global menu menuAlarmSevr holds a double quote, a "
                           "backslash and a control character (0x01): written unescaped, it will "
                           "not read back the same\n";
    for (const char* name : {"menuAlarmStat", "menuArrType", "menuOmsl", "menuLinr", "menuFtype",
                             "menuCompress", "menuPriority", "menuIvoa"}) {
        expected += missing(name);
    }
    EXPECT_EQ(result.err, expected);
}

// menuAlarmSevr is third in order. The file before it stays complete and menuAlarmStat, the next
// one, is never created. A menu missing from the input, by contrast, doesn't stop the run.
TEST_F(extractorTest, MevaskStopsAtAMenuFileItCannotCreate) {
    writeSite(smallSite());
    fs::create_directory(dir / "menuAlarmSevr.dbd");
    const toolResult result = run(MEVASK_PATH);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.out, "Error opening file menuAlarmSevr.dbd\n");
    EXPECT_EQ(readFile(dir / "menuScan.dbd"),
              "menu(menuScan) {\n\tchoice(menuScanNO,\"NO\")\n\tchoice(menuScanYES,\"YES\")\n}\n");
    EXPECT_FALSE(fs::exists(dir / "menuAlarmStat.dbd"));
}

} // namespace
