/*
 * Checks how names taken from data are judged as file names, made fit for a terminal and derived
 * from a report's path. The unsafe-name cases come from one table that drives a parameterised
 * test, where a null reason means the name must be accepted. The other two tests compare returned
 * strings directly.
 */
#include "fileNames.h"

#include <gtest/gtest.h>

namespace {

struct nameCase {
    const char* label;
    std::string name;
    const char* reason; // null: the name is safe
};

void PrintTo(const nameCase& c, std::ostream* out) {
    *out << c.label;
}

class unsafeNames : public testing::TestWithParam<nameCase> {};

TEST_P(unsafeNames, giveTheirReason) {
    const nameCase& c = GetParam();
    const auto reason = unsafeNameReason(c.name);
    if (c.reason == nullptr) {
        // The streamed message is evaluated only when the check fails, that is, when there is a
        // reason to dereference.
        EXPECT_FALSE(reason.has_value()) << *reason;
    } else {
        ASSERT_TRUE(reason.has_value());
        EXPECT_EQ(*reason, c.reason);
    }
}

// The labels become test names. The explicit length 3 keeps the NUL inside the string, which a
// plain literal would cut to "a". Where several bytes are bad, the first is reported: 0xC3, not
// 0xA9.
INSTANTIATE_TEST_SUITE_P(
    fileNames, unsafeNames,
    testing::Values(
        nameCase{"plain", "ai", nullptr}, nameCase{"blanksAndPunctuation", "my type-2.x", nullptr},
        nameCase{"dotsInside", "a..b", nullptr}, nameCase{"empty", "", "the name is empty"},
        nameCase{"dot", ".", "the name is \".\", which names a folder"},
        nameCase{"dotDot", "..", "the name is \"..\", which names a folder"},
        nameCase{"slash", "../../etc/x", "the name holds a \"/\""},
        nameCase{"lineBreak", "a\nb", "the name holds a control character (0x0A)"},
        nameCase{"nulInside", std::string("a\0b", 3), "the name holds a control character (0x00)"},
        nameCase{"delete", "a\x7F", "the name holds a control character (0x7F)"},
        nameCase{"highByte", "caf\xC3\xA9", "the name holds a byte that is not printable (0xC3)"}),
    [](const testing::TestParamInfo<nameCase>& info) { return std::string(info.param.label); });

TEST(fileNames, printableNameEscapesEverythingATerminalWouldAct) {
    EXPECT_EQ(printableName("ai"), "ai");
    // The length 8 takes in the final NUL. The backslash is doubled so that it cannot be confused
    // with the start of an escape.
    EXPECT_EQ(printableName(std::string("a\x1b[2J\\\xE9\0", 8)), "a\\x1B[2J\\\\\\xE9\\x00");
}

TEST(fileNames, reportNameIsTheFileNameWithoutItsLastExtension) {
    // Only the last dot counts, and a dot at the start of the name begins no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"reports/site.report", "site"},
        {"site", "site"},
        {"/a/b/plant.v2.rpt", "plant.v2"},
        {".hidden", ".hidden"},
        {"dir/..", ".."},
        {"dir/", ""},
        {"a.b/c", "c"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(reportNameOf(path), name) << path;
    }
}

} // namespace
