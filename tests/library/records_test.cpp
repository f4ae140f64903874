// Record instances: creation and defaults, name order, lookup, walks, renaming, removal.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"
#include "linkValue.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the record calls of the library directly through a cursor: creating, looking up, walking,
// renaming, counting and removing records of a small set of types built in memory.
// loadRecordTypes() gives a root with the types but no records, and a test then sets the type
// index in the cursor, which later calls read and change. The outcome is checked from two sides,
// the linked list of a type read node by node and the names reached through the cursor calls,
// since list and name directory must agree after each change, including a refused one.
kymsdr::fieldSpec field(const std::string& name, int16_t type, int16_t offset, int16_t size,
                        kymsdr::initialBytes initial = {}) {
    return kymsdr::fieldSpec{.prompt = name,
                             .name = name,
                             .offset = offset,
                             .size = size,
                             .fieldType = type,
                             .initial = initial};
}

// The values are positions in the three lists that loadRecordTypes() hands to the builder, with 0
// left empty. A new type needs an entry at the same place in each of them.
enum : int16_t {
    AI = 1,
    BO = 2,
    SMALL = 3,
    EMPTY = 4,
    NODESC = 5,
    BOTH = 6,
    FIRSTEMPTY = 7,
    LATEOUT = 8
};

// Each type exists for a special case of size, links or device choices, and the tests repeat these
// offsets as plain numbers. Moving a field here means changing them there too.
ownedRoot loadRecordTypes() {
    kymsdr::recordTypeSpec ai{.recSize = 200};
    ai.fields = {field("NAME", DBF_STRING, 0, 29),
                 field("DESC", DBF_STRING, 29, 29),
                 field("VAL", DBF_DOUBLE, 64, 8, kymsdr::initialDouble(1.5)),
                 field("DTYP", DBF_DEVICE, 72, 2, kymsdr::initialUshort(1)),
                 field("INP", DBF_INLINK, 80, 48),
                 field("SCAN", DBF_MENU_GLOBAL, 128, 2, kymsdr::initialUshort(3)),
                 field("CHR", DBF_CHAR, 130, 1, kymsdr::initialChar(-2)),
                 field("SHRT", DBF_SHORT, 132, 2, kymsdr::initialShort(-300)),
                 field("LONG", DBF_LONG, 136, 4, kymsdr::initialLong(70000)),
                 field("FLT", DBF_FLOAT, 140, 4, kymsdr::initialFloat(0.5f)),
                 field("FLNK", DBF_FWDLINK, 144, 48)};
    kymsdr::recordTypeSpec bo{.recSize = 100};
    // There is no VAL and no device field: the first serves the lookup of a lone period, the
    // second the link that must stay constant.
    bo.fields = {field("NAME", DBF_STRING, 0, 29), field("OUT", DBF_OUTLINK, 40, 48)};
    // The name fills all 10 bytes, so 9 characters and the NUL are the most it can take.
    kymsdr::recordTypeSpec small{.recSize = 10};
    small.fields = {field("NAME", DBF_STRING, 0, 10)};
    // This type is described, unlike nodesc, but has no room for data, so the two are refused with
    // different statuses.
    kymsdr::recordTypeSpec empty{.recSize = 0};
    kymsdr::recordTypeSpec both{.recSize = 200};
    // OUT comes before INP here, so a test can tell which of two hardware links takes the device
    // link type.
    both.fields = {field("NAME", DBF_STRING, 0, 29), field("OUT", DBF_OUTLINK, 32, 48),
                   field("INP", DBF_INLINK, 80, 48), field("DTYP", DBF_DEVICE, 128, 2)};
    // Same layout as both; only its list of device choices differs, starting with an empty entry.
    kymsdr::recordTypeSpec firstEmpty = both;
    // The later hardware link, OUT, lies past the end of the data.
    kymsdr::recordTypeSpec lateOut{.recSize = 200};
    // OUT would run from 190 to 238 in a record of 200 bytes.
    lateOut.fields = {field("NAME", DBF_STRING, 0, 29), field("INP", DBF_INLINK, 32, 48),
                      field("OUT", DBF_OUTLINK, 190, 48), field("DTYP", DBF_DEVICE, 128, 2)};

    kymsdr::fileBuilder file;
    file.typeNames(
        {std::nullopt, "ai", "bo", "small", "empty", "nodesc", "both", "firstempty", "lateout"});
    file.recordDescriptions(
        {std::nullopt, ai, bo, small, empty, std::nullopt, both, firstEmpty, lateOut});
    // The order matters, as the first choice alone decides the link type of a new record: VME
    // here, not GPIB.
    const kymsdr::devChoiceList vme = {kymsdr::devChoiceSpec{2, "VME"},
                                       kymsdr::devChoiceSpec{5, "GPIB"}};
    // The type bo gets choices too, although it has no device field, to show that choices alone do
    // not change its link.
    file.deviceChoices({std::nullopt, vme, vme, std::nullopt, std::nullopt, std::nullopt,
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{5, "GPIB"}},
                        kymsdr::devChoiceList{std::nullopt, kymsdr::devChoiceSpec{5, "GPIB"}},
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{5, "GPIB"}}});
    return readerTest::loadBuilt(file);
}

// The names of a type's list, checking the backward links on the way.
std::vector<std::string> listedNames(dbRoot* root, int16_t type) {
    std::vector<std::string> names;
    // The list is missing until a record of the type has been created, and counts as empty here.
    const ellList* list = root->recLists->lists[type]->records.get();
    if (list == nullptr) {
        return names;
    }
    const ellNode* previous = nullptr;
    for (const ellNode* link = list->first; link != nullptr; link = link->next) {
        EXPECT_EQ(link->previous, previous);
        // The cast works only while the list node is the first member of recNode. The name is read
        // from the start of the data, where the types used here place NAME.
        names.emplace_back(
            reinterpret_cast<const char*>(reinterpret_cast<const recNode*>(link)->data));
        previous = link;
    }
    // After an empty list previous is still null, so this also checks that last is null then.
    EXPECT_EQ(list->last, previous);
    EXPECT_EQ(list->count, static_cast<int32_t>(names.size()));
    return names;
}

// The names a cursor walk over a type visits.
std::vector<std::string> walkedNames(dbCursor* cursor, int16_t type) {
    std::vector<std::string> names;
    cursor->recTypeIndex = type;
    // Any status other than 0 ends the walk, so a refused type gives an empty result just like a
    // type without records. The cursor is moved by the walk and must be positioned again
    // afterwards.
    for (int32_t s = dbGotoFirstRecord(cursor); s == 0; s = dbGotoNextRecord(cursor)) {
        names.emplace_back(dbCurrentRecordName(cursor));
    }
    return names;
}

class records : public ::testing::Test {
  protected:
    // Sets the type in the cursor before the call, which reads it from there. On success the
    // cursor stays on the new record, and many tests go on from it.
    int32_t create(int16_t type, const std::string& name) {
        cursor->recTypeIndex = type;
        return dbCreateRecord(cursor.get(), name.c_str());
    }
    std::vector<std::string> listed(int16_t type) { return listedNames(root.get(), type); }
    std::vector<std::string> walked(int16_t type) { return walkedNames(cursor.get(), type); }

    // Declared before the cursor, so it is constructed first and destroyed last: the cursor refers
    // to it for its whole life.
    ownedRoot root = loadRecordTypes();
    ownedCursor cursor{root.get()};
};

TEST_F(records, listIsInByteOrderOfNamesWhateverTheCreationOrder) {
    // The names are ordered by byte value, so capitals come before the underscore and that before
    // small letters, and a10 comes before a2 because 1 is less than 2. With signed characters the
    // byte e9 would be negative and its name would move to the front.
    const struct {
        std::vector<std::string> created;
        std::vector<std::string> listed;
    } cases[] = {
        {{"b", "a", "c"}, {"a", "b", "c"}},
        {{"c", "b", "a"}, {"a", "b", "c"}},
        {{"b", "B", "a", "A", "_"}, {"A", "B", "_", "a", "b"}},
        {{"a1", "a10", "a2", "a"}, {"a", "a1", "a10", "a2"}},
        {{"\xe9t\xe9", "zz", "Z"}, {"Z", "zz", "\xe9t\xe9"}}, // bytes compare unsigned
    };
    for (const auto& c : cases) {
        // A root for each row, as the rows reuse names that one root would refuse as duplicates.
        auto fresh = loadRecordTypes();
        ownedCursor local(fresh.get());
        for (const auto& name : c.created) {
            local->recTypeIndex = AI;
            ASSERT_EQ(dbCreateRecord(local.get(), name.c_str()), 0) << name;
            EXPECT_STREQ(dbCurrentRecordName(local.get()), name.c_str());
            // Creating a record selects no field, so a caller has to choose one afterwards.
            EXPECT_EQ(local->fldDes, nullptr);
        }
        EXPECT_EQ(listedNames(fresh.get(), AI), c.listed);
        // The walk through the cursor must give the same order as the nodes themselves.
        EXPECT_EQ(walkedNames(local.get(), AI), c.listed);
    }
}

TEST_F(records, renameMovesTheRecordToItsNewPlace) {
    for (const char* name : {"b", "a", "c"}) {
        ASSERT_EQ(create(AI, name), 0);
    }
    ASSERT_EQ(dbLookupRecord(cursor.get(), "a"), 0);
    // Kept to show that renaming moves this same node from the front of the list to its end, so
    // pointers to it stay valid.
    recNode* node = cursor->recNode;
    ASSERT_EQ(dbChangeRecordName(cursor.get(), "d"), 0);
    EXPECT_EQ(cursor->recNode, node);
    EXPECT_EQ(listed(AI), (std::vector<std::string>{"b", "c", "d"}));
    // A second cursor, so that the failed lookup does not disturb the one on the renamed record.
    ownedCursor probe(root.get());
    EXPECT_EQ(dbLookupRecord(probe.get(), "a"), S_dbStatic_noRecord);
    EXPECT_EQ(dbLookupRecord(probe.get(), "d"), 0);
    EXPECT_EQ(probe->recNode, node);
}

TEST_F(records, renameIsRefusedWithoutChangingAnything) {
    ASSERT_EQ(create(BO, "other"), 0);
    ASSERT_EQ(create(SMALL, "tiny"), 0);
    recNode* tiny = cursor->recNode;
    // Created last, so the cursor is on mine when the loop starts. Each refused rename must leave
    // it there, as the next row depends on it.
    ASSERT_EQ(create(AI, "mine"), 0);
    // A record cannot be renamed to its own name either. The last name has 29 characters, one more
    // than the limit.
    const struct {
        const char* newName;
        int32_t status;
    } cases[] = {
        {"other", S_dbStatic_recExists},
        {"mine", S_dbStatic_recExists},
        {"other.OUT", S_dbStatic_recExists}, // found through the lookup
        {"abcdefghijklmnopqrstuvwxyz123", S_dbStatic_nameTooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dbChangeRecordName(cursor.get(), c.newName), c.status) << c.newName;
        EXPECT_STREQ(dbCurrentRecordName(cursor.get()), "mine");
    }
    // A record of 10 bytes cannot take a name of 10 characters and its NUL.
    cursor->recNode = tiny;
    cursor->recTypeIndex = SMALL;
    EXPECT_EQ(dbChangeRecordName(cursor.get(), "abcdefghij"), S_dbStatic_nameTooLong);
    // Nine characters and the NUL fill the 10 bytes exactly.
    EXPECT_EQ(dbChangeRecordName(cursor.get(), "abcdefghi"), 0);
    // Without a current record there is nothing to rename, and the status says so instead of
    // touching the old node.
    cursor->recNode = nullptr;
    EXPECT_EQ(dbChangeRecordName(cursor.get(), "x"), S_dbStatic_noRecord);
    EXPECT_EQ(listed(AI), (std::vector<std::string>{"mine"}));
    EXPECT_EQ(listed(SMALL), (std::vector<std::string>{"abcdefghi"}));
}

TEST_F(records, renameToAnExistingNameWithAPeriodLeavesBothRecords) {
    ASSERT_EQ(create(AI, "p.q"), 0);
    ASSERT_EQ(create(AI, "r"), 0);
    // The cursor is on r, the record created last. Its new name cannot be found by a lookup
    // because of the period, yet the rename must still be refused.
    EXPECT_EQ(dbChangeRecordName(cursor.get(), "p.q"), S_dbStatic_recExists);
    EXPECT_EQ(listed(AI), (std::vector<std::string>{"p.q", "r"}));
    // The refused rename must leave r in the directory under its old name, not only in the list.
    EXPECT_EQ(dbLookupRecord(cursor.get(), "r"), 0);
}

TEST_F(records, namesOfUpTo28CharactersAndWhatFitsTheData) {
    const std::string name28(28, 'n');
    // Two limits apply: 28 characters for any name, and the size of the data with room for the
    // NUL. Type 0 and type 99 lie outside the known types and NODESC has no description; these
    // three share one status.
    const struct {
        int16_t type;
        std::string name;
        int32_t status;
    } cases[] = {
        {AI, name28, 0},
        {AI, name28 + "x", S_dbStatic_nameTooLong},
        {SMALL, "abcdefghi", 0},
        {SMALL, "abcdefghij", S_dbStatic_nameTooLong},
        {EMPTY, "", S_dbStatic_nameTooLong}, // described, but no byte for even the NUL
        {NODESC, "d", S_dbStatic_noRecType},
        {0, "z", S_dbStatic_noRecType},
        {99, "z", S_dbStatic_noRecType},
    };
    for (const auto& c : cases) {
        cursor->recNode = nullptr;
        EXPECT_EQ(create(c.type, c.name), c.status) << c.name;
        // Only for names over 28 characters is the cursor checked to be left alone; names refused
        // for the size of the data are left out of this check.
        if (c.status == S_dbStatic_nameTooLong && c.name.size() > 28) {
            EXPECT_EQ(cursor->recTypeIndex, c.type); // untouched
        }
    }
    // The refused creations left no entry in either list.
    EXPECT_EQ(listed(AI), (std::vector<std::string>{name28}));
    EXPECT_EQ(listed(SMALL), (std::vector<std::string>{"abcdefghi"}));
}

TEST_F(records, lookupTakesANameAndAnOptionalField) {
    // Exactly 28 characters: 26 letters and two digits.
    const std::string name28 = "abcdefghijklmnopqrstuvwxyz01";
    ASSERT_EQ(create(AI, name28), 0);
    ASSERT_EQ(create(BO, "bo1"), 0);
    // A null record means that the lookup must leave no current record. With S_dbStatic_noField
    // the record was found, so the cursor stays on it and only the field is missing.
    const struct {
        std::string text;
        int32_t status;
        const char* record;
        const char* field;
    } cases[] = {
        {name28 + "23", 0, name28.c_str(), nullptr}, // a longer text is cut to 28
        {name28 + ".DESC", 0, name28.c_str(), "DESC"},
        {"bo1", 0, "bo1", nullptr},
        {"bo1.", S_dbStatic_noField, "bo1", nullptr}, // a lone period: VAL, which bo lacks
        {"bo1.OUT", 0, "bo1", "OUT "},
        {"bo1.XYZ", S_dbStatic_noField, "bo1", nullptr},
        {"bo", S_dbStatic_noRecord, nullptr, nullptr},
        {"nosuch.VAL", S_dbStatic_noRecord, nullptr, nullptr},
        {"", S_dbStatic_noRecord, nullptr, nullptr},
        {".VAL", S_dbStatic_noRecord, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dbLookupRecord(cursor.get(), c.text.c_str()), c.status) << c.text;
        if (c.record == nullptr) {
            EXPECT_EQ(cursor->recNode, nullptr) << c.text;
            continue;
        }
        // An ASSERT, because the name is read through this pointer next.
        ASSERT_NE(cursor->recNode, nullptr) << c.text;
        EXPECT_STREQ(dbCurrentRecordName(cursor.get()), c.record);
        if (c.field != nullptr) {
            // Field names are kept padded with spaces to four characters, so OUT is expected as
            // "OUT " and DESC as it is.
            EXPECT_STREQ(dbCurrentFieldName(cursor.get()), c.field) << c.text;
        } else {
            EXPECT_EQ(cursor->fldDes, nullptr) << c.text;
        }
    }
    // A lone period on a type that has VAL selects it.
    ASSERT_EQ(dbLookupRecord(cursor.get(), (name28 + ".").c_str()), 0);
    EXPECT_STREQ(dbCurrentFieldName(cursor.get()), "VAL ");
    EXPECT_EQ(cursor->recTypeIndex, AI);
}

TEST_F(records, aNameTakenByAnotherTypeLeavesTheCursorOnThatRecord) {
    ASSERT_EQ(create(BO, "shared"), 0);
    // The failed creation below must bring the cursor back to this very node, type index included,
    // so that the caller can see who holds the name.
    recNode* existing = cursor->recNode;
    EXPECT_EQ(create(AI, "shared"), S_dbStatic_recExists);
    EXPECT_EQ(cursor->recNode, existing);
    EXPECT_EQ(cursor->recTypeIndex, BO);
    // The count follows the type index, which the refused creation has set to BO, so it finds the
    // one bo record.
    EXPECT_EQ(dbCountRecords(cursor.get()), 1);
    cursor->recTypeIndex = AI;
    EXPECT_EQ(dbCountRecords(cursor.get()), 0);
}

TEST_F(records, newRecordsCarryTheInitialValues) {
    ASSERT_EQ(create(AI, "ai1"), 0);
    const uint8_t* data = cursor->recNode->data;
    // The first argument only gives the type; its value is replaced by the bytes at the offset.
    // Copying makes the read independent of alignment.
    auto at = [&](auto value, int offset) {
        std::memcpy(&value, data + offset, sizeof value);
        return value;
    };
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "ai1");
    EXPECT_EQ(data[29], 0); // DESC stays empty
    EXPECT_EQ(at(double{}, 64), 1.5);
    EXPECT_EQ(at(uint16_t{}, 72), 1);
    EXPECT_EQ(at(uint16_t{}, 128), 3);
    // Negative values at one and two bytes check that the sign is kept in the narrow fields.
    EXPECT_EQ(at(int8_t{}, 130), -2);
    EXPECT_EQ(at(int16_t{}, 132), -300);
    EXPECT_EQ(at(int32_t{}, 136), 70000);
    EXPECT_EQ(at(float{}, 140), 0.5f);
    // The forward link is a constant 0: type 0, the double 0.0, zero bytes elsewhere.
    const uint8_t* flnk = data + 144;
    EXPECT_EQ(linkGet(flnk, linkLayout::type), 0u);
    EXPECT_EQ(linkGet(flnk, linkLayout::constant::value), 0.0);
    // The double 0.0 consists of zero bytes, so the whole link can be checked at once, including
    // bytes that belong to no member.
    EXPECT_TRUE(std::all_of(flnk, flnk + linkValueSize, [](uint8_t b) { return b == 0; }));
}

TEST_F(records, hardwareLinkTakesTheLinkTypeOfTheFirstDeviceChoice) {
    // At most one link of a record takes the device link type, and only if the type has a device
    // field. If that link cannot be stored, as in the last row, the earlier one does not take its
    // place.
    const struct {
        int16_t type;
        int linkOffset;
        uint32_t linkType;
    } cases[] = {
        {AI, 80, VME_IO},           // INP with a device field
        {BO, 40, CONSTANT},         // OUT without a device field
        {BOTH, 80, GPIB_IO},        // INP, the later of OUT and INP
        {BOTH, 32, CONSTANT},       // OUT, the earlier
        {FIRSTEMPTY, 80, CONSTANT}, // the first device choice is an empty entry
        {LATEOUT, 32, CONSTANT},    // INP, while the later OUT has no value in the data
    };
    int serial = 0;
    for (const auto& c : cases) {
        // A number makes each name new, since a name can be used once in the whole root, not once
        // per type.
        ASSERT_EQ(create(c.type, "r" + std::to_string(serial++)), 0);
        const uint8_t* link = cursor->recNode->data + c.linkOffset;
        EXPECT_EQ(linkGet(link, linkLayout::type), c.linkType) << c.type << "@" << c.linkOffset;
        // Past the four bytes of the link type the value must be empty, for hardware and constant
        // links alike.
        EXPECT_TRUE(std::all_of(link + 4, link + linkValueSize, [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(records, walksEndPastTheLastRecord) {
    cursor->recTypeIndex = AI;
    EXPECT_EQ(dbGotoFirstRecord(cursor.get()), S_dbStatic_noRecord); // no list yet
    EXPECT_EQ(cursor->recTypeIndex, AI);
    ASSERT_EQ(create(AI, "only"), 0);
    // A field is selected first, so the step past the end has something to clear or to keep.
    ASSERT_EQ(dbFindField(cursor.get(), "VAL"), 0);
    EXPECT_EQ(dbGotoNextRecord(cursor.get()), S_dbStatic_noRecord);
    EXPECT_EQ(cursor->recNode, nullptr);
    EXPECT_EQ(cursor->fieldData, nullptr);
    EXPECT_NE(cursor->fldDes, nullptr); // kept for the caller to select again
    // Stepping on without a current record gives the same status again and does not restart the
    // walk.
    EXPECT_EQ(dbGotoNextRecord(cursor.get()), S_dbStatic_noRecord);
    cursor->recTypeIndex = 0;
    // Type 0 is refused as a type, while NODESC below is accepted as one that merely has no
    // records.
    EXPECT_EQ(dbGotoFirstRecord(cursor.get()), S_dbStatic_noRecType);
    cursor->recTypeIndex = NODESC;
    EXPECT_EQ(dbGotoFirstRecord(cursor.get()), S_dbStatic_noRecord);
}

TEST_F(records, countsBeforeAndAfterRemoval) {
    cursor->recTypeIndex = AI;
    EXPECT_EQ(dbCountRecords(cursor.get()), 0);
    ASSERT_EQ(create(AI, "a"), 0);
    ASSERT_EQ(create(AI, "b"), 0);
    EXPECT_EQ(dbCountRecords(cursor.get()), 2);
    ASSERT_EQ(dbFindField(cursor.get(), "VAL"), 0);
    const fldDes* field = cursor->fldDes;
    // The cursor is on b, created last. Removal clears the record and its field data but keeps
    // field and type, so the cursor can go straight on to count the type.
    EXPECT_EQ(dbRemoveRecord(cursor.get()), 0);
    EXPECT_EQ(cursor->recNode, nullptr);
    EXPECT_EQ(cursor->fieldData, nullptr);
    EXPECT_EQ(cursor->fldDes, field);
    EXPECT_EQ(cursor->recTypeIndex, AI);
    EXPECT_EQ(dbCountRecords(cursor.get()), 1);
    EXPECT_EQ(dbLookupRecord(cursor.get(), "b"), S_dbStatic_noRecord);
    ASSERT_EQ(dbLookupRecord(cursor.get(), "a"), 0);
    EXPECT_EQ(dbRemoveRecord(cursor.get()), 0);
    EXPECT_EQ(dbCountRecords(cursor.get()), 0);
    EXPECT_NE(root->recLists->lists[AI]->records, nullptr); // the empty list remains
    // The removal before left no current record, so there is nothing to remove a second time.
    EXPECT_EQ(dbRemoveRecord(cursor.get()), -1);

    // Zero and negative indexes are errors, but an index beyond the types counts as having no
    // records.
    const struct {
        int16_t type;
        int32_t count;
    } cases[] = {{0, S_dbStatic_noRecType}, {-2, S_dbStatic_noRecType}, {NODESC, 0}, {99, 0}};
    for (const auto& c : cases) {
        cursor->recTypeIndex = c.type;
        EXPECT_EQ(dbCountRecords(cursor.get()), c.count) << c.type;
    }
}

TEST_F(records, aNameTheDirectoryRefusesLeavesNoRecordBehind) {
    // A name with a period is never found by a lookup, so creating it twice
    // reaches the directory, which refuses the second.
    ASSERT_EQ(create(AI, "p.q"), 0);
    // The capture has to start before the call that reports, and fetching the text ends it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(create(AI, "p.q"), -1);
    const auto lines = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(lines, (std::vector<std::string>{"../dbStaticLib: Logic Err: Could not add to PVD"}));
    // The name is listed once: the node of the refused creation was taken out again.
    EXPECT_EQ(listed(AI), (std::vector<std::string>{"p.q"}));
    EXPECT_EQ(dbLookupRecord(cursor.get(), "p.q"), S_dbStatic_noRecord);
}

TEST_F(records, copyRecordIsNotAvailable) {
    ASSERT_EQ(create(AI, "a"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbCopyRecord(cursor.get()), -1);
    const auto lines = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    // The status and this line are the whole effect of the call; the record stays as it was.
    EXPECT_EQ(lines, (std::vector<std::string>{"../dbStaticLib: dbCopyRecord not implemented"}));
    EXPECT_EQ(listed(AI), (std::vector<std::string>{"a"}));
}

TEST_F(records, manyShuffledCreationsRemovalsAndRenamesKeepListAndLookupsAgreeing) {
    std::vector<std::string> names;
    names.reserve(3000);
    for (int i = 0; i < 3000; ++i) {
        // 10007 is prime and larger than 3000, so the numbers do not repeat and each creation can
        // be expected to succeed.
        names.push_back("rec" + std::to_string(i * 7919 % 10007));
    }
    // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::shuffle(names.begin(), names.end(), random);
    // A set of strings sorts by bytes, which is the order required of the list, so it can be
    // compared with the list directly.
    std::set<std::string> expected;
    for (const auto& name : names) {
        ASSERT_EQ(create(AI, name), 0);
        expected.insert(name);
    }
    // Removes the names at 0, 3, 6 and so on, a third of them, from places scattered over the
    // list.
    for (size_t i = 0; i < names.size(); i += 3) {
        ASSERT_EQ(dbLookupRecord(cursor.get(), names[i].c_str()), 0);
        ASSERT_EQ(dbRemoveRecord(cursor.get()), 0);
        expected.erase(names[i]);
    }
    for (size_t i = 1; i < names.size(); i += 5) {
        // Indexes 1, 11 and 16 are renamed, but 6 and 21 are multiples of 3 and no longer have a
        // record.
        if (i % 3 == 0) {
            continue; // removed above
        }
        ASSERT_EQ(dbLookupRecord(cursor.get(), names[i].c_str()), 0);
        // The x sorts after the r of the other names, so each renamed record has to move to the
        // end part of the list.
        const std::string renamed = "x" + names[i];
        ASSERT_EQ(dbChangeRecordName(cursor.get(), renamed.c_str()), 0);
        expected.erase(names[i]);
        expected.insert(renamed);
    }
    // Compares the order, the links and the count in one step; the lookups that follow check the
    // directory against the same set.
    EXPECT_EQ(listed(AI), std::vector<std::string>(expected.begin(), expected.end()));
    for (const auto& name : expected) {
        ASSERT_EQ(dbLookupRecord(cursor.get(), name.c_str()), 0) << name;
        ASSERT_STREQ(dbCurrentRecordName(cursor.get()), name.c_str());
    }
}

TEST(recordRelease, rootWithRecordsOfSeveralTypesIsReleased) {
    auto root = loadRecordTypes();
    {
        // The inner block releases the cursor before the root is released, as it refers to the
        // root.
        ownedCursor cursor(root.get());
        for (int16_t type : {AI, BO, SMALL, BOTH}) {
            for (int i = 0; i < 50; ++i) {
                cursor->recTypeIndex = type;
                // The type number keeps names apart between types, and a name such as t3_49 is
                // short enough for the 10 bytes of small.
                const std::string name = "t" + std::to_string(type) + "_" + std::to_string(i);
                ASSERT_EQ(dbCreateRecord(cursor.get(), name.c_str()), 0);
            }
        }
    }
    root.reset(); // each data, node and entry once: the sanitizers check
}

} // namespace
