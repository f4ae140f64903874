// The entry cursor: creation, copying, release and the selection of record types.
#include "dbHandles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A root whose record type name table has the given slots (null: empty slot).
ownedRoot rootWithTypes(std::vector<const char*> names) {
    // The count covers slot 0 too, so {"zero", "ai"} gives a count of 2 but one record type. It
    // has to be taken before the move on the next line empties the vector. The table holds bare
    // pointers, so the texts must outlive the root; the tests pass string literals.
    ownedRoot root = newOwnedRoot();
    root->recType = std::make_unique<recTypeTable>();
    root->recType->count = static_cast<int32_t>(names.size());
    root->recType->names = std::move(names);
    return root;
}

// Collects the index after each successful step. The loop ends at the first status other than 0,
// so the callers can then check where a finished walk leaves the cursor.
std::vector<int> walkIndexes(dbCursor* cursor) {
    std::vector<int> visited;
    for (int32_t status = dbFirstRecType(cursor); status == 0; status = dbNextRecType(cursor)) {
        visited.push_back(cursor->recTypeIndex);
    }
    return visited;
}

// The empty slot 2 is visited like the others: a walk goes by index, not by name. Five slots give
// four types because slot 0 is not counted.
TEST(recordTypes, walkVisitsEverySlotFromOneAndEndsWithoutType) {
    auto root = rootWithTypes({"zero", "ai", nullptr, "bo", "calc"});
    ownedCursor cursor(root.get());
    // The parentheses around the vector keep the commas in its braces from being taken as separate
    // macro arguments.
    EXPECT_EQ(walkIndexes(cursor.get()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(cursor->recTypeIndex, 0);
    EXPECT_EQ(dbGetNRecTypes(cursor.get()), 4);
}

TEST(recordTypes, lookupMatchesExactNamesAndNeverSlotZero) {
    // "ai" stands in slots 0 and 1, so an answer of 1 shows that the search starts after slot 0.
    // To find "bo" the search must also get past the empty slot 2.
    auto root = rootWithTypes({"ai", "ai", nullptr, "bo", "Calc"});
    ownedCursor cursor(root.get());
    const struct {
        const char* name;
        int32_t status;
        int index;
    } cases[] = {
        {"ai", 0, 1},
        {"bo", 0, 3},
        {"Calc", 0, 4},
        {"calc", S_dbStatic_noRecType, 0},
        {"b", S_dbStatic_noRecType, 0},
        {"", S_dbStatic_noRecType, 0},
    };
    for (const auto& c : cases) {
        // Starts from a selected type, so that a failed lookup is seen to reset the index to 0
        // rather than leave the old selection.
        cursor->recTypeIndex = 2;
        EXPECT_EQ(dbLookupRecType(cursor.get(), c.name), c.status) << c.name;
        EXPECT_EQ(cursor->recTypeIndex, c.index) << c.name;
    }
    // Slot 0 holds a name but is never a record type.
    auto onlyZero = rootWithTypes({"ai"});
    ownedCursor other(onlyZero.get());
    EXPECT_EQ(dbLookupRecType(other.get(), "ai"), S_dbStatic_noRecType);
}

// A root without a name table behaves like one whose table has just slot 0. The first step still
// succeeds with index 1, so a caller must expect a null name there; the next step ends the walk
// and resets the index.
TEST(recordTypes, noRecordTypesEitherByCountOrWithoutNames) {
    auto countOne = rootWithTypes({"slot0"});
    ownedRoot noNames = newOwnedRoot();
    for (dbRoot* root : {countOne.get(), noNames.get()}) {
        ownedCursor cursor(root);
        EXPECT_EQ(dbLookupRecType(cursor.get(), "ai"), S_dbStatic_noRecType);
        EXPECT_EQ(dbFirstRecType(cursor.get()), 0);
        EXPECT_EQ(cursor->recTypeIndex, 1);
        EXPECT_EQ(dbGetRecTypeName(cursor.get()), nullptr);
        EXPECT_EQ(dbNextRecType(cursor.get()), S_dbStatic_noRecType);
        EXPECT_EQ(cursor->recTypeIndex, 0);
        EXPECT_EQ(dbGetNRecTypes(cursor.get()), 0);
    }
}

TEST(recordTypes, countOfZeroHoldsNoRecordTypes) {
    // With no slots at all, leaving out slot 0 must give 0 types, not -1.
    auto root = rootWithTypes({});
    ownedCursor cursor(root.get());
    EXPECT_EQ(dbGetNRecTypes(cursor.get()), 0);
    EXPECT_EQ(dbLookupRecType(cursor.get(), "ai"), S_dbStatic_noRecType);
    // The first step of a walk always gives index 1; the next one ends it.
    EXPECT_EQ(walkIndexes(cursor.get()), (std::vector<int>{1}));
}

TEST(recordTypes, walkOverMoreSlotsThanACursorIndexEnds) {
    // 32767 is the largest signed 16-bit value. The walk has to stop after it, although 40000
    // slots exist, instead of wrapping to a negative index and running on.
    std::vector<const char*> names(40000, "t");
    auto root = rootWithTypes(names);
    ownedCursor cursor(root.get());
    const auto visited = walkIndexes(cursor.get());
    ASSERT_EQ(visited.size(), 32767u);
    EXPECT_EQ(visited.back(), 32767);
    EXPECT_EQ(cursor->recTypeIndex, 0);
}

TEST(recordTypes, nameOfTheCurrentType) {
    auto root = rootWithTypes({"zero", "ai", nullptr});
    ownedCursor cursor(root.get());
    // With three slots, index 2 is an empty slot, 3 lies just past the end and -1 before the
    // start. Slot 0 has a text but still yields null.
    const struct {
        int16_t index;
        const char* name;
    } cases[] = {{0, nullptr}, {1, "ai"}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        cursor->recTypeIndex = c.index;
        const char* name = dbGetRecTypeName(cursor.get());
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.index;
        } else {
            EXPECT_STREQ(name, c.name) << c.index;
        }
    }
}

TEST(recordTypes, selectingATypeClearsRecordAndField) {
    auto root = rootWithTypes({"zero", "ai", "bo"});
    fldDes field{};
    recNode node;
    uint8_t value = 0;
    // The unary plus turns each lambda into a plain function pointer, which gives the braced list
    // one common type to loop over.
    for (auto select : {+[](dbCursor* c) { return dbLookupRecType(c, "bo"); },
                        +[](dbCursor* c) { return dbFirstRecType(c); },
                        +[](dbCursor* c) { return dbNextRecType(c); }}) {
        ownedCursor cursor(root.get());
        // Starting at type 1 of 2 leaves dbNextRecType a type to move to, so all three selections
        // succeed.
        cursor->recTypeIndex = 1;
        cursor->recNode = &node;
        cursor->fldDes = &field;
        cursor->fieldData = &value;
        cursor->fieldIndex = 3;
        EXPECT_EQ(select(cursor.get()), 0);
        EXPECT_EQ(cursor->recNode, nullptr);
        EXPECT_EQ(cursor->fldDes, nullptr);
        EXPECT_EQ(cursor->fieldData, nullptr);
        EXPECT_EQ(cursor->fieldIndex, 0);
    }
}

TEST(cursor, copyTakesThePositionButNoScratch) {
    auto root = rootWithTypes({"zero", "ai"});
    fldDes field{};
    recNode node;
    uint8_t value = 0;
    // Both cursors come from the heap and are released by hand at the end of the test. Their
    // pointers to the locals above are borrowed.
    dbCursor* source = dbNewCursor(root.get());
    EXPECT_EQ(source->root, root.get());
    source->recTypeIndex = 1;
    source->recNode = &node;
    source->fldDes = &field;
    source->fieldData = &value;
    source->fieldIndex = 7;
    // Copying changes the source as well: its buffer is given up, so a pointer into that buffer
    // must not be used afterwards.
    source->textBuffer = std::make_unique<char[]>(100);

    dbCursor* copy = dbCopyCursor(source);
    EXPECT_EQ(copy->root, root.get());
    EXPECT_EQ(copy->recTypeIndex, 1);
    EXPECT_EQ(copy->recNode, &node);
    EXPECT_EQ(copy->fldDes, &field);
    EXPECT_EQ(copy->fieldData, &value);
    EXPECT_EQ(copy->fieldIndex, 7);
    EXPECT_EQ(copy->textBuffer, nullptr);
    EXPECT_EQ(source->textBuffer, nullptr); // released from the source
    dbDeleteCursor(copy);
    dbDeleteCursor(source);
}

TEST(cursor, initClearsEverythingAndClearKeepsRootAndScratch) {
    auto root = rootWithTypes({"zero", "ai"});
    dbCursor cursor;
    dbInitCursor(root.get(), &cursor);
    cursor.recTypeIndex = 1;
    cursor.fieldIndex = 2;
    cursor.textBuffer = std::make_unique<char[]>(100);
    // The address is kept to show that clearing leaves the same buffer in place instead of
    // allocating another.
    char* buffer = cursor.textBuffer.get();
    dbClearCursor(&cursor);
    EXPECT_EQ(cursor.root, root.get());
    EXPECT_EQ(cursor.recTypeIndex, 0);
    EXPECT_EQ(cursor.fieldIndex, 0);
    EXPECT_EQ(cursor.textBuffer.get(), buffer);

    dbInitCursor(root.get(), &cursor); // a buffer held before is released, not leaked
    EXPECT_EQ(cursor.textBuffer, nullptr);
    EXPECT_EQ(cursor.root, root.get());
    dbFinishCursor(&cursor);
    dbFinishCursor(&cursor); // twice releases nothing twice
}

TEST(cursor, copyRecdesIsNotAvailable) {
    auto root = rootWithTypes({"zero", "ai"});
    ownedCursor cursor(root.get());
    // Capture has to start before the call, as the report goes to standard error. The checks below
    // look for the parts around the line number, so the test doesn't depend on its value.
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbCopyRecdes(cursor.get()), -1);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("../dbStaticLib line "), std::string::npos) << report;
    EXPECT_NE(report.find(": dbCopyRecdes not implemented\n"), std::string::npos) << report;
}

} // namespace
