#include "ellLib.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A record kept in a list, with its links first as the library's records have them.
struct item {
    ellNode links;
    int id = 0;
};

// The ids of the list walked from the head, after checking that the backward
// links, the tail and the count agree with the forward walk.
std::vector<int> idsOf(const ellList& list) {
    std::vector<int> ids;
    const ellNode* previous = nullptr;
    for (const ellNode* node = list.first; node != nullptr; node = node->next) {
        EXPECT_EQ(node->previous, previous);
        ids.push_back(reinterpret_cast<const item*>(node)->id);
        previous = node;
    }
    EXPECT_EQ(list.last, previous);
    EXPECT_EQ(list.count, static_cast<int32_t>(ids.size()));
    return ids;
}

class ellLib : public testing::Test {
  protected:
    ellList list;
    item items[6] = {{{}, 0}, {{}, 1}, {{}, 2}, {{}, 3}, {{}, 4}, {{}, 5}};
    ellNode* node(int id) { return &items[id].links; }
};

TEST_F(ellLib, addAppendsAtTheTail) {
    EXPECT_EQ(idsOf(list), std::vector<int>{});
    ellAdd(&list, node(1));
    EXPECT_EQ(idsOf(list), std::vector<int>({1}));
    ellAdd(&list, node(2));
    ellAdd(&list, node(3));
    EXPECT_EQ(idsOf(list), std::vector<int>({1, 2, 3}));
}

TEST_F(ellLib, insertPlacesAfterPreviousAndAtTheHeadForNull) {
    ellInsert(&list, nullptr, node(2)); // into an empty list
    EXPECT_EQ(idsOf(list), std::vector<int>({2}));
    ellInsert(&list, nullptr, node(0)); // new head
    EXPECT_EQ(idsOf(list), std::vector<int>({0, 2}));
    ellInsert(&list, node(0), node(1)); // middle
    EXPECT_EQ(idsOf(list), std::vector<int>({0, 1, 2}));
    ellInsert(&list, node(2), node(3)); // new tail
    EXPECT_EQ(idsOf(list), std::vector<int>({0, 1, 2, 3}));
}

TEST_F(ellLib, insertBeforeANodeThroughItsPreviousLink) {
    // How the library keeps records in order: insert before the first greater one.
    ellAdd(&list, node(2));
    ellAdd(&list, node(4));
    ellInsert(&list, node(2)->previous, node(1)); // before the head
    ellInsert(&list, node(4)->previous, node(3)); // before the tail
    EXPECT_EQ(idsOf(list), std::vector<int>({1, 2, 3, 4}));
}

TEST_F(ellLib, deleteUnlinksHeadTailMiddleAndLastNode) {
    for (int id = 0; id < 5; ++id) {
        ellAdd(&list, node(id));
    }
    ellDelete(&list, node(0));
    EXPECT_EQ(idsOf(list), std::vector<int>({1, 2, 3, 4}));
    ellDelete(&list, node(4));
    EXPECT_EQ(idsOf(list), std::vector<int>({1, 2, 3}));
    ellDelete(&list, node(2));
    EXPECT_EQ(idsOf(list), std::vector<int>({1, 3}));
    ellDelete(&list, node(1));
    ellDelete(&list, node(3));
    EXPECT_EQ(idsOf(list), std::vector<int>{});
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(node(2)->next, nullptr);
    EXPECT_EQ(node(2)->previous, nullptr);
    // A deleted node can go back in.
    ellAdd(&list, node(2));
    EXPECT_EQ(idsOf(list), std::vector<int>({2}));
}

} // namespace
