/*
 * Runs each table row's conversion into a fresh buffer and compares the text left there with the
 * expected decimal string.
 */
#include "cvtNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

struct cvtCase {
    // Only labels a failure; several rows share it, so the compared strings tell which row failed.
    const char* routine;
    // Wraps the call with its value, giving routines with different parameter types one signature
    // for the loop.
    std::function<void(char*)> convert;
    const char* expected;
};

TEST(cvtNumbers, writesDecimalTextWithinTheBuffer) {
    // Rows cover the ends of each type's range and zero. The longest text, "-2147483648", needs 11
    // characters plus the terminator, and its magnitude does not fit in int32_t.
    const cvtCase cases[] = {
        {"char", [](char* b) { cvtCharToString(-128, b); }, "-128"},
        {"char", [](char* b) { cvtCharToString(127, b); }, "127"},
        {"char", [](char* b) { cvtCharToString(0, b); }, "0"},
        {"char", [](char* b) { cvtCharToString(-1, b); }, "-1"},
        {"uchar", [](char* b) { cvtUcharToString(255, b); }, "255"},
        {"uchar", [](char* b) { cvtUcharToString(0, b); }, "0"},
        {"short", [](char* b) { cvtShortToString(-32768, b); }, "-32768"},
        {"short", [](char* b) { cvtShortToString(32767, b); }, "32767"},
        {"short", [](char* b) { cvtShortToString(0, b); }, "0"},
        {"ushort", [](char* b) { cvtUshortToString(65535, b); }, "65535"},
        {"ushort", [](char* b) { cvtUshortToString(0, b); }, "0"},
        {"long", [](char* b) { cvtLongToString(std::numeric_limits<int32_t>::min(), b); },
         "-2147483648"},
        {"long", [](char* b) { cvtLongToString(std::numeric_limits<int32_t>::max(), b); },
         "2147483647"},
        {"long", [](char* b) { cvtLongToString(0, b); }, "0"},
        {"long", [](char* b) { cvtLongToString(-100, b); }, "-100"},
        {"ulong", [](char* b) { cvtUlongToString(std::numeric_limits<uint32_t>::max(), b); },
         "4294967295"},
        {"ulong", [](char* b) { cvtUlongToString(0, b); }, "0"},
        {"ulong", [](char* b) { cvtUlongToString(1000000000, b); }, "1000000000"},
    };
    for (const cvtCase& c : cases) {
        // Exactly the promised size on the heap, so that a write past it is caught.
        std::vector<char> buffer(CVT_BUFFER_SIZE, 'x');
        c.convert(buffer.data());
        // Building the string stops at the first NUL, so the routine must write its own
        // terminator: after "0", a missing one would let the 'x' filler into the result.
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.routine;
    }
}

} // namespace
