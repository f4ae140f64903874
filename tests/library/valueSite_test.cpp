// The value site itself: every field of "values" is selected with its value,
// and the menus and device choices arrive as the site's description says.
#include "valueSite.h"

#include <gtest/gtest.h>

namespace {

// The first select creates "rec1" and the later ones find it again, so the whole list is checked
// on a single record. The root is asserted first, since the cursor is of no use without it.
TEST(valueSite, everyFieldIsSelectedWithItsValue) {
    valueSite::siteCursor site;
    ASSERT_NE(site.root, nullptr);
    for (const kymsdr::fieldSpec& field : valueSite::valuesFields()) {
        ASSERT_EQ(site.select(field.name.c_str()), 0) << field.name;
        EXPECT_EQ(site.cursor->fldDes->fieldType, field.fieldType) << field.name;
        // Compares addresses, not contents: the field must start exactly where layOut put it in
        // the record's data.
        EXPECT_EQ(site.cursor->fieldData, site.cursor->recNode->data + field.offset) << field.name;
    }
    // Needs a new record name, because select ignores the type of a record that exists.
    ASSERT_EQ(site.select("INP", "bare1", valueSite::BARE), 0);
    EXPECT_NE(site.cursor->fieldData, nullptr);
}

TEST(valueSite, menusAndDevicesAreLoaded) {
    valueSite::siteCursor site;
    ASSERT_NE(site.root, nullptr);
    const dbRoot& root = *site.root;
    ASSERT_NE(root.globalMenus, nullptr);
    EXPECT_EQ(root.globalMenus->count, 4u);
    // The absent menu still takes a slot, which is why the count is 4.
    EXPECT_EQ(root.globalMenus->menus[3], nullptr);
    ASSERT_NE(root.convMenu, nullptr);
    EXPECT_EQ(root.convMenu->count, 5u);
    ASSERT_NE(root.choiceRec, nullptr);
    ASSERT_NE(root.choiceRec->types[valueSite::VALUES], nullptr);
    EXPECT_EQ(root.choiceRec->types[valueSite::BARE], nullptr);
    ASSERT_NE(root.choiceDev, nullptr);
    const devMenu* devices = root.choiceDev->types[valueSite::VALUES].get();
    ASSERT_NE(devices, nullptr);
    // Asserted, not expected: the loop below indexes both lists with one counter and relies on
    // equal lengths.
    ASSERT_EQ(devices->count, valueSite::deviceChoices().size());
    for (size_t j = 0; j < devices->count; ++j) {
        EXPECT_EQ(devices->options[j]->linkType, valueSite::deviceChoices()[j].linkType);
        EXPECT_STREQ(devices->texts[j], valueSite::deviceChoices()[j].text);
    }
}

} // namespace
