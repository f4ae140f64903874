// Entries of a section may point at one shared structure. Sharing a little is
// fine; sharing so much that the reader would build far more entries than the
// body holds is refused, instead of exhausting memory.
#include "sectionTestSupport.h"

namespace {

using namespace readerTest;

// A global menu section of menuCount menus that all point at one choice list
// of choiceCount choices, which all point at one text.
kymsdr::fileBuilder sharedMenus(uint32_t menuCount, uint32_t choiceCount) {
    kymsdr::bodyBuilder body;
    body.u32(menuCount);
    const uint32_t menusWord = body.u32(0);
    const uint32_t menusAt = body.size();
    body.words(std::vector<uint32_t>(menuCount, 0));
    const uint32_t listAt = body.u32(choiceCount);
    const uint32_t choicesWord = body.u32(0);
    const uint32_t choicesAt = body.size();
    body.words(std::vector<uint32_t>(choiceCount, 0));
    const uint32_t textAt = body.text("SHARED");
    body.patchU32(menusWord, menusAt);
    body.patchU32(choicesWord, choicesAt);
    for (uint32_t i = 0; i < menuCount; ++i) {
        body.patchU32(menusAt + 4 * i, listAt);
    }
    for (uint32_t j = 0; j < choiceCount; ++j) {
        body.patchU32(choicesAt + 4 * j, textAt);
    }
    kymsdr::fileBuilder file;
    file.raw(4, body.bytes());
    return file;
}

TEST(sharedStructures, aFewSharersLoad) {
    auto root = newOwnedRoot();
    const readResult result = readInto(root.get(), sharedMenus(3, 4));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(root->globalMenus->menus.size(), 3u);
    EXPECT_STREQ(root->globalMenus->menus[2]->choices[3], "SHARED");
}

TEST(sharedStructures, massSharingIsRefusedBeforeItIsBuilt) {
    auto root = newOwnedRoot();
    const readResult result = readInto(root.get(), sharedMenus(2000, 2000));
    EXPECT_EQ(result.status, S_sdr_outOfBounds);
    ASSERT_EQ(result.reports.size(), 2u);
    EXPECT_EQ(result.reports[0].rfind(
                  libReport("S_sdr_outOfBounds (32899093)", "dbRead: section type 4 refused: "), 0),
              0u)
        << result.reports[0];
    EXPECT_FALSE(root->globalMenus);
}

} // namespace
