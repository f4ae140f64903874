// Integer texts read with the ranges of a 32-bit long.
#include "values/numberParse.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The value is 64 bits wide so that one table type can hold both the lowest signed result,
// -2147483648, and the highest unsigned one, 4294967295.
struct integerCase {
    const char* text;
    int64_t value; // expected result
    int consumed;  // characters the reading takes
};

TEST(numberParse, signedReadingClampsTo32Bits) {
    // Values outside the range stop at the nearest limit, even where the platform's long has 64
    // bits. The base follows the prefix, so "010" is 8, while "09" stops after the 0 because 9 is
    // no octal digit. Leading blanks count as consumed, trailing ones do not.
    const integerCase cases[] = {
        {"0", 0, 1},
        {"  -17", -17, 5},
        {"+5", 5, 2},
        {"010", 8, 3},
        {"0x1F", 31, 4},
        {"0X7fffffff", 2147483647, 10},
        {"2147483647", 2147483647, 10},
        {"2147483648", 2147483647, 10},
        {"-2147483648", -2147483648LL, 11},
        {"-2147483649", -2147483648LL, 11},
        {"99999999999", 2147483647, 11},
        {"-99999999999999999999999", -2147483648LL, 24},
        {"0xffffffff", 2147483647, 10},
        {"12abc", 12, 2},
        {"5 ", 5, 1},
        {"09", 0, 1},
        {"0x", 0, 1},
        {"", 0, 0},
        {"abc", 0, 0},
        {"- 1", 0, 0},
    };
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(strtolAs32(c.text, &end), c.value) << '"' << c.text << '"';
        // Clamped texts are still read to their last digit. When there is no number at all, end
        // must be the start of the text, blanks and signs included.
        EXPECT_EQ(end - c.text, c.consumed) << '"' << c.text << '"';
    }
}

TEST(numberParse, unsignedReadingWrapsNegativesAndClampsMagnitudes) {
    // The magnitude is clamped before the sign is applied. "-2" gives 4294967296 - 2 = 4294967294
    // and "-4294967295" gives 1, but "-4294967296" is already out of range and gives the limit,
    // not 0.
    const integerCase cases[] = {
        {"0", 0, 1},
        {"4294967295", 4294967295LL, 10},
        {"4294967296", 4294967295LL, 10},
        {"0xffffffff", 4294967295LL, 10},
        {"0x100000000", 4294967295LL, 11},
        {"-1", 4294967295LL, 2},
        {"-2", 4294967294LL, 2},
        {" -0x10", 4294967280LL, 6},
        {"-4294967295", 1, 11},
        {"-4294967296", 4294967295LL, 11},
        {"-99999999999999999999999", 4294967295LL, 24},
        {"+7", 7, 2},
        {"017", 15, 3},
        {"300", 300, 3},
        {"12abc", 12, 2},
        {"", 0, 0},
        {"-", 0, 0},
        {"- 1", 0, 0},
        {"+-1", 0, 0},
        {"x1", 0, 0},
    };
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(strtoulAs32(c.text, &end), c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.consumed) << '"' << c.text << '"';
    }
}

TEST(numberParse, endMayBeNull) {
    EXPECT_EQ(strtolAs32("42", nullptr), 42);
    EXPECT_EQ(strtoulAs32("-1", nullptr), 4294967295u);
    EXPECT_EQ(strtoulAs32("", nullptr), 0u);
}

} // namespace
