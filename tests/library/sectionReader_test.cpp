// The checked reader of section bodies: what a problem says and where it
// lies, and the views that a checked structure or array gives.
#include "read/sectionReader.h"
#include "read/sectionSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A 12-byte body: a word 8, then two words 0x11223344 and 0x55667788.
const std::vector<uint8_t> body = {8, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};

TEST(sectionReader, checkedViewsReadTheirMembers) {
    sectionReader reader(body, SDR_DRIVERS);
    const auto words = reader.offsets(0, 1, "offset word", "word array");
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 1u);
    EXPECT_EQ((*words)[0], 0x55667788u);
    const auto halves = reader.structure<8>(4, "pair");
    ASSERT_TRUE(halves);
    EXPECT_EQ(halves->offset(), 4u);
    EXPECT_EQ(halves->u16<2>(), 0x1122);
    EXPECT_EQ(halves->i32<4>(), 0x55667788);
    EXPECT_TRUE(reader.array<int16_t>(200, -3, "negative count is empty"));
}

struct problemCase {
    const char* name;
    bool (*read)(sectionReader&);
    uint32_t bodyOffset;
    const char* detail;
};

const problemCase problemCases[] = {
    {"structureCrossesTheEnd",
     [](sectionReader& r) { return r.structure<8>(8, "pair", 2).has_value(); }, 8,
     "pair 2 (8 bytes at offset 8) lies outside the 12-byte body"},
    {"arrayWrapsAround",
     [](sectionReader& r) { return r.offsets(0, 0x40000001, "offset", "array").has_value(); }, 8,
     "array (4294967300 bytes at offset 8) lies outside the 12-byte body"},
    {"offsetWordOutside",
     [](sectionReader& r) { return r.offsets(10, 1, "offset", "array").has_value(); }, 10,
     "offset (4 bytes at offset 10) lies outside the 12-byte body"},
    {"textWithoutNul",
     [](sectionReader& r) {
         const char* text = nullptr;
         return r.text(4, text, "name", 0);
     },
     4, "name 0 at offset 4 has no terminating NUL inside the 12-byte body"},
    {"sharedTooOften",
     [](sectionReader& r) {
         // Twelve units of budget: four arrays of three words spend them all.
         for (int i = 0; i < 4; ++i) {
             if (!r.array<uint32_t>(0, 3, "a")) {
                 return false;
             }
         }
         return r.array<uint32_t>(4, 2, "b", 7).has_value();
     },
     4, "b 7 is shared too often: the body of 12 bytes cannot describe so many entries"},
};

void PrintTo(const problemCase& c, std::ostream* out) {
    *out << c.name;
}

class readerProblem : public testing::TestWithParam<problemCase> {};

TEST_P(readerProblem, namesTheSectionTheOffsetAndWhatWasWrong) {
    const problemCase& c = GetParam();
    sectionReader reader(body, SDR_GLOBALMENUS);
    EXPECT_FALSE(c.read(reader));
    const sectionProblem problem = reader.problem();
    EXPECT_EQ(problem.status, S_sdr_outOfBounds);
    EXPECT_EQ(problem.sectionType, SDR_GLOBALMENUS);
    EXPECT_EQ(problem.bodyOffset, c.bodyOffset);
    EXPECT_EQ(problem.message, std::string("dbRead: section type 4 refused: ") + c.detail);
}

INSTANTIATE_TEST_SUITE_P(sectionReader, readerProblem, testing::ValuesIn(problemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(sectionReader, theFirstProblemIsKept) {
    sectionReader reader(body, SDR_RECORDS);
    reader.fail(4, "first");
    reader.fail(8, "second");
    EXPECT_EQ(reader.problem().bodyOffset, 4u);
    EXPECT_EQ(reader.problem().message, "dbRead: section type 1 refused: first");
}

TEST(sectionSteps, prerequisitesAreProblemsOfTheWholeSection) {
    dbRoot root;
    const auto missing = missingPrerequisite(root, SDR_DEVSUP);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, S_sdr_noPrereq);
    EXPECT_EQ(missing->message, "dbRead: adj_devSup() precType == NULL");
    EXPECT_FALSE(missingPrerequisite(root, SDR_DRIVERS));
    root.recType = std::make_unique<recTypeTable>();
    EXPECT_FALSE(missingPrerequisite(root, SDR_DEVSUP));
    ASSERT_TRUE(missingPrerequisite(root, SDR_RECORDS));
    EXPECT_EQ(missingPrerequisite(root, SDR_RECORDS)->message,
              "dbRead: adj_dbRecords() recDes == NULL");
}

} // namespace
