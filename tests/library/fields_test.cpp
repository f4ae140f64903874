// Fields: selection by name and in field order, classes, counts and reports.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Tests how a cursor comes to point at a field of a record type, and what the calls that read the
// current field then return. A small in-memory definition file with five record types, some
// deliberately malformed, is built and loaded, and a cursor is opened on its root. A test picks a
// type through recTypeIndex, usually creates a record, then selects by name or by walking. The
// checks look at the three values a selection sets: fldDes, fieldIndex and fieldData. Type and
// record must be set before a search by name, while a walk needs only the type.
kymsdr::fieldSpec field(const std::string& name, int16_t type, int16_t offset, int16_t size,
                        int16_t promptGroup = 0) {
    return kymsdr::fieldSpec{.prompt = name + " prompt",
                             .name = name,
                             .offset = offset,
                             .size = size,
                             .fieldType = type,
                             .promptGroup = promptGroup};
}

// These values are positions in the two lists given to the file builder below, where slot 0 is
// left empty. A new type must take the same place in the enum and in both lists.
enum : int16_t { AI = 1, BAD = 2, ODD = 3, HOLES = 4, QUIET = 5 };

ownedRoot loadFieldTypes() {
    kymsdr::recordTypeSpec ai{.recSize = 180};
    // Four fields have a nonzero prompt group: NAME, DESC, VALU and INP. The walk and count tests
    // depend on that number and on this order. The last value ends at 130 + 48 = 178, inside the
    // 180 bytes.
    ai.fields = {field("NAME", DBF_STRING, 0, 29, 1), field("DESC", DBF_STRING, 29, 29, 1),
                 field("VAL", DBF_DOUBLE, 64, 8),     field("VALU", DBF_LONG, 72, 4, 2),
                 field("INP", DBF_INLINK, 80, 48, 3), field("DTYP", DBF_DEVICE, 128, 2),
                 field("FLNK", DBF_FWDLINK, 130, 48)};
    // Fields whose values do not lie wholly inside the 40 bytes of data.
    kymsdr::recordTypeSpec bad{.recSize = 40};
    // Only NAME (0 to 29) and EDGE (36 + 4 = 40) fit. NEG starts before the data, PAST ends at 44,
    // BIGS at 41 and LINK at 48, and EMPT has no size.
    bad.fields = {field("NAME", DBF_STRING, 0, 29),  field("NEG", DBF_LONG, -4, 4),
                  field("PAST", DBF_DOUBLE, 36, 8),  field("EMPT", DBF_STRING, 30, 0),
                  field("BIGS", DBF_STRING, 30, 11), field("EDGE", DBF_LONG, 36, 4),
                  field("LINK", DBF_INLINK, 0, 48)};
    // NEG and PAST get defaults although their values lie outside the data, so creating a record
    // of this type must succeed without storing them.
    bad.fields[1]->initial = kymsdr::initialLong(-1);
    bad.fields[2]->initial = kymsdr::initialDouble(2.5);
    kymsdr::recordTypeSpec odd{.recSize = 40};
    odd.fields = {field("NAME", DBF_STRING, 0, 29), field("B", DBF_LONG, 32, 4), std::nullopt};
    // The search table is set by hand so that its entries disagree with the three field slots: B
    // leads to index 7, NAME to -1, and the key of four 0xFF bytes to slot 2, which is empty. The
    // keys stay in ascending order.
    odd.sortedNames = {kymsdr::packedName("B"), kymsdr::packedName("NAME"), 0xFFFFFFFFu};
    odd.sortedIndex = {int16_t{7}, int16_t{-1}, int16_t{2}};
    kymsdr::recordTypeSpec holes{.recSize = 40};
    // The empty slot lies between two good fields, so a walk that skipped it instead of ending
    // there would show up by returning C.
    holes.fields = {field("NAME", DBF_STRING, 0, 29, 1), std::nullopt, field("C", DBF_LONG, 32, 4)};
    kymsdr::recordTypeSpec quiet{.recSize = 40};
    // Both fields keep the default prompt group 0, which makes this the type with nothing to
    // prompt for.
    quiet.fields = {field("NAME", DBF_STRING, 0, 29), field("B", DBF_LONG, 32, 4)};

    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "bad", "odd", "holes", "quiet"});
    file.recordDescriptions({std::nullopt, ai, bad, odd, holes, quiet});
    return readerTest::loadBuilt(file);
}

// GoogleTest builds a new fixture for each test, so a test may change the loaded descriptions
// without affecting another. The root is declared before the cursor because the cursor is made
// from it and must be destroyed first.
class fields : public ::testing::Test {
  protected:
    // The type is set first because dbCreateRecord takes it from the cursor. A failed ASSERT here
    // leaves only this helper, and the calling test runs on.
    void onNewRecord(int16_t type, const char* name) {
        cursor->recTypeIndex = type;
        ASSERT_EQ(dbCreateRecord(cursor.get(), name), 0);
    }
    // Collects names until a step returns a nonzero status. An error therefore looks the same as
    // the normal end, and callers compare the whole list. Names come back padded to four
    // characters, as in "VAL ".
    std::vector<std::string> walk(int32_t promptedOnly) {
        std::vector<std::string> names;
        for (int32_t s = dbGotoFirstField(cursor.get(), promptedOnly); s == 0;
             s = dbGotoNextField(cursor.get(), promptedOnly)) {
            names.emplace_back(dbCurrentFieldName(cursor.get()));
        }
        return names;
    }

    ownedRoot root = loadFieldTypes();
    ownedCursor cursor{root.get()};
};

// Names are compared as four characters: "VAL" is padded with a blank, "VALUE" is cut to "VALU"
// and "DTYPE" to "DTYP". Case counts, and "VA" does not match as a prefix. An empty name or one
// starting with a blank selects VAL, index 2.
TEST_F(fields, findFieldBuildsAFourByteKey) {
    onNewRecord(AI, "ai1");
    const struct {
        const char* name;
        int32_t status;
        int16_t index;
    } cases[] = {
        {"VAL", 0, 2},
        {"VAL ", 0, 2},
        {"", 0, 2},
        {" XYZ", 0, 2},
        {"VALUE", 0, 3},
        {"NAME", 0, 0},
        {"FLNK", 0, 6},
        {"DTYPE", 0, 5},
        {"val", S_dbStatic_noField, -1},
        {"ZZZZ", S_dbStatic_noField, -1},
        {"A", S_dbStatic_noField, -1},
        {"VA", S_dbStatic_noField, -1},
    };
    const typeDes* des = root->recDes->types[AI].get();
    for (const auto& c : cases) {
        // Cleared before each search so that a result left by the previous case cannot pass for
        // this one, and a failed search can be seen to change nothing.
        cursor->fldDes = nullptr;
        cursor->fieldIndex = -1;
        EXPECT_EQ(dbFindField(cursor.get(), c.name), c.status) << '"' << c.name << '"';
        EXPECT_EQ(cursor->fieldIndex, c.index) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(cursor->fldDes, des->fields[c.index].get()) << c.name;
            EXPECT_EQ(cursor->fieldData, cursor->recNode->data + cursor->fldDes->offset) << c.name;
        } else {
            EXPECT_EQ(cursor->fldDes, nullptr) << c.name; // the earlier selection stays
        }
    }
}

TEST_F(fields, findFieldNeedsARecordAndADescribedType) {
    cursor->recTypeIndex = AI;
    EXPECT_EQ(dbFindField(cursor.get(), "VAL"), S_dbStatic_noRecord);
    onNewRecord(AI, "ai1");
    // Slot 0 is empty, -1 lies before the list, and 6 is the first index past the last type, 5.
    // The record made above stays current, so only the type can cause the refusal.
    for (int16_t type : {int16_t{0}, int16_t{-1}, int16_t{6}, int16_t{400}}) {
        cursor->recTypeIndex = type;
        EXPECT_EQ(dbFindField(cursor.get(), "VAL"), S_dbStatic_noRecType) << type;
    }
}

TEST_F(fields, searchEntriesThatNameNoFieldAreRefused) {
    onNewRecord(ODD, "odd1");
    EXPECT_EQ(dbFindField(cursor.get(), "B"), S_dbStatic_noRecType);                // index 7 of 3
    EXPECT_EQ(dbFindField(cursor.get(), "NAME"), S_dbStatic_noRecType);             // index -1
    EXPECT_EQ(dbFindField(cursor.get(), "\xff\xff\xff\xff"), S_dbStatic_noRecType); // empty slot
    EXPECT_EQ(cursor->fldDes, nullptr);
}

TEST_F(fields, aValueOutsideTheDataIsSelectedWithoutAnAddress) {
    onNewRecord(BAD, "bad1");
    const struct {
        const char* name;
        bool hasValue;
    } cases[] = {{"NAME", true},  {"NEG", false}, {"PAST", false}, {"EMPT", false},
                 {"BIGS", false}, {"EDGE", true}, {"LINK", false}};
    for (const auto& c : cases) {
        // Selection succeeds even for a field without a usable value, so callers must test
        // fieldData for null and not rely on the status.
        ASSERT_EQ(dbFindField(cursor.get(), c.name), 0) << c.name;
        ASSERT_NE(cursor->fldDes, nullptr);
        EXPECT_EQ(cursor->fieldData != nullptr, c.hasValue) << c.name;
    }
    // The walk gives the same answer, and creation wrote no default outside the data.
    int withValue = 0;
    for (int32_t s = dbGotoFirstField(cursor.get(), 0); s == 0;
         s = dbGotoNextField(cursor.get(), 0)) {
        withValue += cursor->fieldData != nullptr ? 1 : 0;
    }
    // The two are NAME and EDGE.
    EXPECT_EQ(withValue, 2);
}

TEST_F(fields, walksVisitAllOrPromptedFieldsAndRestartAfterTheEnd) {
    onNewRecord(AI, "ai1");
    EXPECT_EQ(walk(0),
              (std::vector<std::string>{"NAME", "DESC", "VAL ", "VALU", "INP ", "DTYP", "FLNK"}));
    EXPECT_EQ(walk(1), (std::vector<std::string>{"NAME", "DESC", "VALU", "INP "}));
    // The walk ended on field index 0 without a field; the next step starts at index 1.
    EXPECT_EQ(cursor->fieldIndex, 0);
    EXPECT_EQ(cursor->fldDes, nullptr);
    EXPECT_EQ(cursor->fieldData, nullptr);
    EXPECT_EQ(dbGotoNextField(cursor.get(), 0), 0);
    EXPECT_STREQ(dbCurrentFieldName(cursor.get()), "DESC");
    EXPECT_EQ(cursor->fieldData, cursor->recNode->data + 29);
}

TEST_F(fields, walksWithoutARecordSelectDescriptionsOnly) {
    cursor->recTypeIndex = AI;
    ASSERT_EQ(dbGotoFirstField(cursor.get(), 0), 0);
    EXPECT_STREQ(dbCurrentFieldName(cursor.get()), "NAME");
    // Without a record there is no data to point into, though the description is selected.
    EXPECT_EQ(cursor->fieldData, nullptr);
    cursor->recTypeIndex = 0;
    EXPECT_EQ(dbGotoFirstField(cursor.get(), 0), S_dbStatic_noRecType);
    EXPECT_EQ(dbGotoNextField(cursor.get(), 0), S_dbStatic_noRecType);
}

TEST_F(fields, countsOfFields) {
    // A type index with no description counts as -1, which keeps it apart from a described type
    // with no prompted fields, 0.
    const struct {
        int16_t type;
        int32_t all;
        int32_t prompted;
    } cases[] = {{AI, 7, 4}, {QUIET, 2, 0}, {0, -1, -1}, {9, -1, -1}};
    for (const auto& c : cases) {
        cursor->recTypeIndex = c.type;
        EXPECT_EQ(dbGetNFields(cursor.get(), 0), c.all) << c.type;
        // Any nonzero flag asks for prompted fields only; 5 shows that it need not be 1.
        EXPECT_EQ(dbGetNFields(cursor.get(), 5), c.prompted) << c.type;
    }
    cursor->recTypeIndex = QUIET;
    EXPECT_EQ(dbGotoFirstField(cursor.get(), 1), S_dbStatic_noField);
}

TEST_F(fields, anEmptyFieldSlotEndsWalksAndCounts) {
    cursor->recTypeIndex = HOLES;
    EXPECT_EQ(walk(0), (std::vector<std::string>{"NAME"}));
    testing::internal::CaptureStderr();
    // The count is 0, not the 1 field that precedes the hole, and the fault is reported on stderr.
    EXPECT_EQ(dbGetNFields(cursor.get(), 0), 0);
    const auto lines = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(lines, (std::vector<std::string>{"../dbStaticLib: Logic Error dbGetNFields"}));
}

TEST(fieldType, classOfEveryFieldType) {
    // Indexed by field type number, 0 to 17, so the order of the entries matters.
    const int32_t classes[] = {
        FLDCLASS_STRING,  FLDCLASS_INTEGER, FLDCLASS_INTEGER, FLDCLASS_INTEGER, FLDCLASS_INTEGER,
        FLDCLASS_INTEGER, FLDCLASS_INTEGER, FLDCLASS_REAL,    FLDCLASS_REAL,    FLDCLASS_INTEGER,
        FLDCLASS_MENU,    FLDCLASS_MENU,    FLDCLASS_MENU,    FLDCLASS_DEVICE,  FLDCLASS_INLINK,
        FLDCLASS_OUTLINK, FLDCLASS_FWDLINK, FLDCLASS_NOACCESS};
    ownedRoot root = newOwnedRoot();
    ownedCursor cursor(root.get());
    fldDes description{};
    cursor->fldDes = &description;
    for (int16_t type = 0; type < 18; ++type) {
        description.fieldType = type;
        EXPECT_EQ(dbGetFieldType(cursor.get()), classes[type]) << type;
    }
    // 18 is the first number past the table; numbers outside it are classed as not accessible.
    for (int16_t type : {int16_t{18}, int16_t{-1}, int16_t{1000}}) {
        description.fieldType = type;
        EXPECT_EQ(dbGetFieldType(cursor.get()), FLDCLASS_NOACCESS) << type;
    }
    cursor->fldDes = nullptr;
    testing::internal::CaptureStderr();
    // With no field selected the status code itself is returned in place of a class, so a caller
    // has to tell the two apart.
    EXPECT_EQ(dbGetFieldType(cursor.get()), S_dbStatic_noFldDes);
    const auto lines = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(lines, (std::vector<std::string>{"../dbStaticLib: S_dbStatic_noFldDes (34013191): ",
                                               "dbGetFieldType"}));
}

TEST_F(fields, currentFieldMembers) {
    EXPECT_EQ(dbCurrentFieldName(cursor.get()), nullptr);
    EXPECT_EQ(dbCurrentFieldPrompt(cursor.get()), nullptr);
    EXPECT_EQ(dbCurrentPromptGroup(cursor.get()), 0);
    onNewRecord(AI, "ai1");
    ASSERT_EQ(dbFindField(cursor.get(), "INP"), 0);
    EXPECT_STREQ(dbCurrentFieldName(cursor.get()), "INP ");
    EXPECT_EQ(dbCurrentFieldName(cursor.get()), cursor->fldDes->fldName); // not a copy
    EXPECT_STREQ(dbCurrentFieldPrompt(cursor.get()), "INP prompt");
    EXPECT_EQ(dbCurrentPromptGroup(cursor.get()), 3);
    // The group is returned as stored, with its sign.
    cursor->fldDes->promptGroup = -3;
    EXPECT_EQ(dbCurrentPromptGroup(cursor.get()), -3);
}

TEST_F(fields, entryErrorNamesTypeRecordAndField) {
    onNewRecord(AI, "ai1");
    ASSERT_EQ(dbFindField(cursor.get(), "VAL"), 0);
    testing::internal::CaptureStderr();
    dbReportEntryError(cursor.get(), S_dbStatic_noField, "bad value");
    // With the cursor cleared, the second report has no type, record or field to name, and status
    // -1 adds no symbol or number.
    dbClearCursor(cursor.get());
    dbReportEntryError(cursor.get(), -1, "nothing selected");
    const auto lines = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"../dbStaticLib: S_dbStatic_noField (34013193): "
                                        "RecordType:ai Record:ai1 Field:VAL ",
                                        "bad value", "../dbStaticLib: ", "nothing selected"}));
}

TEST_F(fields, entryErrorTextIsCutAt199Characters) {
    onNewRecord(AI, "ai1");
    ASSERT_EQ(dbFindField(cursor.get(), "VAL"), 0);
    testing::internal::CaptureStderr();
    dbReportEntryError(cursor.get(), -1, std::string(300, 'x').c_str());
    const auto lines = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    const std::string head = "RecordType:ai Record:ai1 Field:VAL \n";
    ASSERT_EQ(lines.size(), 2u);
    // The limit covers the context line and its newline as well as the message: the head takes 36
    // characters, leaving 163 of the 300.
    EXPECT_EQ(lines[1], std::string(199 - head.size(), 'x'));
}

TEST(fieldSearch, everyFieldOfALargeTypeIsFound) {
    kymsdr::recordTypeSpec wide{.recSize = 2000};
    wide.fields.push_back(field("NAME", DBF_STRING, 0, 29));
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        // One letter, three digits and the terminator fill the five bytes. The number differs for
        // each i below 400, so no two names share a four-character key.
        char name[5];
        (void)std::snprintf(name, sizeof name, "%c%03d", 'A' + i % 26, i % 1000);
        names.emplace_back(name);
        wide.fields.push_back(field(name, DBF_UCHAR, static_cast<int16_t>(100 + i), 1));
    }
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "wide"});
    file.recordDescriptions({std::nullopt, wide});
    ownedRoot root = readerTest::loadBuilt(file);
    ownedCursor cursor(root.get());
    cursor->recTypeIndex = 1;
    ASSERT_EQ(dbCreateRecord(cursor.get(), "w"), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(dbFindField(cursor.get(), names[i].c_str()), 0) << names[i];
        // NAME occupies slot 0, so names[i] sits at field index i + 1.
        ASSERT_EQ(cursor->fieldIndex, static_cast<int16_t>(i + 1)) << names[i];
    }
    // The three misses fall at different places in text order: A999 between A390 and B001, Z999
    // after the last name, and 0000 before the first.
    EXPECT_EQ(dbFindField(cursor.get(), "A999"), S_dbStatic_noField);
    EXPECT_EQ(dbFindField(cursor.get(), "Z999"), S_dbStatic_noField);
    EXPECT_EQ(dbFindField(cursor.get(), "0000"), S_dbStatic_noField);
}

} // namespace
