// orvane run as a user runs it, in fresh directories: the views byte for byte
// where they are short, their JSON parsed where they are long, and the exit
// status of every kind of file and command line.
#include "kymsdrBuilder.h"
#include "kymsdrFixtures.h"
#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using kymsdr::byteVector;
using kymsdr::fileBuilder;
using nlohmann::json;
namespace fixture = kymsdr::fixture;

// Each test gets its own scratchDirectory, and run() hands it to runTool as the directory to work
// in, so the tests pass bare file names such as "site.kymsdr" and expect messages that repeat them
// without a path.
struct orvaneTest : testing::Test {
    scratchDirectory dir;
    void write(const fileBuilder& file, const std::string& name = "site.kymsdr") {
        const byteVector bytes = file.bytes();
        // The iterator pair keeps the zero bytes of the image; a string built from a plain char
        // pointer would end at the first one.
        writeFile(dir / name, std::string(bytes.begin(), bytes.end()));
    }
    toolResult run(const std::vector<std::string>& arguments) {
        return runTool(ORVANE_PATH, arguments, dir.path());
    }
    // "--json" goes in front of the other arguments, ahead of a view name such as "records" too.
    // The process's exit status and standard error are dropped here, so a test that needs the
    // status reads exitStatus in the view or calls run().
    json runJson(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--json");
        const toolResult result = run(arguments);
        return json::parse(result.out); // throws, failing the test, unless it is JSON
    }
};

// The complete fixture with one ai record whose INP is a VME link and whose
// device is the VME choice.
fileBuilder siteWithRecord() {
    fileBuilder file = fixture::completeFile();
    // The image must be as long as the record size handed to records() below, hence
    // aiType().recSize in both places. The 1 and 2 given to vmeLink come back in the links view as
    // "#C1 S2 @".
    kymsdr::recordImage ai(fixture::aiType().recSize);
    ai.name("ai1").u16(32, 2).link(88, kymsdr::vmeLink(1, 2, ""));
    file.records(fixture::aiIndex, fixture::aiType().recSize, {ai.bytes()});
    return file;
}

TEST_F(orvaneTest, showsASmallFileWholeAndExitsZero) {
    fileBuilder file;
    // The two empty slots are shown differently: the missing name in slot 0 counts towards "2
    // slots" but gets no line, while driver 1 is listed as "(empty)".
    file.typeNames({std::nullopt, "ai"});
    file.drivers({"drvVme", std::nullopt});
    file.summary("caf\xe9");
    write(file);
    const toolResult result = run({"site.kymsdr"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // A header of 16 bytes precedes each body, which gives the offsets: 16 + 19 puts section 1 at
    // 35, 35 + 16 + 35 puts section 2 at 86, and 86 + 16 + 5 makes the 107 bytes of the file.
    EXPECT_EQ(result.out, "file site.kymsdr: 107 bytes, 3 sections\n"
                          "section 0 at 0: type 0 SDR_TYPENAMES, 19 bytes, loaded\n"
                          "  record type names: 2 slots\n"
                          "    1 \"ai\"\n"
                          "section 1 at 35: type 10 SDR_DRIVERS, 35 bytes, loaded\n"
                          "  drivers: 2\n"
                          "    0 \"drvVme\"\n"
                          "    1 (empty)\n"
                          "section 2 at 86: type 12 SDR_ALLSUMS, 5 bytes, loaded\n"
                          "  summary \"caf\\xE9\"\n"
                          "verdict: dbRead accepts the file, no problems\n");
    // In JSON a text that is not UTF-8 keeps its bytes, in hexadecimal.
    const json view = runJson({"site.kymsdr"});
    EXPECT_EQ(view["sections"][2]["contents"]["text"],
              json({{"bytes", "636166e9"}, {"text", "caf\uFFFD"}}));
}

TEST_F(orvaneTest, reportsEveryDamageWithSectionAndOffset) {
    // The complete fixture ends with section 10, so the three sections added below become 11, 12
    // and 13. That makes the 14 sections counted later; the two trailing bytes are not one of
    // them.
    fileBuilder file = fixture::completeFile();
    file.at(5).body.patchU32(0, 7); // record type menus: a count that is not the slot count
    file.drivers({"drvSecond"});
    file.raw(13, {1, 2, 3, 4});
    file.summary("another site");
    file.trailing({1, 2});
    write(file);

    const toolResult text = run({"site.kymsdr"});
    EXPECT_EQ(text.exitStatus, 1);
    // The patched count is the first thing in the body, so the problem lies just past the header,
    // at 1304 + 16 = 1320.
    EXPECT_NE(text.out.find("section 5 at 1304: type 6 SDR_RECMENUS, 71 bytes, refused\n"
                            "  problem at byte 1320 S_sdr_outOfBounds, dbRead stops here: "),
              std::string::npos)
        << text.out;
    // Five alterations were made to the file, and they come out as four problems and one note.
    EXPECT_NE(text.out.find("verdict: dbRead refuses the file, 4 problems, 1 note\n"),
              std::string::npos);

    const json view = runJson({"site.kymsdr"});
    EXPECT_EQ(view["verdict"], "problems");
    EXPECT_EQ(view["exitStatus"], 1);
    EXPECT_EQ(view["readerAccepts"], false);
    EXPECT_EQ(view["readerStatus"], 32899093); // S_sdr_outOfBounds
    ASSERT_EQ(view["sections"].size(), 14u);
    EXPECT_EQ(view["sections"][11]["fate"], "discarded");
    EXPECT_EQ(view["sections"][11]["contents"]["names"][0], "drvSecond");
    const std::vector<int> problemSections = {5, 11, 12, 13};
    // The loop indexes both lists together, so it must not start with fewer problems than
    // expected. The problems have to come in section order.
    ASSERT_EQ(view["problems"].size(), problemSections.size());
    for (size_t i = 0; i < problemSections.size(); ++i) {
        const json& problem = view["problems"][i];
        EXPECT_EQ(problem["section"], problemSections[i]);
        EXPECT_GE(problem["offset"].get<int64_t>(),
                  view["sections"][problemSections[i]]["offset"].get<int64_t>());
        EXPECT_TRUE(problem["message"].is_string());
    }
    // readerStops says whether dbRead would give up at a problem, stoppedAt where orvane itself
    // did. dbRead ends in section 5 here, yet orvane goes through to the end, hence the null.
    EXPECT_EQ(view["problems"][1]["readerStops"], false);
    EXPECT_EQ(view["notes"].size(), 1u);
    EXPECT_TRUE(view["stoppedAt"].is_null());
}

TEST_F(orvaneTest, sayWhereItStopsAndCallsAFileWithoutTrustworthyHeaderUnreadable) {
    fileBuilder file = fixture::completeFile();
    // The header now promises 1048576 bytes while a short driver list follows, so the section
    // reaches far past the end of the file.
    file.drivers({"drvLast"}).last().length = 1 << 20;
    write(file, "cut.kymsdr");
    fileBuilder other;
    other.drivers({"drv"}).last().magic = kymsdr::swappedMagic;
    write(other, "other.kymsdr");

    const json cut = runJson({"cut.kymsdr"});
    EXPECT_EQ(cut["exitStatus"], 1);
    // 1793 is where the header of the appended section begins, directly after the complete
    // fixture. The next test stops at the same offset for a wrong magic. A change to the fixture's
    // length moves both numbers.
    EXPECT_EQ(cut["stoppedAt"], 1793);
    const toolResult text = run({"other.kymsdr"});
    // The status is 2 rather than 1 because the very first header is already refused; cut.kymsdr
    // had sections ahead of the bad one.
    EXPECT_EQ(text.exitStatus, 2);
    EXPECT_NE(text.out.find("stopped at byte 0: the header there cannot be trusted"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(runJson({"other.kymsdr"})["verdict"], "unreadable");
}

TEST_F(orvaneTest, readsNoFurtherThanAHeaderItCannotTrustYetGivesTheWholeSize) {
    // A wrong magic in the middle, a megabyte after it.
    fileBuilder file = fixture::completeFile();
    file.drivers({"drvLast"}).last().magic = 1;
    file.skipped(byteVector(size_t{1} << 20, 3));
    write(file);
    const size_t size = file.bytes().size();
    const json view = runJson({"site.kymsdr"});
    EXPECT_EQ(view["size"], size);
    EXPECT_EQ(view["stoppedAt"], 1793);
    // The remainder is counted from the start of the refused header, so it includes that header
    // and its driver list as well as the megabyte.
    EXPECT_NE(run({"site.kymsdr"})
                  .out.find("the remaining " + std::to_string(size - 1793) + " bytes are not read"),
              std::string::npos);

    // An endless stream is refused at its first header, quickly and in little memory.
    const toolResult zeros = runToolWithin(10, ORVANE_PATH, {"/dev/zero"}, dir.path());
    EXPECT_EQ(zeros.exitStatus, 2) << zeros.err;
    EXPECT_NE(zeros.out.find("stopped at byte 0: the header there cannot be trusted"),
              std::string::npos)
        << zeros.out;
    // The limit is 64 MiB. A program that gathered the stream before judging its first header
    // would grow past it, since /dev/zero has no end.
    EXPECT_LT(zeros.peakKiB, 64 * 1024);
}

TEST_F(orvaneTest, listsRecordsAndLinksThroughTheLibrarysReports) {
    write(siteWithRecord());
    const toolResult records = run({"records", "--skip-defaults", "site.kymsdr", "ai"});
    EXPECT_EQ(records.exitStatus, 0);
    EXPECT_EQ(records.err, "");
    // rfind with position 0 can match at the start alone, which makes this a prefix test. The 19
    // below is the length of "End of all Records" with its line break; on shorter output substr
    // throws and the test fails.
    EXPECT_EQ(records.out.rfind("record type: ai\n  Record: ai1\n", 0), 0u) << records.out;
    EXPECT_EQ(records.out.substr(records.out.size() - 19), "End of all Records\n");

    const toolResult links = run({"links", "site.kymsdr"});
    EXPECT_EQ(links.exitStatus, 0);
    EXPECT_EQ(links.out,
              "VME      #C1 S2 @             VME                  ai1                  \n");

    const json recordView = runJson({"records", "-s", "site.kymsdr"});
    // No record type is named on this command line, so both are listed, ai first.
    ASSERT_EQ(recordView["recordTypes"].size(), 2u);
    EXPECT_EQ(recordView["recordTypes"][0]["name"], "ai");
    const json& ai1 = recordView["recordTypes"][0]["records"][0];
    EXPECT_EQ(ai1["name"], "ai1");
    for (const json& field : ai1["fields"]) {
        EXPECT_EQ(field["atDefault"], false) << field.dump();
    }
    const json linkView = runJson({"links", "site.kymsdr"});
    ASSERT_EQ(linkView["links"].size(), 1u);
    // The parentheses around json{...} are needed: the preprocessor does not group by braces and
    // would split the macro's arguments at the commas.
    EXPECT_EQ(linkView["links"][0], (json{{"bus", "VME"},
                                          {"link", "#C1 S2 @"},
                                          {"device", "VME"},
                                          {"record", "ai1"},
                                          {"conversion", ""}}));
}

TEST_F(orvaneTest, recordViewsOfADamagedFileSayItOnStandardError) {
    fileBuilder file = siteWithRecord();
    file.raw(13, {1});
    write(file);
    const toolResult result = run({"links", "site.kymsdr"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "orvane: site.kymsdr: dbRead refuses the file, 1 problem; "
                          "'orvane site.kymsdr' shows where\n");
}

// The two null pointers mean different things: a null inErr demands that standard error is empty,
// a null inOut leaves standard output unchecked.
struct usageCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    const char* inOut; // a piece of standard output, or null
    const char* inErr; // a piece of standard error, or null
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// usageCase; otherwise a case would be printed as raw bytes.
void PrintTo(const usageCase& c, std::ostream* out) {
    *out << c.name;
}

// The test writes site.kymsdr before each case, so "unknownOption" cannot fail for want of that
// file. The text for "missingFile" ends at the colon because the cause after it is left open.
const usageCase usageCases[] = {
    {"help", {"--help"}, 0, "Exit status:\n  0  dbRead accepts the file", nullptr},
    {"version", {"--version"}, 0, "orvane ", nullptr},
    {"noFile", {}, 2, nullptr, "orvane: file is required\nRun 'orvane --help' for the options.\n"},
    {"recordsWithoutFile", {"records"}, 2, nullptr, "Run 'orvane --help'"},
    {"unknownOption", {"--colour", "site.kymsdr"}, 2, nullptr, "Run 'orvane --help'"},
    {"twoFiles", {"site.kymsdr", "more.kymsdr"}, 2, nullptr, "Run 'orvane --help'"},
    {"missingFile", {"absent.kymsdr"}, 2, nullptr, "orvane: cannot open absent.kymsdr: "},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// beside the one from orvaneTest.
class orvaneUsage : public orvaneTest, public testing::WithParamInterface<usageCase> {};

TEST_P(orvaneUsage, answersEveryCommandLine) {
    const usageCase& c = GetParam();
    write(fixture::completeFile());
    const toolResult result = run(c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    if (c.inOut != nullptr) {
        EXPECT_NE(result.out.find(c.inOut), std::string::npos) << result.out;
    }
    if (c.inErr != nullptr) {
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
    } else {
        EXPECT_EQ(result.err, "");
    }
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, which
// binds the name column of usageCases.
INSTANTIATE_TEST_SUITE_P(orvane, orvaneUsage, testing::ValuesIn(usageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(orvaneTest, aViewThatCannotBeWrittenIsAFailure) {
    write(fixture::completeFile());
    // Writing to /dev/full fails with "no space left", and the redirection needs a shell. The
    // shell ends with the status of its last command, so the 2 below is orvane's, although the
    // definition file itself is acceptable.
    const toolResult result =
        runTool("/bin/sh", {"-c", std::string("\"") + ORVANE_PATH + "\" site.kymsdr >/dev/full"},
                dir.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "orvane: cannot write the view to standard output\n");
}

} // namespace
