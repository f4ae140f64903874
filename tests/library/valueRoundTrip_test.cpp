// The text of a value reads back as the value: dbPutString(dbGetFieldText(v))
// restores v, over random values of every numeric field type and random link
// values of every link type that has a text form (fixed seed: every run checks
// the same values).
//
// Where the text cannot carry the whole value the property is weaker, and the
// generators keep to what the text shows. The exceptions, each shown by the
// last test here:
//   - reals: a double keeps the digits its text keeps (14 or so), a float
//     those of float precision (6 or so); both are compared within them. A
//     negative zero reads back as zero.
//   - a forward link's PV text shows no flags: they read back as 0.
//   - negative values of hexadecimal signed fields: the text is the
//     sign-extended 32-bit pattern, which the signed reading clamps.
//   - a constant link keeps only the digits of its text, as a double does; a
//     constant that is no finite number reads back as a PV link of its name.
//   - blanks at the end of a parameter text are lost with the blanks around
//     the whole text (those at its start follow the "@" and stay).
//   - a PV link's record name over 28 characters is cut to 28.
//   - a static VXI address whose parameter holds a "C" reads back as dynamic.
//   - bytes of a link value that no text shows (the word at 4, the bytes past
//     a text's NUL, the spare bytes of an address) are not generated.
#include "dbStaticLib.h"
#include "kymsdrBuilder.h"
#include "valueSite.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using kymsdr::linkImage;
using linkBytes = std::array<uint8_t, kymsdr::linkValueSize>;

constexpr uint64_t seed = 20261224;
constexpr int valuesPerType = 2000;

// How far a real read back may lie from the value, relative to it: half a unit
// of the last digit written, and the rounding of a final 8 or 9 after a run
// of nines, which moves the last kept digit by up to two units of a text
// whose first digit may be the first decimal (0.1 .. 1 at 6 or 14 decimals).
constexpr double doubleDigits = 3e-13;
constexpr double floatDigits = 3e-5;

class valueRoundTrip : public ::testing::Test {
  protected:
    // Selects field of the site's record; false when it has no value.
    bool select(const char* field) {
        return site.select(field) == 0 && cursor.fieldData != nullptr;
    }

    template <typename T> T held() const { return site.value<T>(); }
    template <typename T> void hold(T value) { site.setValue(value); }

    // The field's text, stored back after the field was scribbled over.
    std::string readBack(const void* scribble, size_t width) {
        const char* text = dbGetFieldText(&cursor);
        EXPECT_NE(text, nullptr);
        if (text == nullptr) {
            return {};
        }
        std::string copy = text;
        std::memcpy(cursor.fieldData, scribble, width);
        EXPECT_EQ(dbPutString(&cursor, copy.c_str()), 0) << copy;
        return copy;
    }

    valueSite::siteCursor site;
    dbCursor& cursor = *site.cursor.get();
    std::mt19937_64 random{seed};
    uint64_t bits() { return random(); }
    int pick(int count) { return static_cast<int>(bits() % static_cast<uint64_t>(count)); }
};

// ---- Integers ---------------------------------------------------------------------

TEST_F(valueRoundTrip, integersOfEveryWidthAndBase) {
    const char* fields[] = {"CHAR", "UCHR", "SHRT", "USHR", "LONG", "ULNG", "ENUM",
                            "XCHR", "XUCH", "XSHR", "XUSH", "XLNG", "XULN"};
    for (const char* name : fields) {
        ASSERT_TRUE(select(name));
        const int16_t type = cursor.fldDes->fieldType;
        const bool isSigned = type == DBF_CHAR || type == DBF_SHORT || type == DBF_LONG;
        const bool hexadecimal = cursor.fldDes->hexBase != 0;
        const auto width = static_cast<size_t>(dbFieldValueWidth(cursor.fldDes));
        const uint64_t top = uint64_t{1} << (8 * width - 1);
        for (int k = 0; k < valuesPerType; ++k) {
            // The edges of the width first, then any bits.
            const uint64_t edges[] = {0, 1, top - 1, top, ~uint64_t{0}};
            uint64_t value = k < 5 ? edges[k] : bits();
            // Hexadecimal text of a negative signed value does not read back.
            if (hexadecimal && isSigned) {
                value &= top - 1;
            }
            const uint64_t scribble = ~value;
            std::memcpy(cursor.fieldData, &value, width);
            const std::string text = readBack(&scribble, width);
            EXPECT_EQ(std::memcmp(cursor.fieldData, &value, width), 0) << name << " text " << text;
        }
    }
}

// ---- Reals ------------------------------------------------------------------------

// A random double: any bit pattern, or a decimal of a few digits, or an integer.
double randomDouble(std::mt19937_64& random) {
    switch (random() % 4) {
    case 0: {
        double value;
        const uint64_t pattern = random();
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    }
    case 1:
        return static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
               std::pow(10.0, static_cast<double>(random() % 12));
    case 2:
        return static_cast<double>(static_cast<int32_t>(random()));
    default:
        return std::ldexp(static_cast<double>(random() % 1000000),
                          static_cast<int>(random() % 120) - 60);
    }
}

// The value read back agrees with the value within the digits of its text.
void expectClose(double value, double back, double relative, const std::string& text) {
    if (std::isnan(value)) {
        EXPECT_TRUE(std::isnan(back)) << text;
    } else if (std::isinf(value)) {
        EXPECT_EQ(back, value) << text;
    } else {
        EXPECT_LE(std::fabs(back - value), relative * std::fabs(value))
            << std::hexfloat << value << " text " << text << " back " << back;
    }
}

TEST_F(valueRoundTrip, doublesToTheDigitsOfTheirText) {
    ASSERT_TRUE(select("DBL"));
    for (int k = 0; k < valuesPerType; ++k) {
        const double value = randomDouble(random);
        hold(value);
        const double scribble = 12345.678;
        const std::string text = readBack(&scribble, sizeof scribble);
        expectClose(value, held<double>(), doubleDigits, text);
    }
}

TEST_F(valueRoundTrip, floatsToTheDigitsOfFloatPrecision) {
    ASSERT_TRUE(select("FLT"));
    for (int k = 0; k < valuesPerType; ++k) {
        float value;
        if (k % 2 == 0) {
            const auto pattern = static_cast<uint32_t>(bits());
            std::memcpy(&value, &pattern, sizeof value);
        } else {
            value = static_cast<float>(randomDouble(random));
        }
        hold(value);
        const float scribble = 12345.678f;
        const std::string text = readBack(&scribble, sizeof scribble);
        expectClose(value, held<float>(), floatDigits, text);
    }
}

// ---- Links ------------------------------------------------------------------------

// Text made of characters that a link text carries unchanged: no blank at
// either end, no NUL; blanks inside allowed unless noBlank.
std::string randomText(std::mt19937_64& random, size_t longest, const char* avoid = "",
                       bool noBlank = false) {
    const size_t length = random() % (longest + 1);
    std::string text;
    while (text.size() < length) {
        const auto c = static_cast<char>(0x20 + random() % 0x5F);
        const bool atEnd = text.empty() || text.size() + 1 == length;
        if ((c == ' ' && (atEnd || noBlank)) || std::strchr(avoid, c) != nullptr) {
            continue;
        }
        text += c;
    }
    return text;
}

// A record name: a letter first (so that it is never a number), no blank and no period.
std::string randomRecordName(std::mt19937_64& random) {
    const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name(1, letters[random() % 52]);
    return name + randomText(random, 27, ".\t", true);
}

std::string randomFieldName(std::mt19937_64& random) {
    std::string name;
    const size_t length = random() % 5;
    while (name.size() < length) {
        name += static_cast<char>('A' + random() % 26);
    }
    return name;
}

int16_t i16(std::mt19937_64& random) {
    return static_cast<int16_t>(random());
}
uint8_t u8(std::mt19937_64& random) {
    return static_cast<uint8_t>(random());
}

// A random link value of a link type with a text form: the link and a link of
// the same type to scribble over it with, both zero wherever no text shows.
struct linkPair {
    linkImage value;
    linkImage scribble;
};

linkPair randomLink(uint32_t type, bool withFlags, std::mt19937_64& random) {
    using namespace kymsdr;
    switch (type) {
    case 0:
        return {constantLink(randomDouble(random)), constantLink(-7.25)};
    case 1: {
        const auto pp = static_cast<int16_t>(withFlags ? random() % 2 : 0);
        const auto ms = static_cast<int16_t>(withFlags ? random() % 2 : 0);
        return {pvLink(randomRecordName(random), randomFieldName(random), pp, ms),
                pvLink("", "XXXX", static_cast<int16_t>(1 - pp), static_cast<int16_t>(1 - ms))};
    }
    case 2:
        return {vmeLink(i16(random), i16(random), randomText(random, 31)), vmeLink(1, 2, "")};
    case 3:
        return {camacLink(i16(random), i16(random), i16(random), i16(random), i16(random),
                          randomText(random, 25)),
                camacLink(1, 2, 3, 4, 5, "")};
    case 4:
        return {abLink(i16(random), i16(random), i16(random), i16(random), i16(random),
                       randomText(random, 25)),
                abLink(1, 2, 3, 4, 5, "")};
    case 5:
        return {gpibLink(i16(random), i16(random), randomText(random, 31)), gpibLink(1, 2, "")};
    case 6:
        return {linkImage(6)
                    .u8(8, u8(random))
                    .u8(9, u8(random))
                    .u8(10, u8(random))
                    .u8(11, u8(random))
                    .text(12, randomText(random, 31), 32),
                linkImage(6).u8(8, 1).u8(9, 2).u8(10, 3).u8(11, 4)};
    case 12:
        return {instLink(randomText(random, 35)), instLink("")};
    case 13:
        return {linkImage(13)
                    .u8(8, u8(random))
                    .u8(9, u8(random))
                    .u8(10, u8(random))
                    .text(12, randomText(random, 31), 32),
                linkImage(13).u8(8, 1).u8(9, 2).u8(10, 3)};
    case 14:
        return {linkImage(14)
                    .i16(10, i16(random))
                    .i16(12, i16(random))
                    .i16(14, i16(random))
                    .i16(16, i16(random)),
                linkImage(14).i16(10, 1).i16(12, 2).i16(14, 3).i16(16, 4)};
    default: { // 15, VXI: dynamic or static; a static parameter holds no "C"
        if (random() % 2 == 0) {
            return {linkImage(15)
                        .i16(8, 0)
                        .i16(10, i16(random))
                        .i16(12, i16(random))
                        .i16(16, i16(random))
                        .text(18, randomText(random, 25), 26),
                    linkImage(15).i16(8, 1).i16(14, 5)};
        }
        return {linkImage(15)
                    .i16(8, 1)
                    .i16(14, i16(random))
                    .i16(16, i16(random))
                    .text(18, randomText(random, 25, "C"), 26),
                linkImage(15).i16(8, 0).i16(10, 5).i16(12, 6)};
    }
    }
}

TEST_F(valueRoundTrip, linksOfEveryTypeWithAText) {
    const uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15};
    for (const char* field : {"INP", "OUT", "FLNK"}) {
        ASSERT_TRUE(select(field));
        const bool forward = cursor.fldDes->fieldType == DBF_FWDLINK;
        for (const uint32_t type : types) {
            if (forward && type > 1) {
                continue; // a forward link has a text only as a constant or a PV link
            }
            for (int k = 0; k < valuesPerType / 4; ++k) {
                const linkPair pair = randomLink(type, !forward, random);
                std::memcpy(cursor.fieldData, pair.value.bytes().data(), kymsdr::linkValueSize);
                const std::string text =
                    readBack(pair.scribble.bytes().data(), kymsdr::linkValueSize);
                linkBytes back;
                std::memcpy(back.data(), cursor.fieldData, back.size());
                if (type == 0) {
                    double value;
                    double readValue;
                    std::memcpy(&value, pair.value.bytes().data() + 8, sizeof value);
                    std::memcpy(&readValue, back.data() + 8, sizeof readValue);
                    uint32_t readType;
                    std::memcpy(&readType, back.data(), sizeof readType);
                    if (std::isfinite(value)) {
                        EXPECT_EQ(readType, 0U) << text;
                        expectClose(value, readValue, doubleDigits, text);
                    }
                    continue;
                }
                EXPECT_EQ(back, pair.value.bytes())
                    << field << " type " << type << " text '" << text << "'";
            }
        }
    }
}

// ---- The exceptions -------------------------------------------------------------------

TEST_F(valueRoundTrip, exceptionsReadBackAsDescribed) {
    struct exceptionCase {
        const char* name;
        linkImage value;
        linkImage back;
    };
    const exceptionCase exceptions[] = {
        {"a constant keeps the digits of its text", kymsdr::constantLink(1.0 / 3),
         kymsdr::constantLink(0.33333333333333)},
        {"a constant that is no number names a record",
         kymsdr::constantLink(std::numeric_limits<double>::infinity()),
         kymsdr::pvLink("inf", "VAL", 0, 0)},
        {"blanks around a parameter are lost", kymsdr::vmeLink(1, 2, "  p q  "),
         kymsdr::vmeLink(1, 2, "  p q")},
        {"a record name over 28 characters is cut",
         linkImage(1).text(12, std::string(31, 'n'), 32).chars(44, "VAL "),
         // the name's NUL after 28 characters; the old tail stays past it
         linkImage(1).text(12, std::string(31, 'n'), 32).u8(12 + 28, 0).chars(44, "VAL ")},
        {"a static VXI address with a C in its parameter reads back dynamic",
         linkImage(15).i16(8, 1).i16(14, 5).i16(16, 3).text(18, "Crate", 26),
         linkImage(15).i16(8, 0).i16(10, 5)},
    };
    ASSERT_TRUE(select("INP"));
    for (const exceptionCase& e : exceptions) {
        std::memcpy(cursor.fieldData, e.value.bytes().data(), kymsdr::linkValueSize);
        const char* text = dbGetFieldText(&cursor);
        ASSERT_NE(text, nullptr) << e.name;
        std::string copy = text;
        EXPECT_EQ(dbPutString(&cursor, copy.c_str()), 0) << e.name;
        linkBytes back;
        std::memcpy(back.data(), cursor.fieldData, back.size());
        EXPECT_EQ(back, e.back.bytes()) << e.name << ": " << copy;
    }

    // Signed hexadecimal: -2 is written as its 32-bit pattern, which the
    // signed reading clamps to the largest 32-bit value before the cut.
    struct hexCase {
        const char* field;
        int32_t value;
        const char* text;
        int32_t back;
    };
    const hexCase hexCases[] = {
        {"XSHR", -2, "0xfffffffe", -1},
        {"XLNG", -2, "0xfffffffe", INT32_MAX},
        {"XCHR", -128, "0xffffff80", -1},
    };
    for (const hexCase& h : hexCases) {
        ASSERT_TRUE(select(h.field));
        const auto width = static_cast<size_t>(dbFieldValueWidth(cursor.fldDes));
        std::memcpy(cursor.fieldData, &h.value, width);
        const std::string text = dbGetFieldText(&cursor);
        EXPECT_EQ(text, h.text);
        EXPECT_EQ(dbPutString(&cursor, text.c_str()), 0);
        int32_t back = 0;
        std::memcpy(&back, cursor.fieldData, width);
        back = width == 1   ? static_cast<int8_t>(back)
               : width == 2 ? static_cast<int16_t>(back)
                            : back;
        EXPECT_EQ(back, h.back) << h.field;
    }

    // Negative zero.
    ASSERT_TRUE(select("DBL"));
    hold(-0.0);
    const std::string zero = dbGetFieldText(&cursor);
    EXPECT_EQ(dbPutString(&cursor, zero.c_str()), 0);
    EXPECT_FALSE(std::signbit(held<double>()));
}

} // namespace
