// The reader loop: header checks and their reports, the stop rules, the
// summary rules across one and several files, and the handler prerequisites.
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kymsdr::fileBuilder;

using readerTest::libReport;
using readerTest::readInto;
using readerTest::readResult;

// These texts must stay above the case tables: the tables copy them during static initialisation,
// which runs in order of definition within a file.
const std::string readFail = "S_sdr_readFail (32899077)";
const std::string badMagic = "S_sdr_badMagic (32899079)";
const std::string badType = "S_sdr_badType (32899081)";
const std::string noSdrType = "S_sdr_noSdrType (32899089)";
const std::string sumMismatch = "S_sdr_sumMismatch (32899091)";
const std::string noPrereq = "S_sdr_noPrereq (32899073)";
// Second report of a section refused by its handler. The handler reports its own reason first,
// then the reader loop adds this line, so such cases expect two reports in that order.
const std::string adjFunFailed = "dbRead: Warning: adj_fun failed";

// Sections that a failing section may follow: record types with device
// choices (whose text arrays only the end-of-file step builds) and drivers.
void goodPrefix(fileBuilder& file) {
    // The type names must come first, since device choices are refused while the root has no
    // record types.
    file.typeNames({std::nullopt, "ai"});
    file.deviceChoices(
        {std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "Soft Channel"}}});
    file.drivers({"drvVme"});
}

// ---- Header and loop failures ---------------------------------------------------

struct failureCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* what;
    std::function<void(fileBuilder&)> append; // the failing section(s)
    int32_t status;
    // The complete list in the order of output; an extra or a missing report fails the case.
    std::vector<std::string> reports;
};

// GoogleTest finds this by argument type and prints the short label; without it, a failure message
// would show the bytes of the struct.
void PrintTo(const failureCase& c, std::ostream* out) {
    *out << c.what;
}

// Holds no state of its own. GoogleTest builds a new object for each parameter, so no case sees
// what another one loaded.
class readerFailure : public testing::TestWithParam<failureCase> {};

// Each case is read into a new root, with good sections before the failing one. This checks two
// things: the exact status and reports, and that a failed load is not rolled back.
TEST_P(readerFailure, reportsStopsAndKeepsWhatWasLoaded) {
    const failureCase& c = GetParam();
    fileBuilder file;
    goodPrefix(file);
    c.append(file);
    file.drivers({"drvAfterFailure"}); // never reached
    auto root = newOwnedRoot();

    const readResult result = readInto(root.get(), file);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.reports, c.reports);
    // What came before the failure stays, nothing after it is read, and the
    // end-of-file step has not run.
    ASSERT_NE(root->drvTable, nullptr);
    // Fatal checks guard the indexing that follows: an empty table ends the test here instead of
    // being read out of bounds.
    ASSERT_EQ(root->drvTable->names.size(), 1u);
    EXPECT_STREQ(root->drvTable->names[0], "drvVme");
    ASSERT_NE(root->choiceDev, nullptr);
    ASSERT_GE(root->choiceDev->types.size(), 2u);
    ASSERT_NE(root->choiceDev->types[1], nullptr);
    // Empty texts beside a filled type entry are the sign that the end-of-file step did not run.
    // After a complete load of the same prefix there is one text, "Soft Channel".
    EXPECT_TRUE(root->choiceDev->types[1]->texts.empty());
}

// Makes a step that appends a well-formed section with an eight-byte body and then lets the change
// spoil its header, so that one wrong member alone causes the failure. The change is captured by
// value because the step is stored in the table and outlives the argument passed here.
std::function<void(fileBuilder&)> withHeader(const std::function<void(kymsdr::section&)>& change) {
    return [change](fileBuilder& file) {
        file.skipped({1, 2, 3, 4, 5, 6, 7, 8});
        change(file.last());
    };
}

// The type is checked in two stages. -1 and 14 fall outside the accepted range and give
// S_sdr_badType; 13 passes that check but has no handler, which gives S_sdr_noSdrType. Bad
// lengths, whether zero, negative or more than the file holds, all end as S_sdr_readFail.
const failureCase failureCases[] = {
    {"otherMagic",
     withHeader([](kymsdr::section& s) { s.magic = 0x12345678; }),
     S_sdr_badMagic,
     {libReport(badMagic, "dbRead: READHEADER - wrong DBMAGIC")}},
    {"byteSwappedMagic",
     withHeader([](kymsdr::section& s) { s.magic = kymsdr::swappedMagic; }),
     S_sdr_badMagic,
     {libReport(badMagic, "dbRead: READHEADER - wrong DBMAGIC")}},
    {"typeMinusOne",
     withHeader([](kymsdr::section& s) { s.type = -1; }),
     S_sdr_badType,
     {libReport(badType, "dbRead: READHEADER - bad type")}},
    {"typeFourteen",
     withHeader([](kymsdr::section& s) { s.type = 14; }),
     S_sdr_badType,
     {libReport(badType, "dbRead: READHEADER - bad type")}},
    {"typeLargest",
     withHeader([](kymsdr::section& s) { s.type = INT16_MAX; }),
     S_sdr_badType,
     {libReport(badType, "dbRead: READHEADER - bad type")}},
    {"typeThirteenHasNoHandler",
     withHeader([](kymsdr::section& s) { s.type = 13; }),
     S_sdr_noSdrType,
     {libReport(noSdrType, "dbRead: Warning: S_sdr_noSdrType not found")}},
    {"lengthZero",
     [](fileBuilder& file) { file.skipped({}); },
     S_sdr_readFail,
     {libReport(readFail, "dbRead: Error reading file")}},
    {"lengthPastEndOfFile",
     withHeader([](kymsdr::section& s) { s.length = 1000; }),
     S_sdr_readFail,
     {libReport(readFail, "dbRead: Error reading file")}},
    {"lengthMinusOne",
     withHeader([](kymsdr::section& s) { s.length = -1; }),
     S_sdr_readFail,
     {libReport(readFail, "dbRead: Error reading file")}},
    {"lengthMostNegative",
     withHeader([](kymsdr::section& s) { s.length = INT32_MIN; }),
     S_sdr_readFail,
     {libReport(readFail, "dbRead: Error reading file")}},
    // A length far beyond the file must be refused without allocating it.
    {"lengthHuge",
     withHeader([](kymsdr::section& s) { s.length = INT32_MAX; }),
     S_sdr_readFail,
     {libReport(readFail, "dbRead: Error reading file")}},
    {"recordSupportIsRefused",
     [](fileBuilder& file) { file.recordSupport(); },
     -1,
     {libReport(badType, "dbRead: adj_recSup() not valid "), libReport(adjFunFailed)}},
    {"summaryTwiceInOneFile",
     [](fileBuilder& file) {
         // The texts agree, so the handler accepts the second summary. It ends one whole section
         // later than the first, however, and the reader loop refuses it for its position. That is
         // why there is a single report and no handler failure.
         file.summary("site");
         file.summary("site");
     },
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "dbRead: SDR_ALLSUMS error")}},
    // Compared over the stored text's length, which the new body does not have.
    {"summaryShorterThanTheStoredOne",
     [](fileBuilder& file) {
         // The shorter body fails in the handler, so the text is reported and not the position,
         // though the second summary also ends elsewhere.
         file.summary("a summary far longer than the next");
         file.summary("a");
     },
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "adj_sdrSum error"), libReport(sumMismatch, adjFunFailed)}},
    {"summaryTextDiffers",
     [](fileBuilder& file) {
         // Both texts have six characters and differ in the last, which shows that the comparison
         // runs to the end of the stored text.
         file.summary("site A");
         file.summary("site B");
     },
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "adj_sdrSum error"), libReport(sumMismatch, adjFunFailed)}},
};

// A parameterised test needs this instantiation to run with its cases. The generator puts the
// label in the test name in place of a number, so one case can be picked by name.
INSTANTIATE_TEST_SUITE_P(dbRead, readerFailure, testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The summary cases above leave sumPos set by the first summary; check that
// the refused second one changed neither member.
TEST(dbReadSummary, refusedSecondSummaryChangesNothing) {
    // The first summary sets both members; the refused second one ends further on, so a changed
    // position would show below.
    fileBuilder file;
    file.summary("site A");
    file.summary("site B");
    auto root = newOwnedRoot();
    const readResult result = readInto(root.get(), file);
    EXPECT_EQ(result.status, S_sdr_sumMismatch);
    ASSERT_NE(root->sdrSum, nullptr);
    EXPECT_STREQ(root->sdrSum, "site A");
    // 16 bytes of header plus the body of the first section: the offset just after the first
    // summary, not after the second.
    EXPECT_EQ(root->sumPos, static_cast<int32_t>(16 + file.at(0).body.size()));
}

TEST(dbReadHeader, readErrorThatIsNotEndOfFile) {
    // A directory opens as a stream on this platform but every read fails.
    std::FILE* stream = std::fopen(testing::TempDir().c_str(), "rb");
    // Skipping returns from the test at once, so it must come before the capture of standard error
    // begins and before there is a stream to close.
    if (stream == nullptr) {
        GTEST_SKIP() << "a directory cannot be opened as a stream here";
    }
    auto root = newOwnedRoot();
    // A failed read and a clean end of file both deliver no header. The reader must tell them
    // apart: the end of file gives status 0 without a report, the error gives S_sdr_readFail and
    // one report.
    testing::internal::CaptureStderr();
    const int32_t status = dbRead(root.get(), stream);
    const auto reports = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    (void)std::fclose(stream);
    EXPECT_EQ(status, S_sdr_readFail);
    EXPECT_EQ(reports, std::vector<std::string>{libReport(readFail, "dbRead: READHEADER")});
}

// ---- End of file --------------------------------------------------------------------

TEST(dbReadEndOfFile, emptyFileLoadsNothing) {
    // No section at all is a valid load. It creates no tables, so code that uses a root after a
    // successful dbRead must still check each pointer for null.
    auto root = newOwnedRoot();
    const readResult result = readInto(root.get(), kymsdr::byteVector{});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.reports.empty());
    EXPECT_EQ(root->recType, nullptr);
    EXPECT_EQ(root->recDes, nullptr);
    EXPECT_EQ(root->drvTable, nullptr);
    EXPECT_EQ(root->choiceDev, nullptr);
    EXPECT_EQ(root->sdrSum, nullptr);
    EXPECT_EQ(root->sumPos, 0);
}

TEST(dbReadEndOfFile, trailingFragmentShorterThanAHeaderIsEndOfFile) {
    // Covers every length from one byte up to one less than a full header. None may count as a
    // damaged file, and the sections before the fragment must load completely.
    for (size_t fragment = 1; fragment < kymsdr::headerSize; ++fragment) {
        // Adds the fragment length to any failure message, as the checks are the same in each
        // pass.
        SCOPED_TRACE(fragment);
        fileBuilder file;
        goodPrefix(file);
        // The start of a genuine header, so that only its length makes it a fragment.
        const kymsdr::byteVector header = {0x00, 0x43, 0x4F, 0x49, 8, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
        // The array above must hold at least headerSize - 1 bytes, since the last pass copies that
        // many from it.
        file.trailing(kymsdr::byteVector(header.begin(), header.begin() + fragment));
        const kymsdr::byteVector bytes = file.bytes();
        auto root = newOwnedRoot();
        const readResult result = readInto(root.get(), bytes);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.reports.empty());
        ASSERT_NE(root->drvTable, nullptr);
        // The end-of-file step ran.
        ASSERT_NE(root->choiceDev, nullptr);
        // One text shows that the fragment was handled as a normal end: a failure would have left
        // the texts unbuilt, as in the readerFailure cases.
        ASSERT_EQ(root->choiceDev->types[1]->texts.size(), 1u);
        EXPECT_STREQ(root->choiceDev->types[1]->texts[0], "Soft Channel");
    }
}

// ---- Stop rules -----------------------------------------------------------------------

TEST(dbReadMode, modeOneReadsOneSectionAndSkipsTheEndOfFileStep) {
    // The mode is kept in the root and applies to later calls of dbRead until it is changed. This
    // test therefore loads the names before setting it, then reads the same file in both modes.
    auto root = newOwnedRoot();
    // Record types first, so that the device choice section below is accepted.
    fileBuilder names;
    names.typeNames({std::nullopt, "ai"});
    // Read in the mode a new root starts with. The device choices get their prerequisite from this
    // earlier file, which shows that it may come from a previous dbRead on the same root.
    ASSERT_EQ(readInto(root.get(), names).status, 0);

    fileBuilder file;
    file.deviceChoices({std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "Soft"}}});
    file.drivers({"drvVme"});
    root->readMode = 1;
    const readResult one = readInto(root.get(), file);
    EXPECT_EQ(one.status, 0);
    EXPECT_TRUE(one.reports.empty());
    // The stream stops right after the first section, 16 bytes of header plus its body, so the
    // driver section is left unread.
    EXPECT_EQ(one.position, static_cast<long>(16 + file.at(0).body.size()));
    ASSERT_NE(root->choiceDev, nullptr);
    // The raw choices are stored but their texts are not built yet. A caller that reads section by
    // section can't rely on the texts until a read has reached the end of the file.
    EXPECT_TRUE(root->choiceDev->types[1]->texts.empty());
    EXPECT_EQ(root->drvTable, nullptr);

    // Any other mode reads to the end, and the step builds the texts then.
    root->readMode = 2;
    // Reads the whole file again into the same root. The device choice table is already there, and
    // a single text afterwards shows that the repeated section did not add a second one.
    const readResult all = readInto(root.get(), file);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.position, static_cast<long>(file.bytes().size()));
    ASSERT_NE(root->drvTable, nullptr);
    ASSERT_EQ(root->choiceDev->types[1]->texts.size(), 1u);
    EXPECT_STREQ(root->choiceDev->types[1]->texts[0], "Soft");
}

// ---- Summaries and the first section rule ----------------------------------------------------

TEST(dbReadSummary, positionIsTheOffsetAfterTheSummarySection) {
    // The sections after the summary are there to show that they do not move the stored position,
    // and the driver table before it shows that the position counts from the start of the file.
    fileBuilder file;
    file.drivers({"drvVme", std::nullopt, "drvAb", "drvVme"});
    file.summary("site summary 1");
    file.drivers({"drvIgnored"});
    file.skipped();
    auto root = newOwnedRoot();
    const readResult result = readInto(root.get(), file);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.reports.empty());
    // Two headers of 16 bytes and two bodies: the drivers and the summary itself. The last two
    // sections add nothing.
    EXPECT_EQ(root->sumPos,
              static_cast<int32_t>(16 + file.at(0).body.size() + 16 + file.at(1).body.size()));
    ASSERT_NE(root->sdrSum, nullptr);
    EXPECT_STREQ(root->sdrSum, "site summary 1");
    // The first driver table wins, in file order, duplicates and the empty entry kept.
    ASSERT_NE(root->drvTable, nullptr);
    // The count includes the empty entry and the repeated "drvVme", so indexes into the table
    // match the order in the file. It is not the number of different drivers.
    EXPECT_EQ(root->drvTable->count, 4);
    ASSERT_EQ(root->drvTable->names.size(), 4u);
    EXPECT_STREQ(root->drvTable->names[0], "drvVme");
    EXPECT_EQ(root->drvTable->names[1], nullptr);
    EXPECT_STREQ(root->drvTable->names[2], "drvAb");
    EXPECT_STREQ(root->drvTable->names[3], "drvVme");
}

// A second summary has to pass two tests: its text must begin with the stored one, and it must end
// at the stored position. Driver and summary lengths are chosen together so that a case can fail
// one test and pass the other.
struct secondFileCase {
    const char* what;
    const char* driver;  // the second file's driver, to shift its summary
    const char* summary; // the second file's summary text
    int32_t status;
    std::vector<std::string> reports;
};

void PrintTo(const secondFileCase& c, std::ostream* out) {
    *out << c.what;
}

class secondFile : public testing::TestWithParam<secondFileCase> {};

// The first file holds the driver "drvVmeXY" and the summary "site"; the
// second file's driver name moves its summary by the difference in length.
TEST_P(secondFile, summaryMustContinueTheStoredOneAndEndAtTheSamePosition) {
    // The summary's end moves with both lengths. "drvVmeXYZ" is one byte longer than the first
    // file's driver and "sit" one shorter than "site", so that case ends at the stored position
    // and is refused for its text alone.
    const secondFileCase& c = GetParam();
    fileBuilder first;
    first.drivers({"drvVmeXY"});
    first.summary("site");
    fileBuilder second;
    second.drivers({c.driver});
    second.summary(c.summary);
    auto root = newOwnedRoot();
    // Fatal, because the stored summary and position are what the second file is compared with.
    ASSERT_EQ(readInto(root.get(), first).status, 0);
    // Saved before the second read, so that the check below compares with the first file's value
    // whatever the second one does.
    const int32_t storedPosition = root->sumPos;

    const readResult result = readInto(root.get(), second);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.reports, c.reports);
    // Holds for accepted files too: "site123" continues "site" and is accepted, yet the stored
    // text stays "site".
    EXPECT_STREQ(root->sdrSum, "site");
    EXPECT_EQ(root->sumPos, storedPosition);
    EXPECT_STREQ(root->drvTable->names[0], "drvVmeXY"); // the later definitions are ignored
}

// Status 0 needs both tests passed. When the text fails, the handler reports it and the position
// is not reported, even where it differs as well.
const secondFileCase secondFileCases[] = {
    // "drvVm" is three bytes shorter than "drvVmeXY" and "site123" three longer.
    {"continuesAndEndsAtTheSamePosition", "drvVm", "site123", 0, {}},
    {"sameTextEndsAtTheSamePosition", "drvVmeAB", "site", 0, {}},
    {"sameTextEndsLater",
     "drvVmeXYZ",
     "site",
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "dbRead: SDR_ALLSUMS error")}},
    {"continuesButEndsLater",
     "drvVmeXY",
     "site123",
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "dbRead: SDR_ALLSUMS error")}},
    {"otherText",
     "drvVmeXY",
     "sitf",
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "adj_sdrSum error"), libReport(sumMismatch, adjFunFailed)}},
    {"shorterText",
     "drvVmeXYZ",
     "sit",
     S_sdr_sumMismatch,
     {libReport(sumMismatch, "adj_sdrSum error"), libReport(sumMismatch, adjFunFailed)}},
};

INSTANTIATE_TEST_SUITE_P(dbRead, secondFile, testing::ValuesIn(secondFileCases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- Prerequisites ---------------------------------------------------------------------------

struct prerequisiteCase {
    // Used as the test name, like the labels in the tables above.
    const char* what;
    std::function<void(fileBuilder&)> append;
    // Just the handler's own message; the test adds the reader's second report, which is the same
    // for all cases.
    const char* message;
};

void PrintTo(const prerequisiteCase& c, std::ostream* out) {
    *out << c.what;
}

class prerequisite : public testing::TestWithParam<prerequisiteCase> {};

// The names are in the file, but after the section that needs them. The reader neither looks ahead
// nor puts the section aside, so the order of sections decides.
TEST_P(prerequisite, sectionBeforeTheRecordTypeNamesIsRefused) {
    const prerequisiteCase& c = GetParam();
    fileBuilder file;
    c.append(file);
    file.typeNames({std::nullopt, "ai"});
    auto root = newOwnedRoot();
    const readResult result = readInto(root.get(), file);
    EXPECT_EQ(result.status, S_sdr_noPrereq);
    EXPECT_EQ(result.reports, (std::vector<std::string>{libReport(noPrereq, c.message),
                                                        libReport(noPrereq, adjFunFailed)}));
    // Had the reader gone on after the refusal, the names section would have set this table.
    EXPECT_EQ(root->recType, nullptr); // the load stopped
}

// The smallest description the case needs: one field of 29 bytes in a record of 32. Members not
// named in the initialisers keep their defaults.
kymsdr::recordTypeSpec tinyType() {
    kymsdr::recordTypeSpec type{.recSize = 32};
    type.fields.push_back(kymsdr::fieldSpec{.prompt = "Record Name", .name = "NAME", .size = 29});
    return type;
}

// The four section kinds that depend on the record type names. The messages are compared letter
// for letter, including the different spellings precType and recType.
const prerequisiteCase prerequisiteCases[] = {
    {"recordDescriptions",
     [](fileBuilder& file) {
         file.recordDescriptions({std::nullopt, tinyType()});
     },
     "dbRead: adj_dbRecDes() precType == NULL"},
    {"recordTypeMenus",
     [](fileBuilder& file) {
         file.recordTypeMenus({std::nullopt, kymsdr::menuList{kymsdr::textList{"NO", "YES"}}});
     },
     "dbRead: adj_choiceRec() recType == NULL"},
    {"deviceChoices",
     [](fileBuilder& file) {
         file.deviceChoices({std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "S"}}});
     },
     "dbRead: adj_choiceDev() precType == NULL"},
    {"deviceSupport",
     [](fileBuilder& file) {
         file.deviceSupport({std::nullopt, kymsdr::textList{"devAiSoft"}});
     },
     "dbRead: adj_devSup() precType == NULL"},
};

// All three suites use the prefix dbRead; the fixture name after it keeps their full test names
// apart.
INSTANTIATE_TEST_SUITE_P(dbRead, prerequisite, testing::ValuesIn(prerequisiteCases),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
