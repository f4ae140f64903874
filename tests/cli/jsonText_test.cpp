// Texts in the programs' JSON: valid UTF-8 as a string, anything else as an
// object from which the exact bytes come back.
#include "jsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct textCase {
    const char* name;  // the case
    std::string bytes; // the text
    bool valid;        // whether it is UTF-8
};

const std::vector<textCase> textCases = {
    {"ascii", "site.report", true},
    {"empty", "", true},
    {"twoByte",
     "Pumpe S\xC3\xBC"
     "d.report",
     true},
    {"fourByte", "\xF0\x9F\x98\x80", true},
    {"latin1",
     "Pumpe S\xFC"
     "d.report",
     false},
    {"overlong", "\xC0\xAF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"beyondUnicode", "\xF4\x90\x80\x80", false},
    {"cutShort", "ab\xE2\x82", false},
    {"loneContinuation", "\x80z", false},
};

class jsonTextTest : public testing::TestWithParam<textCase> {};

TEST_P(jsonTextTest, bytesComeBackExactly) {
    const textCase& c = GetParam();
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    const nlohmann::json value = jsonText(c.bytes);
    EXPECT_EQ(value.is_string(), c.valid);
    // Whatever the form, the document can be written, read and decoded again.
    const nlohmann::json reread = nlohmann::json::parse(value.dump());
    std::string bytes;
    ASSERT_TRUE(bytesOfJsonText(reread, bytes));
    EXPECT_EQ(bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(texts, jsonTextTest, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<textCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(jsonText, lossyTextShowsEachBadByteAsReplacement) {
    const nlohmann::json value = jsonText("a\xFF"
                                          "b\xC3\xBC");
    EXPECT_EQ(value["bytes"], "61ff62c3bc");
    EXPECT_EQ(value["text"], "a\xEF\xBF\xBD"
                             "b\xC3\xBC");
}

TEST(jsonText, refusesWhatIsNotOfTheConvention) {
    std::string bytes;
    EXPECT_FALSE(bytesOfJsonText(nlohmann::json(3), bytes));
    EXPECT_FALSE(bytesOfJsonText(nlohmann::json{{"bytes", "abc"}}, bytes));
    EXPECT_FALSE(bytesOfJsonText(nlohmann::json{{"bytes", "zz"}}, bytes));
}

} // namespace
