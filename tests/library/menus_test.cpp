// Menus and choices: the menu a choice field chooses from, its count by kind of
// menu, and reading and storing choice indexes.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "linkValue.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using readerTest::readInto;
using choiceTexts = std::optional<std::vector<std::string>>;

// These values are positions in the per-type lists that site builds: slot 0 stays empty there, ai
// is slot 1 and bo slot 2. The fixture also writes them to recTypeIndex, so they must change
// together with those lists.
enum : int16_t { AI = 1, BO = 2 };
constexpr int16_t aiSize = 120;
constexpr int16_t inpOffset = 48;

kymsdr::fieldSpec field(const std::string& name, int16_t type, int16_t offset, int16_t size,
                        int16_t menuIndex = 0) {
    return kymsdr::fieldSpec{.prompt = name,
                             .name = name,
                             .offset = offset,
                             .size = size,
                             .fieldType = type,
                             .menuIndex = menuIndex,
                             .promptGroup = 1};
}

// State of the file's conversion menu: two texts, no menu, or 70000 entries, more than a 16-bit
// index can reach.
enum class conversion { plain, absent, huge };

// ai has a field for every way of finding a menu; bo has neither record type
// menus nor device choices.
kymsdr::fileBuilder site(conversion conv) {
    kymsdr::recordTypeSpec ai{.recSize = aiSize};
    // GLB, GNEG, GBIG and GEMP probe global menu index 1 (three texts), -1, 3 (equal to the number
    // of menus, so one too far) and 2 (a slot that is empty). FAR starts at byte 119 of 120 and
    // needs two bytes.
    ai.fields = {field("NAME", DBF_STRING, 0, 29),
                 field("GLB", DBF_MENU_GLOBAL, 32, 2, 1),
                 field("GNEG", DBF_MENU_GLOBAL, 34, 2, -1),
                 field("GBIG", DBF_MENU_GLOBAL, 36, 2, 3),
                 field("GEMP", DBF_MENU_GLOBAL, 38, 2, 2),
                 field("CNV", DBF_MENU_CONVERT, 40, 2),
                 field("REC", DBF_MENU_RECORD, 42, 2, 0),
                 field("DTYP", DBF_DEVICE, 44, 2),
                 field("SHRT", DBF_SHORT, 46, 2),
                 field("INP", DBF_INLINK, inpOffset, 48),
                 field("FAR", DBF_MENU_GLOBAL, aiSize - 1, 2, 1)}; // value past the data
    kymsdr::recordTypeSpec bo{.recSize = 64};
    bo.fields = {field("NAME", DBF_STRING, 0, 29), field("REC", DBF_MENU_RECORD, 32, 2, 0),
                 field("DTYP", DBF_DEVICE, 34, 2)};

    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "bo"});
    file.recordDescriptions({std::nullopt, ai, bo});
    // Menu 0 holds other texts than menu 1, so a lookup that fell back to index 0 would give "a"
    // and "b" and fail the comparison.
    file.globalMenus(
        {kymsdr::textList{"a", "b"}, kymsdr::textList{"Off", "On", "Auto"}, std::nullopt});
    if (conv == conversion::plain) {
        file.convMenu({"NO CONVERSION", "LINEAR"});
    } else if (conv == conversion::huge) {
        file.convMenu(kymsdr::textList(70000, std::nullopt));
    }
    file.recordTypeMenus(
        {std::nullopt, kymsdr::menuList{kymsdr::textList{"x", "y"}}, std::nullopt});
    file.deviceChoices({std::nullopt,
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{VME_IO, "Soft"},
                                              kymsdr::devChoiceSpec{CAMAC_IO, "Hard"}},
                        std::nullopt});
    file.summary("menus");
    return file;
}

class menus : public ::testing::Test {
  protected:
    // Starts over with a new root, so a test can call it again for another conversion menu after
    // SetUp has loaded the plain one. The old cursor goes first because it stands on the root
    // about to be replaced.
    void load(conversion conv = conversion::plain) {
        held.reset();
        root = newOwnedRoot();
        ASSERT_EQ(readInto(root.get(), site(conv)).status, 0);
        cursor = held.emplace(root.get()).get();
        // The type index has to be set before each create call, which itself takes just the cursor
        // and a name.
        for (const auto& [type, name] : {std::pair{AI, "ai1"}, std::pair{BO, "bo1"}}) {
            cursor->recTypeIndex = type;
            ASSERT_EQ(dbCreateRecord(cursor, name), 0);
        }
    }
    void SetUp() override { load(); }

    // Puts the cursor on record.field.
    void select(const std::string& record, const std::string& fieldName) {
        ASSERT_EQ(dbLookupRecord(cursor, (record + "." + fieldName).c_str()), 0);
    }
    // Copies the texts of the selected field. A null list becomes nullopt, which keeps it apart
    // from a list without entries. When the list is not null the count must not be negative,
    // because it is passed to reserve as a size_t.
    choiceTexts choices() {
        const char* const* texts = dbGetMenuChoices(cursor);
        if (texts == nullptr) {
            return std::nullopt;
        }
        std::vector<std::string> result;
        result.reserve(static_cast<size_t>(dbGetNMenuChoices(cursor)));
        for (int32_t i = 0; i < dbGetNMenuChoices(cursor); ++i) {
            result.emplace_back(texts[i] != nullptr ? texts[i] : "(null)");
        }
        return result;
    }
    // Copies the two value bytes with memcpy, so fieldData need not be aligned. The pointer must
    // not be null, which rules out FAR.
    uint16_t stored() {
        uint16_t value = 0;
        std::memcpy(&value, cursor->fieldData, sizeof value);
        return value;
    }

    // Declared before held, so the cursor is destroyed before the root it stands on.
    ownedRoot root;
    std::optional<ownedCursor> held; // the cursor on root, made again with it
    dbCursor* cursor = nullptr;
};

struct queryCase {
    const char* name;
    const char* record;
    const char* field;
    choiceTexts choices;
    int32_t count;
};

// A null list comes with one of two counts. A global menu that is not found, or a field that is no
// choice field, gives -1; a record type without menus or device choices gives 0.
TEST_F(menus, choicesAndTheirCountFollowTheKindOfMenu) {
    const std::vector<queryCase> cases = {
        {"globalMenu", "ai1", "GLB", std::vector<std::string>{"Off", "On", "Auto"}, 3},
        {"globalMenuNegativeIndex", "ai1", "GNEG", std::nullopt, -1},
        {"globalMenuIndexPastCount", "ai1", "GBIG", std::nullopt, -1},
        {"globalMenuEmptyEntry", "ai1", "GEMP", std::nullopt, -1},
        {"conversionMenu", "ai1", "CNV", std::vector<std::string>{"NO CONVERSION", "LINEAR"}, 2},
        {"recordTypeMenu", "ai1", "REC", std::vector<std::string>{"x", "y"}, 2},
        {"recordTypeWithoutMenus", "bo1", "REC", std::nullopt, 0},
        {"deviceChoices", "ai1", "DTYP", std::vector<std::string>{"Soft", "Hard"}, 2},
        {"recordTypeWithoutDeviceChoices", "bo1", "DTYP", std::nullopt, 0},
        {"notAChoiceField", "ai1", "SHRT", std::nullopt, -1},
    };
    for (const queryCase& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.record, c.field);
        EXPECT_EQ(choices(), c.choices);
        EXPECT_EQ(dbGetNMenuChoices(cursor), c.count);
    }
}

struct putCase {
    const char* name;
    const char* record;
    const char* field;
    int32_t index;
    int32_t status;
};

// Valid indexes run from 0 to the count less one: GLB has three texts, so 2 is stored and 3
// refused. An absent menu gives S_dbStatic_noMenu even for index 0, while a field that is no
// choice field gives S_dbStatic_badValue.
TEST_F(menus, anIndexIsStoredOnlyWhenTheMenuHasThatChoice) {
    const std::vector<putCase> cases = {
        {"lastChoice", "ai1", "GLB", 2, 0},
        {"firstChoice", "ai1", "GLB", 0, 0},
        {"indexEqualToCount", "ai1", "GLB", 3, S_dbStatic_badValue},
        {"negativeIndex", "ai1", "GLB", -1, S_dbStatic_badValue},
        {"globalMenuNotFound", "ai1", "GNEG", 0, S_dbStatic_noMenu},
        {"conversionMenu", "ai1", "CNV", 1, 0},
        {"recordTypeMenu", "ai1", "REC", 1, 0},
        {"recordTypeWithoutMenus", "bo1", "REC", 0, S_dbStatic_noMenu},
        {"deviceChoice", "ai1", "DTYP", 1, 0},
        {"deviceChoicePastCount", "ai1", "DTYP", 2, S_dbStatic_badValue},
        {"recordTypeWithoutDeviceChoices", "bo1", "DTYP", 0, S_dbStatic_noMenu},
        {"notAChoiceField", "ai1", "SHRT", 0, S_dbStatic_badValue},
    };
    for (const putCase& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.record, c.field);
        // Both bytes become 0x5A, read back as 0x5A5A. No index in the table has that value, so a
        // store and a refusal cannot be mistaken for each other.
        std::memset(cursor->fieldData, 0x5A, 2);
        EXPECT_EQ(dbPutMenuIndex(cursor, c.index), c.status);
        EXPECT_EQ(stored(), c.status == 0 ? c.index : 0x5A5A);
        if (c.status == 0) {
            EXPECT_EQ(dbGetMenuIndex(cursor), c.index);
        }
    }
}

// Reading does not compare the value with the menu as dbPutMenuIndex does: 7 comes back although
// GLB has three choices. Bytes of 0xFF give 65535, which stays distinct from -1, the answer for a
// field that is no choice field.
TEST_F(menus, theIndexReadsAsUnsignedWhateverTheMenu) {
    select("ai1", "GBIG"); // no menu: the value is read all the same
    std::memset(cursor->fieldData, 0xFF, 2);
    EXPECT_EQ(dbGetMenuIndex(cursor), 65535);
    select("ai1", "GLB");
    const uint16_t pastTheMenu = 7;
    std::memcpy(cursor->fieldData, &pastTheMenu, 2);
    EXPECT_EQ(dbGetMenuIndex(cursor), 7);
    select("ai1", "SHRT");
    EXPECT_EQ(dbGetMenuIndex(cursor), -1);
}

// dbPutMenuIndex leaves the link alone although the new device has another link type. dbPutString
// on a device field does adapt it, as the putString tests show.
TEST_F(menus, aDeviceIndexChangesOnlyTheDeviceField) {
    select("ai1", "DTYP");
    const std::vector<uint8_t> before(cursor->recNode->data, cursor->recNode->data + aiSize);
    ASSERT_EQ(linkGet(before.data() + inpOffset, linkLayout::type), uint32_t{VME_IO});
    ASSERT_EQ(dbPutMenuIndex(cursor, 1), 0); // the second choice is a CAMAC_IO device
    std::vector<uint8_t> after(cursor->recNode->data, cursor->recNode->data + aiSize);
    EXPECT_EQ(after[44], 1);
    // Putting the old byte back lets one comparison cover the other 119 bytes, among them byte 45,
    // the rest of the index, and the whole INP link.
    after[44] = before[44];
    EXPECT_EQ(after, before); // the INP link keeps its link type
}

// The status tells which piece is missing: S_dbStatic_noFldDes without a field description,
// S_dbStatic_noField with a description but no value. The count needs just the description, so FAR
// still gives 3.
TEST_F(menus, withoutFieldOrValueNothingIsReadOrStored) {
    ASSERT_EQ(dbLookupRecord(cursor, "ai1"), 0); // a record, no field
    EXPECT_EQ(dbGetMenuChoices(cursor), nullptr);
    EXPECT_EQ(dbGetNMenuChoices(cursor), -1);
    EXPECT_EQ(dbGetMenuIndex(cursor), -1);
    EXPECT_EQ(dbPutMenuIndex(cursor, 0), S_dbStatic_noFldDes);

    select("ai1", "FAR"); // the field's value does not lie in the data
    ASSERT_EQ(cursor->fieldData, nullptr);
    EXPECT_EQ(dbGetMenuChoices(cursor), nullptr);
    EXPECT_EQ(dbGetNMenuChoices(cursor), 3);
    EXPECT_EQ(dbGetMenuIndex(cursor), -1);
    EXPECT_EQ(dbPutMenuIndex(cursor, 0), S_dbStatic_noField);

    // A field description without a record: only the count is known.
    ASSERT_EQ(dbLookupRecType(cursor, "ai"), 0);
    int32_t status = dbGotoFirstField(cursor, 0);
    // The name is asked for only after a successful step. If the fields ran out before DTYP,
    // status would be non-zero and the assertion below would end the test.
    while (status == 0 && std::strcmp(dbCurrentFieldName(cursor), "DTYP") != 0) {
        status = dbGotoNextField(cursor, 0);
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(dbGetNMenuChoices(cursor), 2);
    EXPECT_EQ(dbGetMenuChoices(cursor), nullptr);
    EXPECT_EQ(dbPutMenuIndex(cursor, 0), S_dbStatic_noField);
}

TEST_F(menus, aRootWithoutConversionMenuHasNoConversionChoices) {
    load(conversion::absent);
    select("ai1", "CNV");
    EXPECT_EQ(dbGetMenuChoices(cursor), nullptr);
    EXPECT_EQ(dbGetNMenuChoices(cursor), -1); // as for a global menu that is not there
    std::memset(cursor->fieldData, 0x5A, 2);
    EXPECT_EQ(dbPutMenuIndex(cursor, 0), S_dbStatic_noMenu);
    EXPECT_EQ(stored(), 0x5A5A);
}

// 65539 lies below the count of 70000, so a check against the menu alone would let it through, and
// cutting it to 16 bits would store 3. The refusal has to come from the width of the field, whose
// largest index is 65535.
TEST_F(menus, anIndexBeyondSixteenBitsIsRefusedNotCut) {
    load(conversion::huge); // 70000 choices
    select("ai1", "CNV");
    EXPECT_EQ(dbGetNMenuChoices(cursor), 70000);
    EXPECT_EQ(dbPutMenuIndex(cursor, 65535), 0);
    EXPECT_EQ(dbGetMenuIndex(cursor), 65535);
    EXPECT_EQ(dbPutMenuIndex(cursor, 65536 + 3), S_dbStatic_badValue);
    EXPECT_EQ(dbGetMenuIndex(cursor), 65535);
}

// After such a read the device choices are counted but have no text list. Index 1 is still stored,
// so dbPutMenuIndex must not depend on dbGetMenuChoices giving a list.
TEST_F(menus, deviceTextsExistOnlyOnceAReadReachedEndOfFile) {
    held.reset();
    root = newOwnedRoot();
    root->readMode = 1; // section by section: the end-of-file step never runs
    const kymsdr::byteVector bytes = site(conversion::plain).bytes();
    std::FILE* stream = kymsdr::openStream(bytes);
    ASSERT_NE(stream, nullptr);
    // One call does not take the whole file in this mode, so the loop runs until the stream
    // position reaches the length of the image. It relies on each successful call moving that
    // position.
    while (std::ftell(stream) < static_cast<long>(bytes.size())) {
        ASSERT_EQ(dbRead(root.get(), stream), 0);
    }
    (void)std::fclose(stream);
    cursor = held.emplace(root.get()).get();
    cursor->recTypeIndex = AI;
    ASSERT_EQ(dbCreateRecord(cursor, "ai1"), 0);
    select("ai1", "DTYP");
    EXPECT_EQ(dbGetNMenuChoices(cursor), 2);
    EXPECT_EQ(dbGetMenuChoices(cursor), nullptr);
    EXPECT_EQ(dbPutMenuIndex(cursor, 1), 0);
}

TEST(menuCopy, isNotAvailable) {
    ownedRoot root = newOwnedRoot();
    ownedCursor cursor(root.get());
    // The capture has to start before the call, since the message on stderr is part of what is
    // checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbCopyMenu(cursor.get()), -1);
    EXPECT_EQ(kymsdr::reportLines(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{readerTest::libReport("dbCopyMenu not implemented")});
}

} // namespace
