// The diagnostic walk: the same verdict as dbRead on every file, every problem
// of a file found with the section and byte where it lies, and a stop only at
// a header that says nothing trustworthy about where the next section starts.
#include "dbFileWalk.h"
#include "dbHandles.h"
#include "dbNames.h"
#include "kymsdrFixtures.h"
#include "kymsdrSite.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <variant>

namespace {

using kymsdr::byteVector;
using kymsdr::fileBuilder;
using kymsdr::recordImage;
namespace fixture = kymsdr::fixture;

// The file offset of section index of file.
int64_t offsetOf(fileBuilder& file, size_t index) {
    // The sum takes the real size of each body and not the length field of its header, so damage
    // to a length does not shift the result. Only sections before index are touched, so an index
    // equal to the section count gives the end of the last section.
    int64_t offset = 0;
    for (size_t i = 0; i < index; ++i) {
        offset += static_cast<int64_t>(kymsdr::headerSize) + file.at(i).body.size();
    }
    return offset;
}

// Walks bytes; the walk itself reports nothing.
void walkQuietly(const byteVector& bytes, dbFileWalk& walk) {
    // The capture has to start before the walk, since the text it returns is the proof of silence.
    // Callers read the verdict from walk.readerStatus.
    testing::internal::CaptureStderr();
    (void)dbWalkFile(bytes.data(), bytes.size(), &walk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

byteVector aiImage(const char* name) {
    recordImage image(fixture::aiType().recSize);
    image.name(name);
    return image.bytes();
}

// ---- The verdict agrees with dbRead ------------------------------------------------

struct agreementCase {
    const char* name;
    // A function and not a finished file, so that each file is built inside its own test and not
    // while the static table is set up.
    std::function<fileBuilder()> build;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the parameter as raw bytes.
void PrintTo(const agreementCase& c, std::ostream* out) {
    *out << c.name;
}

fileBuilder completeWith(const std::function<void(fileBuilder&)>& change) {
    fileBuilder file = fixture::completeFile();
    change(file);
    return file;
}

// One generator, seeded once, feeds the site and then the names and images of the records in type
// order. Adding or reordering a draw can therefore change the files of all the seeded cases.
fileBuilder randomSite(unsigned seed) {
    std::mt19937 random(seed);
    const kymsdr::site site = kymsdr::randomSite(random);
    kymsdr::siteRecords records;
    for (size_t t = 1; t < site.types.size(); ++t) {
        if (site.types[t]) {
            const std::string name = kymsdr::randomRecordName(random);
            records[static_cast<int16_t>(t)][name] =
                kymsdr::randomImage(*site.types[t], name, random);
        }
    }
    fileBuilder file;
    kymsdr::addDefinitions(file, site);
    kymsdr::addRecordSections(file, site, records);
    return file;
}

// No row states an expected status, because the test takes dbRead's answer as the right one. The
// name becomes part of the test name, so it must be unique and without spaces or punctuation.
const agreementCase agreementCases[] = {
    {"emptyFile", [] { return fileBuilder(); }},
    {"complete", [] { return fixture::completeFile(); }},
    {"completeMisaligned", [] { return fixture::completeFile(true); }},
    {"randomSiteOne", [] { return randomSite(1); }},
    {"randomSiteTwo", [] { return randomSite(2); }},
    {"randomSiteThree", [] { return randomSite(3); }},
    {"records",
     [] {
         // The middle image is all zeros and so has an empty name. It stands between two named
         // records, so both readers have to deal with it before they reach ai1.
         return completeWith([](fileBuilder& f) {
             f.records(fixture::aiIndex, fixture::aiType().recSize,
                       {aiImage("ai2"), byteVector(fixture::aiType().recSize, 0), aiImage("ai1")});
         });
     }},
    {"recordOverwritten",
     [] {
         // Two records share one name. The walk lists this as a problem but not as a refusal, as
         // the test of several damages below shows.
         return completeWith([](fileBuilder& f) {
             f.records(fixture::aiIndex, fixture::aiType().recSize,
                       {aiImage("ai1"), aiImage("ai1")});
         });
     }},
    {"recordOfTypeWithoutDescription",
     [] { return completeWith([](fileBuilder& f) { f.records(2, 64, {byteVector(64, 'x')}); }); }},
    {"trailingFragment",
     [] { return completeWith([](fileBuilder& f) {
              // Three bytes are too few for a header, whose type field alone begins at byte 8.
              f.trailing({1, 2, 3});
          }); }},
    {"secondDriverTable", [] { return completeWith([](fileBuilder& f) { f.drivers({"drvB"}); }); }},
    {"secondTypeNamesDamaged",
     [] {
         return completeWith([](fileBuilder& f) {
             f.typeNames({std::nullopt, "x"});
             f.last().body.patchU32(4, 1000);
         });
     }},
    {"badMagic",
     [] { return completeWith([](fileBuilder& f) { f.drivers({"d"}).last().magic = 1; }); }},
    {"swappedMagicFirst",
     [] {
         fileBuilder f;
         f.drivers({"d"}).last().magic = kymsdr::swappedMagic;
         return f;
     }},
    {"badType", [] { return completeWith([](fileBuilder& f) {
                         // The walk answers type 14 with S_sdr_badType, while 13 below is a type
                         // without a handler and gives S_sdr_noSdrType, so the two cases reach
                         // different refusals.
                         f.raw(14, {1, 2, 3, 4});
                     }); }},
    {"typeMinusOne", [] { return completeWith([](fileBuilder& f) { f.raw(-1, {1}); }); }},
    {"typeThirteen", [] { return completeWith([](fileBuilder& f) { f.raw(13, {1}); }); }},
    {"lengthZero", [] { return completeWith([](fileBuilder& f) { f.skipped({}); }); }},
    {"lengthNegative",
     [] { return completeWith([](fileBuilder& f) { f.skipped().last().length = -4; }); }},
    {"lengthBeyondTheFile",
     [] { return completeWith([](fileBuilder& f) { f.skipped().last().length = 1000; }); }},
    {"recordSupport", [] { return completeWith([](fileBuilder& f) { f.recordSupport(); }); }},
    // Found by the fuzzer: the body is missing, so dbRead never reaches the handler.
    {"recordSupportCutShort",
     [] { return completeWith([](fileBuilder& f) { f.recordSupport().last().length = 1000; }); }},
    {"secondSummarySameText",
     [] { return completeWith([](fileBuilder& f) { f.summary("site summary"); }); }},
    {"secondSummaryOtherText",
     [] { return completeWith([](fileBuilder& f) { f.summary("other"); }); }},
    {"descriptionsFirst",
     [] {
         fileBuilder f;
         f.recordDescriptions({std::nullopt, fixture::aiType()});
         f.typeNames({std::nullopt, "ai"});
         return f;
     }},
    {"recordsBeforeDescriptions",
     [] {
         fileBuilder f;
         f.typeNames({std::nullopt, "ai"});
         f.records(1, 64, {byteVector(64, 0)});
         return f;
     }},
    {"driverNamesOutsideTheBody",
     [] {
         fileBuilder f;
         f.drivers({"drvVme"});
         // The body's own size is the smallest offset outside it: in a body of 20 bytes the last
         // valid offset is 19, and 20 already points past the end.
         f.last().body.patchU32(4, f.last().body.size());
         f.summary("s");
         return f;
     }},
    {"recordNameUnterminated",
     [] {
         return completeWith([](fileBuilder& f) {
             f.records(fixture::aiIndex, fixture::aiType().recSize,
                       {byteVector(fixture::aiType().recSize, 'n')});
         });
     }},
};

class walkAgreement : public testing::TestWithParam<agreementCase> {};

TEST_P(walkAgreement, returnsWhatDbReadReturnsAndIsCleanOnlyWhenItAccepts) {
    const byteVector bytes = GetParam().build().bytes();
    auto root = newOwnedRoot();
    const int32_t read = readerTest::readInto(root.get(), bytes).status;
    dbFileWalk walk;
    walkQuietly(bytes, walk);

    EXPECT_EQ(walk.readerStatus, read);
    bool refused = false;
    // A problem need not be a refusal, as with a discarded second table, so the verdict is
    // compared with the refused flags and not with the number of problems.
    for (const dbFileProblem& problem : walk.problems) {
        refused = refused || problem.refused;
        EXPECT_GE(problem.fileOffset, 0);
        // The bound is at least 1 so that a problem at offset 0 is allowed in an empty file, where
        // a size of 0 would leave no valid offset.
        EXPECT_LT(problem.fileOffset, std::max<int64_t>(walk.size, 1));
    }
    EXPECT_EQ(refused, read != 0);
    // The roots are compared only for accepted files, because the walk goes on loading sound
    // sections after a refusal. Tables are compared by presence, since each reader fills a root of
    // its own and the addresses differ.
    if (read == 0) {
        EXPECT_EQ(walk.stoppedAt, -1);
        EXPECT_EQ(walk.root->sumPos, root->sumPos);
        EXPECT_EQ(walk.root->recType != nullptr, root->recType != nullptr);
        EXPECT_EQ(walk.root->recDes != nullptr, root->recDes != nullptr);
        EXPECT_EQ(walk.root->drvTable != nullptr, root->drvTable != nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(dbWalkFile, walkAgreement, testing::ValuesIn(agreementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Every kind of section shown as what it is ------------------------------------

template <typename Contents> size_t contentsIndex() {
    // The index is taken from a variant made to hold Contents, so the expectations follow when the
    // alternatives are reordered. A type that is no alternative, or occurs twice among them, does
    // not compile.
    return dbSectionContents(std::in_place_type<Contents>).index();
}

// A kind whose entry names another type, or takes it by another type's
// steps, shows up here as the wrong name or the wrong contents.
TEST(dbWalkFile, showsEverySectionTypeUnderItsNameAsWhatItHolds) {
    struct kindCase {
        int16_t type;
        const char* name;
        size_t contents;
    };
    // The rows stand in file order: the first eleven match the sections of the complete file, the
    // last three those appended below. A section added to the complete file needs a row here too.
    // The rows with std::monostate are the kinds that have no contents to show.
    const kindCase kinds[] = {
        {SDR_TYPENAMES, "SDR_TYPENAMES", contentsIndex<const recTypeTable*>()},
        {SDR_RECDES, "SDR_RECDES", contentsIndex<const recDesTable*>()},
        {SDR_SKIPPED, "SDR_SKIPPED", contentsIndex<std::monostate>()},
        {SDR_GLOBALMENUS, "SDR_GLOBALMENUS", contentsIndex<const globalMenuTable*>()},
        {SDR_CONVMENU, "SDR_CONVMENU", contentsIndex<const choiceList*>()},
        {SDR_RECMENUS, "SDR_RECMENUS", contentsIndex<const recMenusTable*>()},
        {SDR_DEVMENUS, "SDR_DEVMENUS", contentsIndex<const devMenuTable*>()},
        {SDR_DEVSUP, "SDR_DEVSUP", contentsIndex<const devSupTable*>()},
        {SDR_VALTABLES, "SDR_VALTABLES", contentsIndex<const valTableList*>()},
        {SDR_DRIVERS, "SDR_DRIVERS", contentsIndex<const driverTable*>()},
        {SDR_ALLSUMS, "SDR_ALLSUMS", contentsIndex<dbSummaryText>()},
        {SDR_RECORDS, "SDR_RECORDS", contentsIndex<dbRecordSectionFacts>()},
        {SDR_RECSUP, "SDR_RECSUP", contentsIndex<std::monostate>()},
        {SDR_UNASSIGNED, "SDR_UNASSIGNED", contentsIndex<std::monostate>()},
    };
    fileBuilder file = fixture::completeFile();
    file.records(fixture::aiIndex, fixture::aiType().recSize, {aiImage("ai1")});
    file.recordSupport();
    file.raw(SDR_UNASSIGNED, {1});
    dbFileWalk walk;
    walkQuietly(file.bytes(), walk);

    ASSERT_EQ(walk.sections.size(), std::size(kinds));
    for (size_t i = 0; i < walk.sections.size(); ++i) {
        const dbSectionReport& section = walk.sections[i];
        SCOPED_TRACE(kinds[i].name);
        EXPECT_EQ(section.type, kinds[i].type);
        EXPECT_STREQ(sectionTypeName(section.type), kinds[i].name);
        EXPECT_EQ(section.contents.index(), kinds[i].contents);
    }
    EXPECT_EQ(sectionTypeName(-1), nullptr);
    EXPECT_EQ(sectionTypeName(SDR_NTYPES), nullptr);
}

// ---- Every problem of a file damaged in several places ----------------------------

TEST(dbWalkFile, findsEveryDamageOfAFileDamagedInSeveralPlaces) {
    fileBuilder file = fixture::completeFile();
    constexpr size_t recordMenus = 5;
    constexpr size_t firstDrivers = 9;
    // The record type menus claim a count that is not the record type count.
    file.at(recordMenus).body.patchU32(0, 7);
    file.drivers({"drvSecond"}); // 11: a second driver table
    file.raw(13, {1, 2, 3, 4});  // 12: a type without a handler
    const uint32_t recSize = fixture::aiType().recSize;
    file.records(fixture::aiIndex, static_cast<int32_t>(recSize),
                 {aiImage("ai1"), aiImage("ai1")}); // 13: a record given twice
    file.records(fixture::aiIndex, static_cast<int32_t>(recSize),
                 {aiImage("ai2"), byteVector(recSize, 'n')}); // 14: an unterminated name
    file.summary("another site");                             // 15: disagrees with the first
    file.drivers({"drvAfter"});                               // 16: discarded, no damage inside
    file.trailing({1, 2, 3});

    dbFileWalk walk;
    walkQuietly(file.bytes(), walk);

    struct expected {
        int section;
        int64_t fileOffset;
        bool refused;
        int32_t status;
    };
    const auto bodyAt = [&](size_t section, int64_t bodyOffset) {
        return offsetOf(file, section) + static_cast<int64_t>(kymsdr::headerSize) + bodyOffset;
    };
    // The order is that of the file. A discarded section is reported at the start of its header, a
    // bad type at header byte 8. In sections 13 and 14 the first image starts at body byte 24, so
    // 24 + recSize is the start of the second image, the one at fault: with a recSize of 200 that
    // would be byte 224.
    const std::vector<expected> wanted = {
        {5, bodyAt(recordMenus, 0), true, S_sdr_outOfBounds},
        {11, offsetOf(file, 11), false, 0},
        {12, offsetOf(file, 12) + 8, true, S_sdr_noSdrType},
        {13, bodyAt(13, 24 + recSize), false, 0},
        {14, bodyAt(14, 24 + recSize), true, S_sdr_outOfBounds},
        {15, bodyAt(15, 0), true, S_sdr_sumMismatch},
        {16, offsetOf(file, 16), false, 0},
    };
    ASSERT_EQ(walk.problems.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE("problem " + std::to_string(i) + ": " + walk.problems[i].message);
        EXPECT_EQ(walk.problems[i].section, wanted[i].section);
        EXPECT_EQ(walk.problems[i].fileOffset, wanted[i].fileOffset);
        EXPECT_EQ(walk.problems[i].refused, wanted[i].refused);
        EXPECT_EQ(walk.problems[i].status, wanted[i].status);
    }
    EXPECT_EQ(walk.readerStatus, S_sdr_outOfBounds); // the first refusal
    // The three trailing bytes give a note and no problem. Index 17 is one past the last section,
    // so offsetOf returns the end of the sections, where those bytes begin.
    ASSERT_EQ(walk.notes.size(), 1u);
    EXPECT_EQ(walk.notes[0].fileOffset, offsetOf(file, 17));
    // The value -1 means that the walk was not cut short: the damage lies in bodies and in one
    // type number, and every length still leads to the next header.
    EXPECT_EQ(walk.stoppedAt, -1);

    // Every section was read, and what was sound loaded after the first refusal.
    ASSERT_EQ(walk.sections.size(), 17u);
    EXPECT_EQ(walk.sections[recordMenus].fate, dbSectionFate::refused);
    EXPECT_EQ(walk.sections[firstDrivers].fate, dbSectionFate::loaded);
    EXPECT_EQ(walk.sections[11].fate, dbSectionFate::discarded);
    EXPECT_EQ(walk.root->choiceRec, nullptr);
    ASSERT_NE(walk.root->drvTable, nullptr);
    EXPECT_STREQ(walk.root->drvTable->names[0], "drvVme");
    dbCursor cursor;
    dbInitCursor(walk.root.get(), &cursor);
    // The record is found although section 13 gave it twice, because a repeated name does not
    // refuse the section.
    EXPECT_EQ(dbLookupRecord(&cursor, "ai1"), 0);
    EXPECT_NE(dbLookupRecord(&cursor, "ai2"), 0); // its section was refused whole
    dbFinishCursor(&cursor);
}

TEST(dbWalkFile, showsWhatADiscardedSectionHoldsWithoutLoadingIt) {
    fileBuilder file = fixture::completeFile();
    // The empty slot has to survive: the table shown must still have two entries, the second of
    // them a null pointer.
    file.drivers({"drvSecond", std::nullopt});
    dbFileWalk walk;
    walkQuietly(file.bytes(), walk);

    const dbSectionReport& second = walk.sections.back();
    EXPECT_EQ(second.fate, dbSectionFate::discarded);
    const auto* drivers = std::get_if<const driverTable*>(&second.contents);
    ASSERT_NE(drivers, nullptr);
    ASSERT_EQ((*drivers)->names.size(), 2u);
    EXPECT_STREQ((*drivers)->names[0], "drvSecond");
    EXPECT_EQ((*drivers)->names[1], nullptr);
    // What is shown must be a table of its own, because the root keeps the first one.
    EXPECT_NE(*drivers, walk.root->drvTable.get());
    EXPECT_STREQ(walk.root->drvTable->names[0], "drvVme");
    EXPECT_EQ(walk.readerStatus, 0);
    EXPECT_EQ(walk.problems.size(), 1u);
}

// ---- Where the walk stops, and where it goes on -------------------------------------

struct stopCase {
    const char* name;
    std::function<void(kymsdr::section&)> damage;
    int64_t within; // byte of the header the problem names
    int section;    // of the problem: -1 when the header is not believed to be one
    int32_t status;
};

void PrintTo(const stopCase& c, std::ostream* out) {
    *out << c.name;
}

// The third value follows the header layout: magic at byte 0, length at 4, type at 8. A length of
// 1 << 20, or 1048576, lies far beyond the end of these small files.
const stopCase stopCases[] = {
    {"wrongMagic", [](kymsdr::section& s) { s.magic = 0x12345678; }, 0, -1, S_sdr_badMagic},
    {"negativeLength", [](kymsdr::section& s) { s.length = -1; }, 4, 2, S_sdr_readFail},
    {"lengthBeyondTheFile", [](kymsdr::section& s) { s.length = 1 << 20; }, 4, 2, S_sdr_readFail},
    {"badTypeAndNoLength",
     [](kymsdr::section& s) {
         // Both fields are bad, yet the one problem names the type, so the type is judged before
         // the length. It is the length that stops the walk: a bad type with a sound length does
         // not, as the last test of this file shows.
         s.type = 99;
         s.length = INT32_MAX;
     },
     8, 2, S_sdr_badType},
};

class walkStop : public testing::TestWithParam<stopCase> {};

TEST_P(walkStop, stopsAtAHeaderItCannotTrustAndSaysWhere) {
    const stopCase& c = GetParam();
    fileBuilder file;
    file.typeNames({std::nullopt, "ai"});
    file.drivers({"drvVme"});
    file.skipped({1, 2, 3, 4});
    // The section to damage is the last one only until another is added, so this has to come
    // before the next call.
    c.damage(file.last());
    file.drivers({"drvNeverRead"});
    dbFileWalk walk;
    walkQuietly(file.bytes(), walk);

    EXPECT_EQ(walk.stoppedAt, offsetOf(file, 2));
    ASSERT_EQ(walk.problems.size(), 1u);
    EXPECT_EQ(walk.problems[0].section, c.section);
    EXPECT_EQ(walk.problems[0].fileOffset, offsetOf(file, 2) + c.within);
    EXPECT_EQ(walk.problems[0].status, c.status);
    // A header with a wrong magic is not taken for a section, so only the two sound ones count.
    // With a good magic the third is listed too, although the walk stops there.
    EXPECT_EQ(walk.sections.size(), c.section < 0 ? 2u : 3u);
    EXPECT_STREQ(walk.root->drvTable->names[0], "drvVme");
}

INSTANTIATE_TEST_SUITE_P(dbWalkFile, walkStop, testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(dbWalkFile, goesOnAfterAHeaderWhoseLengthStillSaysWhereTheNextOneIs) {
    fileBuilder file;
    file.skipped({});           // length 0: refused, the next header follows at once
    file.raw(14, {1, 2, 3, 4}); // a bad type of a sound length
    file.drivers({"drvVme"});
    dbFileWalk walk;
    walkQuietly(file.bytes(), walk);

    // An empty body and a bad type are both refused, but neither hides where the next header
    // starts, so the walk goes on.
    EXPECT_EQ(walk.stoppedAt, -1);
    ASSERT_EQ(walk.problems.size(), 2u);
    EXPECT_EQ(walk.problems[0].status, S_sdr_readFail);
    EXPECT_EQ(walk.problems[1].status, S_sdr_badType);
    EXPECT_EQ(walk.readerStatus, S_sdr_readFail);
    ASSERT_EQ(walk.sections.size(), 3u);
    EXPECT_EQ(walk.sections[2].fate, dbSectionFate::loaded);
    ASSERT_NE(walk.root->drvTable, nullptr);
}

} // namespace
