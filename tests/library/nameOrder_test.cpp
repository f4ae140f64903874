// Sorting a section's names by their bytes: always the order of a plain
// comparison sort of the whole names, equal names by image.
#include "read/nameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The images in the order a comparison sort gives.
std::vector<uint32_t> plainOrder(const std::vector<std::string>& names) {
    std::vector<uint32_t> order(names.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::string_view(names[a]) < std::string_view(names[b]);
    });
    return order;
}

std::vector<uint32_t> keyOrder(const std::vector<std::string>& names, size_t prefix) {
    std::vector<nameKey> keys;
    keys.reserve(names.size());
    for (uint32_t i = 0; i < names.size(); ++i) {
        keys.push_back(dbNameKey(names[i], prefix, i));
    }
    dbSortNameKeys(keys, [&](uint32_t image) { return std::string_view(names[image]); });
    std::vector<uint32_t> order;
    order.reserve(keys.size());
    for (const nameKey& key : keys) {
        order.push_back(key.image);
    }
    return order;
}

std::string randomName(std::mt19937& random, const std::string& prefix, size_t most,
                       const std::string& alphabet) {
    const size_t length = std::uniform_int_distribution<size_t>(0, most)(random);
    std::string name = prefix;
    for (size_t i = 0; i < length; ++i) {
        name += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    }
    return name;
}

TEST(nameOrder, matchesAComparisonSort) {
    // Few letters make long shared runs, duplicates and names that extend
    // others; bytes above 127 must sort after the ASCII ones; names longer
    // than a key are told apart past its 12 bytes.
    const struct {
        const char* label;
        std::string prefix;
        size_t most;
        std::string alphabet;
        size_t count;
    } cases[] = {
        {"fewLetters", "", 6, "ab", 3000},
        {"sharedPrefix", "site:area", 19, "0123456789:", 20000},
        {"longTies", "x", 27, "a", 5000},
        {"highBytes", "p", 10, std::string("a\x7f\x80\xff", 4), 8000},
        {"small", "q", 3, "xyz", 20},
    };
    for (const auto& c : cases) {
        std::mt19937 random(99);
        std::vector<std::string> names;
        for (size_t i = 0; i < c.count; ++i) {
            names.push_back(randomName(random, c.prefix, c.most, c.alphabet));
        }
        EXPECT_EQ(keyOrder(names, c.prefix.size()), plainOrder(names)) << c.label;
    }
}

TEST(nameOrder, prefixOfTheWholeName) {
    // A key after the whole name is all zeros: the names differ only past it.
    const std::vector<std::string> names = {"abc", "ab", "abcd", "abc", "ab"};
    EXPECT_EQ(keyOrder(names, 2), plainOrder(names));
}

} // namespace
