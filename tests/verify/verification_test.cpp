/*
 * Holds the comparisons to both sides of their job: what the writers made must verify without a
 * difference, and a fault must give a difference that names it. Faults enter at two points.
 * plantedFaults and writerFaults edit a copy of a finished output; knownLosses change the tables
 * before conversion, for content that the writers themselves cannot carry over. Each table drives
 * one parameterised test, which searches the differences for the expected words. Some converted
 * sites are shared through static constants, so a test has to work on copies of their outputs.
 */
#include "builtSite.h"
#include "convertedSite.h"

#include <gtest/gtest.h>

#include <functional>

namespace verify {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The sample site converted once for the whole suite.
const convertedSite& sample() {
    // Conversion happens at the first call, so a failed expectation inside convertSite is reported
    // by whichever test asks first.
    static const convertedSite site = convertSite(sampleSite());
    return site;
}

// Changes only the first place that matches. A text that is not found fails the test, since the
// unchanged copy would otherwise pass for one with a fault in it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// text without the lines from the first one holding first up to and
// including the next one holding last.
std::string withoutLines(std::string text, const std::string& first, const std::string& last) {
    // The search for the line break runs backwards from first; with none before it, npos + 1 wraps
    // to 0, the start of the text. The search for last begins at that line, so both texts may
    // stand in one line and then only that line goes. If either text is not found, or the last
    // line has no break, to becomes 0 and the check below fails.
    const std::size_t from = text.rfind('\n', text.find(first)) + 1;
    const std::size_t to = text.find('\n', text.find(last, from)) + 1;
    EXPECT_LT(from, to);
    return text.erase(from, to - from);
}

// Whether some difference of the verification has both texts in its text.
bool names(const verification& result, const std::string& part, const std::string& other = "") {
    // Both texts must stand in one difference; spread over two separate ones they do not count.
    for (const difference& found : result.differences) {
        const std::string text = differenceText(found);
        if (text.find(part) != std::string::npos && text.find(other) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string shownDifferences(const verification& result) {
    std::string text;
    for (const difference& found : result.differences) {
        text += differenceText(found) + "\n";
    }
    return text;
}

TEST(sampleSite, everyOutputVerifies) {
    const convertedSite& site = sample();
    // 11 menus, driver, device, dbCommon, five record types, one database.
    EXPECT_EQ(site.outputs.size(), 20U);
    EXPECT_EQ(joined(siteDifferences(site)), "");
}

TEST(sampleSite, theCommittedDatabaseFileVerifies) {
    const convertedSite& site = sample();
    // Compares the bytes themselves, which is stricter than a verification: that also accepts a
    // different text with the same meaning.
    EXPECT_EQ(site.outputs.at("site.db"), readFile(std::string(VERIFY_EXAMPLES) + "/site.db"));
}

// Any byte of any output changed to another is a difference: every byte of a
// written file carries something of its source, or the syntax that frames it.
TEST(sampleSite, everyChangedByteIsFound) {
    const convertedSite& site = sample();
    for (const auto& [fileName, text] : site.outputs) {
        // Every byte of the small files; a spread of those of the large ones.
        const std::size_t step = text.size() > 4000 ? 7 : 1;
        for (std::size_t at = 0; at < text.size(); at += step) {
            std::string changed = text;
            // A byte that is already X becomes Y, so the copy differs from the output in exactly
            // one place.
            changed[at] = changed[at] == 'X' ? 'Y' : 'X';
            EXPECT_FALSE(verifyOutput(site, fileName, changed).verified())
                << fileName << " byte " << at;
        }
    }
}

TEST(sampleSite, everyOutputCutShortIsFound) {
    const convertedSite& site = sample();
    for (const auto& [fileName, text] : site.outputs) {
        // The last length leaves off three bytes, which takes more than the closing line break
        // with it. It needs outputs of at least three bytes, as the subtraction is unsigned.
        for (const std::size_t keep : {std::size_t{0}, text.size() / 2, text.size() - 3}) {
            EXPECT_FALSE(verifyOutput(site, fileName, text.substr(0, keep)).verified())
                << fileName << " cut to " << keep;
        }
    }
}

// A fault planted in a copy of one output, and the difference that names it.
struct plantedFault {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    const char* file;
    std::function<std::string(const std::string&)> plant;
    // Compared with the first difference only; 0 leaves it unchecked.
    uint32_t line;       // the line the difference names
    const char* item;    // text of the difference
    const char* written; // and more of it
};

// Where withoutLines finds both texts in the same line, one line goes, as for drvVxi or EGU; with
// a closing brace as the second text the whole block goes. A cut inside a block leaves a file that
// cannot be read back, so the difference speaks of the reading and not of a single item.
const plantedFault plantedFaults[] = {
    {"choiceTextChanged", "menuScan.dbd",
     [](const std::string& text) { return replaced(text, "\"1 second\"", "\"2 second\""); }, 0,
     "text: source \"1 second\"", "file \"2 second\""},
    {"cutAtALine", "driver.dbd",
     [](const std::string& text) { return withoutLines(text, "drvVxi", "drvVxi"); }, 0,
     "driver drvVxi", "no such driver line"},
    {"cutInsideABlock", "aiRecord.dbd",
     [](const std::string& text) { return text.substr(0, text.find("initial(\"10\")")); }, 0,
     "reading the file back", ""},
    {"recordMissing", "site.db",
     [](const std::string& text) { return withoutLines(text, "record(ai,\"tank1:temp\")", "\t}"); },
     0, "record \"tank1:temp\"", "no such record"},
    {"fieldMissing", "site.db",
     [](const std::string& text) { return withoutLines(text, "field(EGU,\"cm\")", "cm"); }, 0,
     "field EGU", "no such field"},
    {"defaultChanged", "aiRecord.dbd",
     [](const std::string& text) { return replaced(text, "initial(\"10\")", "initial(\"11\")"); },
     0, "initial: source 10", "file \"11\""},
    {"choiceAddedByHand", "menuYesNo.dbd",
     [](const std::string& text) {
         return replaced(text, "}", "\tchoice(menuYesNoMAYBE,\"MAYBE\")\n}");
     },
     4, "choice: source no such choice", "\"MAYBE\""},
    {"fieldBlockDropped", "dbCommon.dbd",
     [](const std::string& text) { return withoutLines(text, "field(DESC,", "\t}"); }, 0,
     "field DESC of dbCommon", "no such field"},
    {"promptGroupChanged", "aiRecord.dbd",
     [](const std::string& text) { return replaced(text, "GUI_INPUTS", "GUI_OUTPUT"); }, 11,
     "field VAL of ai: promptgroup", "GUI_OUTPUT (15)"},
    {"deviceSwapped", "device.dbd",
     [](const std::string& text) {
         // The identifier stays, so the device is still matched by it and only its choice text
         // differs. Having it in the search text also ties the edit to this one line.
         return replaced(text, "devAiVmeAdc,\"VME ADC 12 bit\"", "devAiVmeAdc,\"CAMAC ADC\"");
     },
     3, "device devAiVmeAdc of ai: choice", "\"CAMAC ADC\""},
    {"secondStatement", "menuIvoa.dbd",
     [](const std::string& text) { return text + "driver(drvExtra)\n"; }, 0, "driver statement",
     ""},
};

class plantedFaultTest : public testing::TestWithParam<plantedFault> {};

TEST_P(plantedFaultTest, isFoundAndNamed) {
    const plantedFault& fault = GetParam();
    const convertedSite& site = sample();
    const std::string changed = fault.plant(site.outputs.at(fault.file));
    const verification result = verifyOutput(site, fault.file, changed);
    EXPECT_TRUE(names(result, fault.item, fault.written)) << shownDifferences(result);
    if (fault.line != 0) {
        ASSERT_FALSE(result.differences.empty());
        EXPECT_EQ(result.differences.front().line, fault.line) << shownDifferences(result);
    }
}

INSTANTIATE_TEST_SUITE_P(sampleSite, plantedFaultTest, testing::ValuesIn(plantedFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A database file left from a report that no longer converts.
TEST(sampleSite, aDatabaseOfAReportThatNoLongerConvertsIsFound) {
    const convertedSite& site = sample();
    // A type tag after the last record cannot be accepted, so the report fails although the
    // database text is unchanged. verifyDatabaseFile is called directly because verifyOutput would
    // take the report from the shared site.
    const std::string report = site.sources.reports.at("site") + "Type: stray\n";
    const verification result = verifyDatabaseFile(report, site.outputs.at("site.db"), "site.db");
    EXPECT_TRUE(names(result, "site.db: conversion: source a report that stops converting"))
        << shownDifferences(result);
}

// ---- A site built from tables --------------------------------------------------------

TEST(builtSite, everyOutputVerifies) {
    const convertedSite site = convertSite(faithfulSite().sources());
    // 11 menus, driver, device, dbCommon, ai and the database.
    EXPECT_EQ(site.outputs.size(), 16U) << site.messages;
    EXPECT_EQ(joined(siteDifferences(site)), "") << site.messages;
}

// Defaults for which no line is written compare equal to the absent line;
// the others read back with their very bits.
TEST(builtSite, defaultsReadBackExactly) {
    const convertedSite site = convertSite(faithfulSite().sources());
    const std::string& ai = site.outputs.at("aiRecord.dbd");
    // All seven digits must be there: with six significant ones 1234567 would turn into
    // 1.23457e+06, which is 1234570.
    EXPECT_NE(ai.find("initial(\"1234567\")"), std::string::npos) << ai;
    EXPECT_NE(ai.find("initial(\"0.1\")"), std::string::npos) << ai;
    // One ulp away reads back as another value.
    const verification nearby = verifyOutput(
        site, "aiRecord.dbd", replaced(ai, "initial(\"0.1\")", "initial(\"0.10000000000000002\")"));
    EXPECT_TRUE(names(nearby, "field VAL of ai: initial", "0.10000000000000002"))
        << shownDifferences(nearby);
    // A line where the rule writes none is no difference when it says the same.
    const verification zero =
        verifyOutput(site, "aiRecord.dbd",
                     replaced(ai, "prompt(\"Hihi Alarm Limit\")",
                              "prompt(\"Hihi Alarm Limit\")\n\t\tinitial(\"-0\")"));
    // For this field the absent line stands for zero; the added -0 equals it, the sign being no
    // difference.
    EXPECT_TRUE(zero.verified()) << shownDifferences(zero);
}

// What the conversions cannot carry, planted in the tables of a site: the
// difference must be found in that output, and in no other.
struct knownLoss {
    const char* name;
    // Changes the tables in place, before the sources are made from them.
    std::function<void(builtSite&)> plant;
    const char* file;
    const char* item;
    const char* detail;
};

// An entry's position in globalMenus decides its file: 2 is menuAlarmSevr, 3 menuAlarmStat, 4
// menuArrType and 5 menuOmsl. A quote ends the string early and makes the file unreadable, while a
// backslash only disappears on reading: a\b comes back as ab. Several numbers outside their range
// are written as a legal value, so prompt groups 26 and -1 both come out as GUI_DISPLAY (9) and
// base 3 as HEX (1).
const knownLoss knownLosses[] = {
    {"quoteInChoice", [](builtSite& s) { s.globalMenus[2] = kymsdr::textList{"say \"hi\""}; },
     "menuAlarmSevr.dbd", "reading the file back", ""},
    {"backslashInChoice", [](builtSite& s) { s.globalMenus[3] = kymsdr::textList{"a\\b"}; },
     "menuAlarmStat.dbd", "choice 0 text", "file \"ab\""},
    {"controlInChoice", [](builtSite& s) { s.globalMenus[4] = kymsdr::textList{"tab\there"}; },
     "menuArrType.dbd", "choice 0 text", "control character"},
    {"twoChoicesOneIdentifier",
     [](builtSite& s) {
         // Characters that cannot stand in an identifier become underscores, so the point and the
         // comma give the same _5_second after the menu's name.
         s.globalMenus[5] = kymsdr::textList{".5 second", ",5 second"};
     },
     "menuOmsl.dbd", "choice 1 identifier", "both menuOmsl_5_second"},
    {"recordMenuChoicesOneIdentifier",
     [](builtSite& s) {
         s.aiMenus[0] = kymsdr::textList{"A B", "A-B"};
     },
     "aiRecord.dbd", "menu aiSIMS choice 1 identifier", "both aiSIMS_A_B"},
    {"quoteInPrompt", [](builtSite& s) { s.field("VAL").prompt = "Value \"raw\""; }, "aiRecord.dbd",
     "reading the file back", ""},
    {"backslashInPrompt", [](builtSite& s) { s.field("PREC").prompt = "C:\\prec"; }, "aiRecord.dbd",
     "field PREC of ai: prompt", "file \"C:prec\""},
    {"controlInPrompt", [](builtSite& s) { s.field("DESC").prompt = "Desc\x01"; }, "dbCommon.dbd",
     "field DESC of dbCommon: prompt", "control character"},
    {"backslashInDevice",
     [](builtSite& s) {
         s.aiDevices[1] = kymsdr::devChoiceSpec{2, "VME\\card"};
     },
     "device.dbd", "device devAiVme of ai: choice", "file \"VMEcard\""},
    {"controlInDevice",
     [](builtSite& s) {
         s.aiDevices[0] = kymsdr::devChoiceSpec{0, "Soft\tChannel"};
     },
     "device.dbd", "device devAiSoft of ai: choice", "control character"},
    {"quoteInDevice",
     [](builtSite& s) {
         // Unlike the tab above, the quotes break the syntax, so the difference is about reading
         // the file and cannot name the device.
         s.aiDevices[0] = kymsdr::devChoiceSpec{0, "Soft \"Channel\""};
     },
     "device.dbd", "reading the file back", ""},
    {"linkTypeWithoutName",
     [](builtSite& s) {
         // The first value is the link type. 8 has no name, so the file carries the bare number,
         // and the difference gives it on both sides.
         s.aiDevices[1] = kymsdr::devChoiceSpec{8, "VME card"};
     },
     "device.dbd", "link type: source link type 8", "file 8"},
    {"driverWithBlank", [](builtSite& s) { s.drivers[0] = "drv Vme"; }, "driver.dbd",
     "driver.dbd:1: reading the file back", "\"driver(drv Vme)\""},
    {"reportTypeWithHash",
     [](builtSite& s) { s.report = replaced(s.report, "Type: ai 1", "Type: a#i 1"); }, "site.db",
     "site.db:2: reading the file back", ""},
    {"reportTypeWithParenthesis",
     [](builtSite& s) { s.report = replaced(s.report, "Type: ai\n", "Type: a(i)\n"); }, "site.db",
     "site.db:6: reading the file back", ""},
    {"promptGroupOutsideTheTable", [](builtSite& s) { s.field("RVAL").promptGroup = 26; },
     "aiRecord.dbd", "field RVAL of ai: promptgroup: source 26", "GUI_DISPLAY (9)"},
    {"negativePromptGroup", [](builtSite& s) { s.field("DESC").promptGroup = -1; }, "dbCommon.dbd",
     "promptgroup: source -1", "GUI_DISPLAY (9)"},
    {"accessLevelTwo", [](builtSite& s) { s.field("PREC").accessLevel = 2; }, "aiRecord.dbd",
     "field PREC of ai: asl: source 2", "no line"},
    {"passiveTwo", [](builtSite& s) { s.field("VAL").ppFlag = 2; }, "aiRecord.dbd",
     "field VAL of ai: pp: source 2", "TRUE (1)"},
    {"baseThree", [](builtSite& s) { s.field("RVAL").hexBase = 3; }, "aiRecord.dbd",
     "field RVAL of ai: base: source 3", "HEX (1)"},
    {"recordMenuMissing", [](builtSite& s) { s.field("SIMS").menuIndex = 5; }, "aiRecord.dbd",
     "field SIMS of ai: menu: source menu 5", "undefinedRecordMenu5"},
    {"globalMenuMissing", [](builtSite& s) { s.field("SCAN").menuIndex = 11; }, "dbCommon.dbd",
     "field SCAN of dbCommon: menu: source menu 11", "undefinedGlobalMenu11"},
    {"recordMenuAmongTheCommonFields", [](builtSite& s) { s.field("SCAN").fieldType = 12; },
     "dbCommon.dbd", "field SCAN of dbCommon: menu: source menu 0", ""},
};

class knownLossTest : public testing::TestWithParam<knownLoss> {};

TEST_P(knownLossTest, isFoundInItsOutputOnly) {
    const knownLoss& loss = GetParam();
    // Each case gets tables of its own, as plant changes them in place.
    builtSite tables = faithfulSite();
    loss.plant(tables);
    const convertedSite site = convertSite(tables.sources());
    // A writer that gave up would leave no file; stopping here shows its messages instead of an
    // exception from at().
    ASSERT_TRUE(site.outputs.contains(loss.file)) << site.messages;
    const verification result = verifyOutput(site, loss.file, site.outputs.at(loss.file));
    EXPECT_TRUE(names(result, loss.item, loss.detail)) << shownDifferences(result);
    // Goes over the whole site again: a difference in another file means that the planted change
    // reached further than its own output.
    for (const std::string& found : siteDifferences(site)) {
        // The colon makes the name match as a whole: without it, site.db would also be a prefix of
        // site.dbd.
        EXPECT_TRUE(found.starts_with(std::string(loss.file) + ":")) << found;
    }
}

INSTANTIATE_TEST_SUITE_P(builtSite, knownLossTest, testing::ValuesIn(knownLosses),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Faults of each writer ---------------------------------------------------------------

// A fault one writer could make, injected into what it wrote.
struct writerFault {
    const char* name;
    const char* file;
    std::function<std::string(const std::string&)> inject;
    const char* item;
};

const writerFault writerFaults[] = {
    {"darrowDriversSwapped", "driver.dbd",
     [](const std::string& text) {
         // The inner replacement runs first and takes drvVme out of its place, so the outer one
         // can put that name where drvAb stood.
         return replaced(replaced(text, "drvVme", "drvTmp"), "drvAb", "drvVme");
     },
     "driver"},
    {"tobrinWrongLinkType", "device.dbd",
     [](const std::string& text) { return replaced(text, "VME_IO", "CAMAC_IO"); },
     "device devAiVme of ai: link type: source VME_IO"},
    {"mevaskChoicesSwapped", "menuScan.dbd",
     [](const std::string& text) {
         // After the inner replacement two entries carry menuScanI_O_Intr. The outer search
         // includes "I/O Intr" and so hits the original entry and not the new one, whose text is
         // "@".
         return replaced(replaced(text, "menuScanPassive,\"Passive\"", "menuScanI_O_Intr,\"@\""),
                         "menuScanI_O_Intr,\"I/O Intr\"", "menuScanPassive,\"Passive\"");
     },
     "menu menuScan choice"},
    {"mevaskEmptyChoiceDropped", "menuScan.dbd",
     [](const std::string& text) { return withoutLines(text, "choice(menuScan,", "menuScan,"); },
     "menu menuScan choice 3: source choice \"\""},
    {"quernelFieldLineDropped", "dbCommon.dbd",
     [](const std::string& text) { return withoutLines(text, "extra(\"unsigned", "extra"); },
     "field TIME of dbCommon: extra"},
    {"quernelWrongInitialDigit", "aiRecord.dbd",
     [](const std::string& text) { return replaced(text, "initial(\"-5\")", "initial(\"-6\")"); },
     "field PREC of ai: initial: source -5"},
    {"quernelWrongRealDigits", "aiRecord.dbd",
     [](const std::string& text) {
         // This is the value at six significant digits: it reads back as 1234570 instead of
         // 1234567, a difference of 3.
         return replaced(text, "initial(\"1234567\")", "initial(\"1.23457e+06\")");
     },
     "field EGUF of ai: initial"},
    {"quernelWrongPromptGroup", "aiRecord.dbd",
     [](const std::string& text) { return replaced(text, "GUI_CONVERT", "GUI_DISPLAY"); },
     "promptgroup: source 8"},
    {"quernelMenuIdentifier", "aiRecord.dbd",
     [](const std::string& text) { return replaced(text, "aiSIMS_NO_ALARM", "aiSIMS_NOALARM"); },
     "menu aiSIMS choice 0 identifier"},
    {"quernelWrongExtra", "aiRecord.dbd",
     [](const std::string& text) { return replaced(text, "*pbrk", "*prbk"); },
     "field PBRK of ai: extra"},
    {"pellumValueWordsJoined", "site.db",
     [](const std::string& text) { return replaced(text, "12.5 cubic", "12.5cubic"); },
     "field VAL"},
    {"pellumLinkOptionKept", "site.db",
     [](const std::string& text) { return replaced(text, "VAL PP MS", "VAL.PP.MS"); },
     "field FLNK"},
};

class writerFaultTest : public testing::TestWithParam<writerFault> {};

TEST_P(writerFaultTest, isCaught) {
    const writerFault& fault = GetParam();
    // Converted once and shared by all cases of the table, since inject returns a changed copy and
    // leaves the site alone.
    static const convertedSite site = convertSite(faithfulSite().sources());
    const std::string& written = site.outputs.at(fault.file);
    // The untouched output has to verify first; otherwise a difference found below might have been
    // there before the fault.
    ASSERT_TRUE(verifyOutput(site, fault.file, written).verified());
    const verification result = verifyOutput(site, fault.file, fault.inject(written));
    EXPECT_TRUE(names(result, fault.item)) << shownDifferences(result);
}

INSTANTIATE_TEST_SUITE_P(eachWriter, writerFaultTest, testing::ValuesIn(writerFaults),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace verify
