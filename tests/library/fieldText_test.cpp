// Field values as text: real numbers, hexadecimal, every field type and every
// link type, on the value site.
#include "dbStaticLib.h"
#include "linkValue.h"
#include "valueSite.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks how values become text, first through formatReal and formatHex alone and then through
// dbGetFieldText on a selected field. The real-number tests compare exact texts, then read random
// values back to bound the error. The field tests put raw bytes or a link image into the record
// and ask the cursor for the text. That text lives in a buffer owned by the cursor and reused by
// later calls, so helpers copy it when it must outlast the next one. Reading is not wholly
// passive: a PV link's flags can be rewritten by it.
std::string real(double value, int32_t kind) {
    char text[FORMAT_REAL_SIZE];
    formatReal(value, text, kind);
    return text;
}

struct realCase {
    double value;
    const char* text;
};

// Whole numbers that fit in 32 signed bits print without a point, which also turns -0.0 into "0";
// 2147483648.0 is one too large and goes to exponential form. So do 12345678.9 and 0.001, while
// 123456.7 and 0.0011 stay in plain decimals. Exponential texts carry up to 15 significant digits.
TEST(formatReal, doublePrecision) {
    const realCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-2.0, "-2"},
        {-123.456, "-123.456"},
        {123456.7, "123456.7"},
        {1.000001, "1.000001"},
        {1.0 / 3, "0.33333333333333"},
        {2.0 / 3, "0.66666666666667"},
        {0.1 + 0.2, "0.3"},
        {0.0011, "0.0011"},
        {0.5, "0.5"},
        {1234567.0, "1234567"},
        {-2147483648.0, "-2147483648"},
        {2147483647.0, "2147483647"},
        // Carries into the digit before a run of 9s.
        {0.29999999999999, "0.30"},
        {-0.29999999999999, "-0.30"},
        {0.99999999999999, "1"},
        {9.99999999999999, "10"},
        {199.999999999999, "200"},
        {99.999999999999, "99.999999999999"}, // "%.13f" ends in a 0: no carry
        // Exponential forms; a carry leaves the exponent as it was.
        {12345678.9, "1.23456789e+07"},
        {2147483648.0, "2.147483648e+09"},
        {-1.5e10, "-1.5e+10"},
        {0.001, "1.0e-03"},
        {1e-300, "1.0e-300"},
        {1.7976931348623157e308, "1.79769313486232e+308"},
        {9.99999999999999e22, "10.0e+22"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
        // Not numbers and infinities read back with strtod.
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // Texts are compared character by character, so the spare zero in "0.30" and the "10.0"
    // mantissa are part of the expected result.
    for (const auto& c : cases) {
        EXPECT_EQ(real(c.value, DOUBLE_PRECISION), c.text) << c.text;
    }
}

// Each float is widened to double before formatting, which exposes digits the float never held:
// 0.3f becomes about 0.3000000119. The float precision has to drop them and give "0.3", as
// 1234.5678f has to give "1234.568".
TEST(formatReal, floatPrecisionOfWidenedFloats) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.3f, "0.3"},
        {1234.5678f, "1234.568"},
        {1.9999999f, "2"},
        {3.14159f, "3.14159"},
        {1e-7f, "1.0e-07"},
        {1.5e10f, "1.5e+10"},
        {16777216.0f, "16777216"},
        {-0.1f, "-0.1"},
        {0.0011f, "0.0011"},
        // A final 8 followed by the conversion's zeros is a digit of the value.
        {0.00198f, "0.00198"},
        {1.23498f, "1.23498"},
        {0.95398f, "0.95398"},
        // A final 8 that ends the conversion after a 9 is carried.
        {1.234598f, "1.23460"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(real(c.value, FLOAT_PRECISION), c.text) << c.text;
    }
}

TEST(formatReal, textsOfNonFiniteValuesReadBack) {
    for (double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // Infinities can be compared with ==, but a NaN is unequal to everything, so it is tested
        // with isnan below.
        EXPECT_EQ(std::strtod(real(value, DOUBLE_PRECISION).c_str(), nullptr), value);
    }
    EXPECT_TRUE(std::isnan(std::strtod(real(std::nan(""), DOUBLE_PRECISION).c_str(), nullptr)));
}

// The unit of a real-number text's last digit: 0.01 for "0.30", 1e21 for "10.0e+22".
double unitOfLastDigit(const char* text) {
    // The exponent is found first because it ends the digits. For "1.23456789e+07" there are 8
    // decimals and the exponent is 7, so the last digit is worth 10 to the power -1, or 0.1.
    // Without a point the decimals are 0, and "200" has a unit of 1.
    const char* e = std::strchr(text, 'e');
    const char* point = std::strchr(text, '.');
    const char* end = e != nullptr ? e : text + std::strlen(text);
    const auto decimals = point != nullptr && point < end ? end - point - 1 : 0;
    // atoi takes the sign and leading zeros, so "+07" gives 7 and "-03" gives -3.
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    return std::pow(10.0, static_cast<double>(exponent - decimals));
}

// Any finite value's text fits its room, is right to its last digit, and
// keeps the digits its precision promises; carries included.
TEST(formatReal, everyTextReadsBackWithinItsLastDigit) {
    // A fixed seed makes the generator produce the same sequence on every run, so a failure can be
    // repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> decade(-4, 8);
    // The lambda returns nothing, as the ASSERT macros require. A failed ASSERT leaves only this
    // one check, and the loop goes on to the next value.
    const auto check = [](double value, int32_t kind, double relative) {
        // The eight extra bytes are filled with '#' so that a text slightly too long, or one
        // without a terminator, shows up as a length of FORMAT_REAL_SIZE or more instead of going
        // unnoticed.
        char text[FORMAT_REAL_SIZE + 8];
        std::memset(text, '#', sizeof text);
        formatReal(value, text, kind);
        ASSERT_LT(strnlen(text, sizeof text), static_cast<size_t>(FORMAT_REAL_SIZE)) << value;
        char* end = nullptr;
        const double error = std::fabs(std::strtod(text, &end) - value);
        // strtod stops at the first character it cannot use, so a terminator at end proves the
        // whole text was a number.
        ASSERT_EQ(*end, '\0') << text;
        // Two bounds are needed. One unit of the last digit is loose for a short text: "0.30"
        // would allow an error of 0.01. The relative bound catches digits lost that way, since for
        // 0.3 in double precision it allows only 6e-13.
        EXPECT_LE(error, unitOfLastDigit(text)) << std::hexfloat << value << " gave " << text;
        EXPECT_LE(error, relative * std::fabs(value)) << std::hexfloat << value << " gave " << text;
    };
    for (int i = 0; i < 200000; ++i) {
        // Even rounds use 64 random bits as a double, which spreads over the whole exponent range
        // and includes NaNs and infinities. Such values seldom land near ordinary sizes, so odd
        // rounds scale a fraction by 1e-4 to 1e8, where plain decimals and the switch to exponents
        // occur.
        const double value = i % 2 == 0 ? std::bit_cast<double>(random())
                                        : unit(random) * std::pow(10.0, decade(random));
        if (std::isfinite(value)) {
            check(value, DOUBLE_PRECISION, 2e-12);
        }
        const auto narrowed = static_cast<float>(value);
        // Finiteness is tested again after narrowing, because a finite double such as 1e300 is too
        // large for a float. Very small values become zero, which must then read back exactly.
        if (std::isfinite(narrowed)) {
            check(narrowed, FLOAT_PRECISION, 2e-4);
        }
    }
}

// Only leading zeros go: 0x0f00 keeps its last two, and zero itself still shows one digit. The
// longest result is ten characters and a terminator, well within the 16 bytes.
TEST(formatHex, lowerCaseWithoutLeadingZeros) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "0x0"},         {1, "0x1"},
                 {26, "0x1a"},       {255, "0xff"},
                 {0xabcd, "0xabcd"}, {0x10000000, "0x10000000"},
                 {0x0f00, "0xf00"},  {0xffffffff, "0xffffffff"}};
    for (const auto& c : cases) {
        char text[16];
        formatHex(c.value, text);
        EXPECT_STREQ(text, c.text);
    }
}

class fieldText : public ::testing::Test {
  protected:
    // The text of field after its value's first bytes are set to bits.
    std::string textOf(const char* field, uint64_t bits) {
        EXPECT_EQ(site.select(field), 0) << field;
        // Copies only as many bytes as the field has, so the field may not be larger than the
        // eight bytes of bits. On a little-endian machine these are the low bytes: -5 widened to
        // 64 bits ends in 0xfb, which is -5 again in a one-byte CHAR.
        std::memcpy(site.cursor->fieldData, &bits, static_cast<size_t>(site.cursor->fldDes->size));
        const char* text = dbGetFieldText(site.cursor.get());
        // A null result becomes "(null)" so that tables can hold it as a plain text. The copy is
        // needed because the next call reuses the buffer.
        return text != nullptr ? std::string(text) : std::string("(null)");
    }

    valueSite::siteCursor site;
};

// The 32 bits are widened with zeros, leaving the float in the low half, where a four-byte copy on
// a little-endian machine finds it.
uint64_t bitsOf(float value) {
    return std::bit_cast<uint32_t>(value);
}
uint64_t bitsOf(double value) {
    return std::bit_cast<uint64_t>(value);
}
// Conversion to unsigned wraps modulo 2 to the 64, which keeps the two's complement bytes of a
// negative value for narrower fields.
uint64_t signedBits(int64_t value) {
    return static_cast<uint64_t>(value);
}

// Signed hexadecimal fields are widened to 32 bits before printing, so the short 0xfffe, which is
// -2, shows as 0xfffffffe. Unsigned ones keep their own width, as 255 in XUCH gives 0xff.
TEST_F(fieldText, numbersByFieldType) {
    const struct {
        const char* field;
        uint64_t bits;
        const char* text;
    } cases[] = {
        {"CHAR", signedBits(-5), "-5"},
        {"CHAR", signedBits(-128), "-128"},
        {"UCHR", 255, "255"},
        {"SHRT", signedBits(-32768), "-32768"},
        {"USHR", 65535, "65535"},
        {"LONG", signedBits(-2147483648LL), "-2147483648"},
        {"ULNG", 4294967295u, "4294967295"},
        {"ENUM", 65535, "65535"},
        {"XCHR", 0, "0x0"},
        {"XCHR", 26, "0x1a"},
        {"XCHR", 0xff, "0xffffffff"}, // -1 sign-extended
        {"XUCH", 255, "0xff"},
        {"XSHR", 0xfffe, "0xfffffffe"},
        {"XUSH", 0xabcd, "0xabcd"},
        {"XLNG", 0xffffffff, "0xffffffff"},
        {"XULN", 0xdeadbeef, "0xdeadbeef"},
        {"FLT", bitsOf(0.3f), "0.3"},
        {"FLT", bitsOf(16777216.0f), "16777216"},
        {"FLT", bitsOf(1e-7f), "1.0e-07"},
        {"DBL", bitsOf(12345678.9), "1.23456789e+07"},
        {"DBL", bitsOf(0.29999999999999), "0.30"},
        {"DBL", bitsOf(std::numeric_limits<double>::quiet_NaN()), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(c.field, c.bits), c.text) << c.field << ' ' << c.text;
    }
}

TEST_F(fieldText, hexBaseTestsItsLowByteOnly) {
    ASSERT_EQ(site.select("CHAR"), 0);
    // The cursor is pointed at a local copy of the description, so changing hexBase leaves the
    // site's own description as it was.
    fldDes field = *site.cursor->fldDes;
    site.cursor->fldDes = &field;
    site.setValue(int8_t{26});
    // The low byte of 0x100 is 0, so the text is decimal although the whole number is not zero.
    // With 0x101 the low byte is 1 and 26 becomes 0x1a.
    field.hexBase = 0x100;
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "26");
    field.hexBase = 0x101;
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "0x1a");
}

// An index must be non-negative, below the menu's count and lead to a non-empty text; otherwise
// the result is null. The values are stored as 16 bits, so 0x8000 is negative as well.
TEST_F(fieldText, menuAndDeviceChoices) {
    const struct {
        const char* field;
        uint64_t value;
        const char* text;
    } cases[] = {
        {"GMNU", 0, "Passive"},       {"GMNU", 3, "10 second"},
        {"GMNU", 4, "(null)"},      // an empty entry
        {"GMNU", 5, "(null)"},      // the menu's count
        {"GMNU", 0xffff, "(null)"}, // negative
        {"GEMP", 0, "(null)"},        {"GBAD", 0, "(null)"},
        {"CONV", 2, "LINEAR"},        {"CONV", 5, "(null)"},
        {"RMNU", 1, "Eng"},           {"RMNU", 2, "(null)"},
        {"RBAD", 0, "(null)"},        {"DTYP", 0, "Soft Channel"},
        {"DTYP", 9, "VXI Digitizer"}, {"DTYP", 10, "(null)"}, // a choice without a text
        {"DTYP", 11, "(null)"},       {"DTYP", 0x8000, "(null)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(c.field, c.value), c.text) << c.field << ' ' << c.value;
        // Rows that expect null are recognised by their opening parenthesis. For them the buffer
        // must be empty, so no text from an earlier row is left behind.
        EXPECT_STREQ(site.cursor->textBuffer.get(), c.text[0] == '(' ? "" : c.text);
    }
    // A choice without a text.
    devMenu& devices = *site.root->choiceDev->types[valueSite::VALUES];
    // Makes a choice inside the valid range have a null text pointer. This comes after the table
    // because it changes the site's own device list.
    devices.texts[1] = nullptr;
    EXPECT_EQ(textOf("DTYP", 1), "(null)");
    // A record type without menus or device choices.
    for (const char* field : {"RMNU", "DTYP"}) {
        ASSERT_EQ(site.select(field, "bare1", valueSite::BARE), 0);
        EXPECT_EQ(dbGetFieldText(site.cursor.get()), nullptr) << field;
    }
}

TEST_F(fieldText, stringsAreReadWithinTheirFieldAndCutToTheBuffer) {
    ASSERT_EQ(site.select("DESC"), 0);
    // The second, empty value must fully hide the first: the text ends at the terminator even if
    // older characters remain after it.
    site.setBytes("hello world");
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "hello world");
    site.setBytes("");
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "");
    // Filled without a terminator: the four bytes, not the next field's.
    ASSERT_EQ(site.select("CALC"), 0);
    // CALC is filled with visible characters first, so that reading past TINY's four bytes would
    // lengthen the text and fail the comparison.
    site.setBytes("A+B");
    ASSERT_EQ(site.select("TINY"), 0);
    site.setBytes("abcd");
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "abcd");
    // Longer than the buffer: its first 99 characters.
    ASSERT_EQ(site.select("HUGE"), 0);
    site.setBytes(std::string(119, 'h'));
    EXPECT_EQ(dbGetFieldText(site.cursor.get()), std::string(TEXT_BUFFER_SIZE - 1, 'h'));
}

TEST_F(fieldText, fieldsWithoutTextAndMissingSelections) {
    EXPECT_EQ(textOf("NOAC", 0), "(null)");
    EXPECT_EQ(textOf("ODDT", 0), "(null)");
    ASSERT_EQ(site.select("LONG"), 0);
    fldDes negative = *site.cursor->fldDes;
    // A type number below the valid range must give null rather than be used as an index.
    negative.fieldType = -1;
    site.cursor->fldDes = &negative;
    EXPECT_EQ(dbGetFieldText(site.cursor.get()), nullptr);

    // Unlike a field that has no text, a missing selection gives a message and not null. A
    // non-null result is therefore not proof of a field value. Once both pointers are null, the
    // description is the one reported.
    site.cursor->fieldData = nullptr;
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "Field not found");
    site.cursor->fldDes = nullptr;
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "fldDes not found");
}

TEST_F(fieldText, theBufferIsMadeOnceAndBelongsToItsCursor) {
    // The buffer does not exist until a text or getTextBuffer first asks for it.
    EXPECT_EQ(site.cursor->textBuffer, nullptr);
    ASSERT_EQ(site.select("LONG"), 0);
    site.setValue(int32_t{1});
    const char* first = dbGetFieldText(site.cursor.get());
    EXPECT_EQ(first, getTextBuffer(site.cursor.get()));

    // A second cursor on the same database shares the records but not the buffer.
    ownedCursor other(site.root.get());
    ASSERT_EQ(dbLookupRecord(other.get(), "rec1.ULNG"), 0);
    const char* second = dbGetFieldText(other.get());
    // Compares addresses, not texts: the two cursors must not write to the same memory.
    EXPECT_NE(second, first);
    EXPECT_STREQ(second, "3000000000");
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "1");
    EXPECT_EQ(dbGetFieldText(site.cursor.get()), first);
    // Finishing a cursor gives up its buffer, so the pointer in second must not be used after
    // this.
    dbFinishCursor(other.get());
    EXPECT_EQ(other->textBuffer, nullptr);
}

// ---- Links ----

using kymsdr::linkImage;

struct linkCase {
    const char* name;
    linkImage link;
    const char* text; // null: no text form
};

// The builder writes members at byte offsets from the start of the link, here four single bytes
// and then a 32-byte parameter. The value 255 shows that the bytes are read as unsigned.
linkImage bitbusLink() {
    return linkImage(BITBUS_IO).u8(8, 255).u8(9, 1).u8(10, 2).u8(11, 3).text(12, "q", 32);
}
linkImage bbgpibLink() {
    return linkImage(BBGPIB_IO).u8(8, 1).u8(9, 2).u8(10, 3).text(12, "g", 32);
}
// The 99 at offset 8 does not appear in the expected "#R1 M2 D3 E-4", so printing that member by
// mistake would be noticed. The -4 shows that the numbers are signed.
linkImage rfLink() {
    return linkImage(RF_IO).i16(8, 99).i16(10, 1).i16(12, 2).i16(14, 3).i16(16, -4);
}
// The numbers differ so that the text tells which members were used. Addressing 0 prints offsets
// 10 and 12, giving "#V5 C6 S7"; any other tested value prints offset 14 instead, giving "#V9 S7".
linkImage vxiLink(int16_t addressing) {
    return linkImage(VXI_IO)
        .i16(8, addressing)
        .i16(10, 5)
        .i16(12, 6)
        .i16(14, 9)
        .i16(16, 7)
        .text(18, "v", 26);
}

// The field part of a PV link is padded on the left to four characters, so "AB" gives "r.  AB".
// The cases that fill a member to its last byte leave no terminator, and reading must stop at the
// member's size: 32 characters for names and most parameters, 36 for the INST_IO one.
std::vector<linkCase> inputLinkCases() {
    return {
        {"constant", kymsdr::constantLink(12.5), "12.5"},
        {"constantZero", kymsdr::constantLink(0), "0"},
        {"pvBothFlags", kymsdr::pvLink("recA", "VAL ", 1, 1), "recA.VAL  PP MS"},
        {"pvNoFlags", kymsdr::pvLink("recA", "DES ", 0, 0), "recA.DES  NPP NMS"},
        {"pvShortField", linkImage(PV_LINK).text(12, "r", 32).chars(44, "AB"), "r.  AB NPP NMS"},
        {"pvEmptyField", linkImage(PV_LINK).text(12, "r", 32), "r.     NPP NMS"},
        {"pvNameFillsMember", linkImage(PV_LINK).chars(12, std::string(32, 'n')).chars(44, "VAL "),
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.VAL  NPP NMS"},
        {"vme", kymsdr::vmeLink(3, 7, "abc def"), "#C3 S7 @abc def"},
        {"vmeNegative", kymsdr::vmeLink(-1, -32768, ""), "#C-1 S-32768 @"},
        {"vmeParmFillsMember", linkImage(VME_IO).chars(12, std::string(32, 'p')),
         "#C0 S0 @pppppppppppppppppppppppppppppppp"},
        {"camac", kymsdr::camacLink(1, 2, 3, 4, 5, "p"), "#B1 C2 N3 A4 F5 @p"},
        {"ab", kymsdr::abLink(1, 2, 3, 4, 5, "x"), "#L1 A2 C3 S4 F5 @x"},
        {"gpib", kymsdr::gpibLink(4, 5, "cmd"), "#L4 A5 @cmd"},
        {"bitbus", bitbusLink(), "#L255 N1 P2 S3 @q"},
        {"inst", kymsdr::instLink("any text"), "@any text"},
        {"instParmFillsMember", linkImage(INST_IO).chars(8, std::string(36, 'y')),
         "@yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"},
        {"bbgpib", bbgpibLink(), "#L1 B2 G3 @g"},
        {"rf", rfLink(), "#R1 M2 D3 E-4"},
        {"vxiDynamic", vxiLink(0), "#V5 C6 S7 @v"},
        {"vxiStatic", vxiLink(1), "#V9 S7 @v"},
        {"vxiStaticAddressing2", vxiLink(2), "#V9 S7 @v"},
        {"dbLink", linkImage(DB_LINK), nullptr},
        {"caLink", linkImage(CA_LINK), nullptr},
        {"unnamed7", linkImage(7), nullptr},
        {"unnamed9", linkImage(9), nullptr},
        {"type16", linkImage(16), nullptr},
        {"typeAllOnes", linkImage(0xffffffff), nullptr},
    };
}

TEST_F(fieldText, inputAndOutputLinkForms) {
    for (const char* field : {"INP", "OUT"}) {
        for (const linkCase& c : inputLinkCases()) {
            ASSERT_EQ(site.select(field), 0);
            site.setLink(c.link);
            const char* text = dbGetFieldText(site.cursor.get());
            if (c.text == nullptr) {
                EXPECT_EQ(text, nullptr) << field << ' ' << c.name;
                // A link without a text form must also clear the buffer, because the previous case
                // left its text there.
                EXPECT_STREQ(site.cursor->textBuffer.get(), "") << c.name;
            } else {
                EXPECT_STREQ(text, c.text) << field << ' ' << c.name;
            }
        }
    }
}

// A PV link in a forward field shows only record and field name: both flags are 1 here, yet no PP
// or MS follows. Hardware links that have a text on INP and OUT give null.
TEST_F(fieldText, forwardLinksShowConstantsAndPvLinksOnly) {
    const linkCase cases[] = {
        {"constant", kymsdr::constantLink(2.5), "2.5"},
        {"pv", kymsdr::pvLink("recB", "DES ", 1, 1), "recB.DES "},
        {"pvEmptyField", linkImage(PV_LINK).text(12, "recB", 32), "recB.    "},
        {"vme", kymsdr::vmeLink(1, 2, "x"), nullptr},
        {"inst", kymsdr::instLink("x"), nullptr},
        {"type16", linkImage(16), nullptr},
    };
    for (const linkCase& c : cases) {
        ASSERT_EQ(site.select("FLNK"), 0);
        site.setLink(c.link);
        const char* text = dbGetFieldText(site.cursor.get());
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.name;
        } else {
            EXPECT_STREQ(text, c.text) << c.name;
        }
    }
}

TEST_F(fieldText, pvFlagsOutsideZeroAndOneAreResetInTheValue) {
    ASSERT_EQ(site.select("INP"), 0);
    site.setLink(kymsdr::pvLink("recA", "VAL ", 7, -1));
    // The read itself corrects the stored flags, so it must come before the two checks on the
    // record's bytes. Both 7 and -1 become 0.
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "recA.VAL  NPP NMS");
    EXPECT_EQ(linkGet(site.cursor->fieldData, linkLayout::pv::processPassive), 0);
    EXPECT_EQ(linkGet(site.cursor->fieldData, linkLayout::pv::maximizeSeverity), 0);

    // Each flag is judged alone: the valid 1 stays and prints PP, while the 2 beside it is reset
    // to 0 and prints NMS.
    site.setLink(kymsdr::pvLink("recA", "VAL ", 1, 2));
    EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "recA.VAL  PP NMS");
    EXPECT_EQ(linkGet(site.cursor->fieldData, linkLayout::pv::processPassive), 1);
    EXPECT_EQ(linkGet(site.cursor->fieldData, linkLayout::pv::maximizeSeverity), 0);
}

// Links nobody has set still have a text, "0", rather than null or an empty one.
TEST_F(fieldText, aNewRecordsLinksReadAsConstantZero) {
    for (const char* field : {"INP", "OUT", "FLNK"}) {
        ASSERT_EQ(site.select(field, "fresh"), 0);
        EXPECT_STREQ(dbGetFieldText(site.cursor.get()), "0") << field;
    }
}

} // namespace
