// The entry cursor: creation, copying, release and the selection of record types.
#include "dbStaticLib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A root whose record type name table has the given slots (null: empty slot).
std::unique_ptr<dbRoot> rootWithTypes(std::vector<const char*> names) {
    std::unique_ptr<dbRoot> root(dbNewRoot());
    root->recType = std::make_unique<recTypeTable>();
    root->recType->count = static_cast<int32_t>(names.size());
    root->recType->names = std::move(names);
    return root;
}

std::vector<int> walkIndexes(dbCursor* cursor) {
    std::vector<int> visited;
    for (int32_t status = dbFirstRecType(cursor); status == 0; status = dbNextRecType(cursor)) {
        visited.push_back(cursor->recTypeIndex);
    }
    return visited;
}

TEST(recordTypes, walkVisitsEverySlotFromOneAndEndsWithoutType) {
    auto root = rootWithTypes({"zero", "ai", nullptr, "bo", "calc"});
    dbCursor* cursor = dbNewCursor(root.get());
    EXPECT_EQ(walkIndexes(cursor), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(cursor->recTypeIndex, 0);
    EXPECT_EQ(dbGetNRecTypes(cursor), 4);
    dbDeleteCursor(cursor);
}

TEST(recordTypes, lookupMatchesExactNamesAndNeverSlotZero) {
    auto root = rootWithTypes({"ai", "ai", nullptr, "bo", "Calc"});
    dbCursor cursor;
    dbInitCursor(root.get(), &cursor);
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
        cursor.recTypeIndex = 2;
        EXPECT_EQ(dbLookupRecType(&cursor, c.name), c.status) << c.name;
        EXPECT_EQ(cursor.recTypeIndex, c.index) << c.name;
    }
    // Slot 0 holds a name but is never a record type.
    auto onlyZero = rootWithTypes({"ai"});
    dbCursor other;
    dbInitCursor(onlyZero.get(), &other);
    EXPECT_EQ(dbLookupRecType(&other, "ai"), S_dbStatic_noRecType);
    dbFinishCursor(&other);
    dbFinishCursor(&cursor);
}

TEST(recordTypes, noRecordTypesEitherByCountOrWithoutNames) {
    auto countOne = rootWithTypes({"slot0"});
    std::unique_ptr<dbRoot> noNames(dbNewRoot());
    for (dbRoot* root : {countOne.get(), noNames.get()}) {
        dbCursor cursor;
        dbInitCursor(root, &cursor);
        EXPECT_EQ(dbLookupRecType(&cursor, "ai"), S_dbStatic_noRecType);
        EXPECT_EQ(dbFirstRecType(&cursor), 0);
        EXPECT_EQ(cursor.recTypeIndex, 1);
        EXPECT_EQ(dbGetRecTypeName(&cursor), nullptr);
        EXPECT_EQ(dbNextRecType(&cursor), S_dbStatic_noRecType);
        EXPECT_EQ(cursor.recTypeIndex, 0);
        EXPECT_EQ(dbGetNRecTypes(&cursor), 0);
        dbFinishCursor(&cursor);
    }
}

TEST(recordTypes, countOfZeroHoldsNoRecordTypes) {
    auto root = rootWithTypes({});
    dbCursor cursor;
    dbInitCursor(root.get(), &cursor);
    EXPECT_EQ(dbGetNRecTypes(&cursor), 0);
    EXPECT_EQ(dbLookupRecType(&cursor, "ai"), S_dbStatic_noRecType);
    // The first step of a walk always gives index 1; the next one ends it.
    EXPECT_EQ(walkIndexes(&cursor), (std::vector<int>{1}));
    dbFinishCursor(&cursor);
}

TEST(recordTypes, walkOverMoreSlotsThanACursorIndexEnds) {
    std::vector<const char*> names(40000, "t");
    auto root = rootWithTypes(names);
    dbCursor cursor;
    dbInitCursor(root.get(), &cursor);
    const auto visited = walkIndexes(&cursor);
    ASSERT_EQ(visited.size(), 32767u);
    EXPECT_EQ(visited.back(), 32767);
    EXPECT_EQ(cursor.recTypeIndex, 0);
    dbFinishCursor(&cursor);
}

TEST(recordTypes, nameOfTheCurrentType) {
    auto root = rootWithTypes({"zero", "ai", nullptr});
    dbCursor cursor;
    dbInitCursor(root.get(), &cursor);
    const struct {
        int16_t index;
        const char* name;
    } cases[] = {{0, nullptr}, {1, "ai"}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        cursor.recTypeIndex = c.index;
        const char* name = dbGetRecTypeName(&cursor);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.index;
        } else {
            EXPECT_STREQ(name, c.name) << c.index;
        }
    }
    dbFinishCursor(&cursor);
}

TEST(recordTypes, selectingATypeClearsRecordAndField) {
    auto root = rootWithTypes({"zero", "ai", "bo"});
    fldDes field{};
    recNode node;
    uint8_t value = 0;
    for (auto select : {+[](dbCursor* c) { return dbLookupRecType(c, "bo"); },
                        +[](dbCursor* c) { return dbFirstRecType(c); },
                        +[](dbCursor* c) { return dbNextRecType(c); }}) {
        dbCursor cursor;
        dbInitCursor(root.get(), &cursor);
        cursor.recTypeIndex = 1;
        cursor.recNode = &node;
        cursor.fldDes = &field;
        cursor.fieldData = &value;
        cursor.fieldIndex = 3;
        EXPECT_EQ(select(&cursor), 0);
        EXPECT_EQ(cursor.recNode, nullptr);
        EXPECT_EQ(cursor.fldDes, nullptr);
        EXPECT_EQ(cursor.fieldData, nullptr);
        EXPECT_EQ(cursor.fieldIndex, 0);
        dbFinishCursor(&cursor);
    }
}

TEST(cursor, copyTakesThePositionButNoScratch) {
    auto root = rootWithTypes({"zero", "ai"});
    fldDes field{};
    recNode node;
    uint8_t value = 0;
    dbCursor* source = dbNewCursor(root.get());
    EXPECT_EQ(source->root, root.get());
    source->recTypeIndex = 1;
    source->recNode = &node;
    source->fldDes = &field;
    source->fieldData = &value;
    source->fieldIndex = 7;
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
    dbCursor cursor;
    dbInitCursor(root.get(), &cursor);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbCopyRecdes(&cursor), -1);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("../dbStaticLib line "), std::string::npos) << report;
    EXPECT_NE(report.find(": dbCopyRecdes not implemented\n"), std::string::npos) << report;
    dbFinishCursor(&cursor);
}

} // namespace
