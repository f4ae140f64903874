/*
 * Checks the functions that decide whether a name can serve as a file name, show a name on a
 * terminal, and derive a report's name from its path. The tests run tables of byte strings through
 * them and touch no files. unsafeNameReason gives a reason or nothing, and its wording is compared
 * exactly. printableName and hasOnlyPrintable are tested together, since the second must hold
 * exactly when the first changes nothing.
 */
#include "fileNames.h"

#include <gtest/gtest.h>

namespace {

// name is a std::string because one case holds a NUL; label doubles as the test's name and so has
// to be a plain identifier.
struct nameCase {
    const char* label;
    std::string name;
    const char* reason; // null: the name is safe
};

// Prints the label instead of the name, whose control characters and broken UTF-8 would otherwise
// reach the test log.
void PrintTo(const nameCase& c, std::ostream* out) {
    *out << c.label;
}

class unsafeNames : public testing::TestWithParam<nameCase> {};

TEST_P(unsafeNames, giveTheirReason) {
    const nameCase& c = GetParam();
    const auto reason = unsafeNameReason(c.name);
    if (c.reason == nullptr) {
        // The message is evaluated on failure alone, when reason does hold a value. In the other
        // branch ASSERT_TRUE ends the test before an empty optional is read.
        EXPECT_FALSE(reason.has_value()) << *reason;
    } else {
        ASSERT_TRUE(reason.has_value());
        EXPECT_EQ(*reason, c.reason);
    }
}

// Literals are split before "d" or "b" because a hex escape swallows each hex digit that follows.
// In "overlongSlash", C0 AF would decode to 0x2F, a "/", if overlong forms were accepted. E2 80 8D
// is U+200D and passes, while its neighbour E2 80 8E, U+200E, is refused as a bidirectional
// control.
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
        nameCase{"utf8",
                 "Pumpe S\xC3\xBC"
                 "d",
                 nullptr},
        nameCase{"utf8FourBytes", "tank \xF0\x9F\x9B\xA2", nullptr},
        nameCase{"noBreakSpace",
                 "a\xC2\xA0"
                 "b",
                 nullptr},
        nameCase{"latin1",
                 "S\xFC"
                 "d",
                 "the name holds a byte that is not valid UTF-8 (0xFC)"},
        nameCase{"cutShort", "caf\xC3", "the name holds a byte that is not valid UTF-8 (0xC3)"},
        nameCase{"overlongSlash", "a\xC0\xAF",
                 "the name holds a byte that is not valid UTF-8 (0xC0)"},
        nameCase{"surrogate", "a\xED\xA0\x80",
                 "the name holds a byte that is not valid UTF-8 (0xED)"},
        nameCase{"c1Control", "a\xC2\x85", "the name holds a control character (U+0085)"},
        nameCase{"rightToLeftOverride", "a\xE2\x80\xAE",
                 "the name holds a bidirectional control (U+202E)"},
        nameCase{"arabicLetterMark", "\xD8\x9C", "the name holds a bidirectional control (U+061C)"},
        nameCase{"leftToRightMark", "a\xE2\x80\x8E",
                 "the name holds a bidirectional control (U+200E)"},
        nameCase{"popIsolate", "a\xE2\x81\xA9", "the name holds a bidirectional control (U+2069)"},
        nameCase{"zeroWidthJoiner", "a\xE2\x80\x8D", nullptr}),
    [](const testing::TestParamInfo<nameCase>& info) { return std::string(info.param.label); });

// Escapes work byte by byte, so U+0085 becomes \xC2\x85, and a backslash is doubled to keep it
// apart from an escape. The length 8 keeps the final NUL in the second case.
TEST(fileNames, printableNameEscapesEverythingATerminalWouldAct) {
    const std::pair<std::string, std::string> cases[] = {
        {"ai", "ai"},
        {std::string("a\x1b[2J\\\xE9\0", 8), "a\\x1B[2J\\\\\\xE9\\x00"},
        {"Pumpe S\xC3\xBC"
         "d",
         "Pumpe S\xC3\xBC"
         "d"},
        {"a\xC2\x85"
         "b",
         "a\\xC2\\x85"
         "b"},
        {"a\xE2\x80\xAE"
         "b",
         "a\\xE2\\x80\\xAE"
         "b"},
        {"caf\xC3", "caf\\xC3"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(printableName(name), shown) << shown;
        EXPECT_EQ(hasOnlyPrintable(name), name == shown) << shown;
    }
}

// A leading dot starts no extension, so ".hidden" stays whole, and a dot in a folder name does not
// count. "dir/.." and "dir/" give ".." and an empty name, both of which unsafeNameReason refuses.
TEST(fileNames, reportNameIsTheFileNameWithoutItsLastExtension) {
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
