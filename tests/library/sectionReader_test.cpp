// The checked reader of section bodies: what a problem says and where it
// lies, and the views that a checked structure or array gives.
#include "read/sectionReader.h"
#include "read/sectionSteps.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A 12-byte body: a word 8, then two words 0x11223344 and 0x55667788.
const std::vector<uint8_t> body = {8, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};

// The problem a read gave, or none when it gave a value.
template <typename Value> std::optional<sectionProblem> problemOf(const decoded<Value>& result) {
    // The explicit optional gives both branches one type, and the result no longer depends on
    // Value, so reads of structures, arrays, texts and numbers all fit the one function pointer
    // type of the case table.
    return result ? std::nullopt : std::optional<sectionProblem>(result.problem());
}

TEST(sectionReader, checkedViewsReadTheirMembers) {
    sectionReader reader(body, SDR_DRIVERS);
    // The word at 0 holds 8, so the one-element array is read at offset 8, not at the word itself.
    const auto words = reader.offsets(0, 1, "offset word", "word array");
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 1u);
    EXPECT_EQ((*words)[0], 0x55667788u);
    // Member offsets count from the start of the structure, not of the body: u16<2> takes bytes 6
    // and 7, 0x22 and 0x11, which give 0x1122 with the low byte first.
    const auto halves = reader.structure<8>(4, "pair");
    ASSERT_TRUE(halves);
    EXPECT_EQ(halves->offset(), 4u);
    EXPECT_EQ(halves->u16<2>(), 0x1122);
    EXPECT_EQ(halves->i32<4>(), 0x55667788);
    // Offset 200 is far outside the body, yet with no elements to read it is not refused.
    EXPECT_TRUE(reader.array<int16_t>(200, -3, "negative count is empty"));
    const auto block = reader.bytes(4, 8, "block");
    ASSERT_TRUE(block);
    // The view points into the body itself instead of holding a copy, so the body has to outlive
    // it.
    EXPECT_EQ(block->data(), body.data() + 4);
    EXPECT_EQ(block->size(), 8u);
}

TEST(sectionReader, arraysIterateTheirElementsInOrder) {
    sectionReader reader(body, SDR_DRIVERS);
    const auto words = reader.array<uint32_t>(0, 3, "words");
    ASSERT_TRUE(words);
    std::vector<uint32_t> seen;
    for (const uint32_t word : *words) {
        seen.push_back(word);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{8, 0x11223344, 0x55667788}));
    // Each word splits into its low half first: 0x11223344 at offset 4 gives 0x3344, then 0x1122.
    const auto halves = reader.array<int16_t>(4, 4, "halves");
    ASSERT_TRUE(halves);
    EXPECT_EQ(std::vector<int16_t>(halves->begin(), halves->end()),
              (std::vector<int16_t>{0x3344, 0x1122, 0x7788, 0x5566}));
    // Offset 12 is one past the last byte, which is still a valid place for an empty array.
    const auto empty = reader.array<uint32_t>(12, 0, "nothing");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->begin(), empty->end());
}

// The reads are plain function pointers, so the lambdas in the table must not capture anything.
// bodyOffset is where the refused data would lie: an array reached through an offset word reports
// its own start, not that of the word.
struct problemCase {
    const char* name;
    std::optional<sectionProblem> (*read)(sectionReader&);
    uint32_t bodyOffset;
    const char* detail;
};

// In arrayWrapsAround, 0x40000001 words take 4294967300 bytes, which cut to 32 bits would be 4 and
// would seem to fit at offset 8.
const problemCase problemCases[] = {
    {"structureCrossesTheEnd",
     [](sectionReader& r) { return problemOf(r.structure<8>(8, "pair", 2)); }, 8,
     "pair 2 (8 bytes at offset 8) lies outside the 12-byte body"},
    {"arrayWrapsAround",
     [](sectionReader& r) { return problemOf(r.offsets(0, 0x40000001, "offset", "array")); }, 8,
     "array (4294967300 bytes at offset 8) lies outside the 12-byte body"},
    {"offsetWordOutside",
     [](sectionReader& r) { return problemOf(r.offsets(10, 1, "offset", "array")); }, 10,
     "offset (4 bytes at offset 10) lies outside the 12-byte body"},
    {"textWithoutNul", [](sectionReader& r) { return problemOf(r.text(4, "name", 0)); }, 4,
     "name 0 at offset 4 has no terminating NUL inside the 12-byte body"},
    {"blockCrossesTheEnd", [](sectionReader& r) { return problemOf(r.bytes(11, 2, "item", 3)); },
     11, "item 3 (2 bytes at offset 11) lies outside the 12-byte body"},
    {"sharedTooOften",
     [](sectionReader& r) {
         // Twelve units of budget: four arrays of three words spend them all.
         for (int i = 0; i < 4; ++i) {
             if (auto found = problemOf(r.array<uint32_t>(0, 3, "a"))) {
                 // A refusal this early carries offset 0 and the name "a", so the case fails
                 // instead of passing for the wrong array.
                 return found;
             }
         }
         // Bytes 4 to 11 lie inside the body, so only the spent budget can refuse this array.
         return problemOf(r.array<uint32_t>(4, 2, "b", 7));
     },
     4, "b 7 is shared too often: the body of 12 bytes cannot describe so many entries"},
    {"numberAfterAnotherProblem",
     [](sectionReader& r) {
         // A read's problem is its own, whatever failed before it.
         (void)r.u32(20, "earlier");
         // Four bytes from offset 9 would end at 13, one past the body.
         return problemOf(r.i32(9, "count", 1));
     },
     9, "count 1 (4 bytes at offset 9) lies outside the 12-byte body"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// problemCase; without it a failing case would be printed as raw bytes.
void PrintTo(const problemCase& c, std::ostream* out) {
    *out << c.name;
}

class readerProblem : public testing::TestWithParam<problemCase> {};

TEST_P(readerProblem, namesTheSectionTheOffsetAndWhatWasWrong) {
    const problemCase& c = GetParam();
    // Each case gets a new reader, so budget spent in one cannot affect another.
    sectionReader reader(body, SDR_GLOBALMENUS);
    const std::optional<sectionProblem> problem = c.read(reader);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->status, S_sdr_outOfBounds);
    EXPECT_EQ(problem->sectionType, SDR_GLOBALMENUS);
    EXPECT_EQ(problem->bodyOffset, c.bodyOffset);
    // The 4 in the prefix is the number of the section type given to the reader above; the two
    // must change together.
    EXPECT_EQ(problem->message, std::string("dbRead: section type 4 refused: ") + c.detail);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(sectionReader, readerProblem, testing::ValuesIn(problemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(sectionSteps, prerequisitesAreProblemsOfTheWholeSection) {
    dbRoot root;
    const auto missing = missingPrerequisite(root, SDR_DEVSUP);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, S_sdr_noPrereq);
    EXPECT_EQ(missing->message, "dbRead: adj_devSup() precType == NULL");
    EXPECT_FALSE(missingPrerequisite(root, SDR_DRIVERS));
    // An empty table is enough for device support, which only needs it to exist, but records are
    // still refused, now for recDes.
    root.recType = std::make_unique<recTypeTable>();
    EXPECT_FALSE(missingPrerequisite(root, SDR_DEVSUP));
    ASSERT_TRUE(missingPrerequisite(root, SDR_RECORDS));
    EXPECT_EQ(missingPrerequisite(root, SDR_RECORDS)->message,
              "dbRead: adj_dbRecords() recDes == NULL");
}

} // namespace
