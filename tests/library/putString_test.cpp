// Text into field values: every field type, the refusals, and the link texts
// of every link type. Expected link values are built with the test builder's
// own images, independent of the library's layout.
#include "dbStaticLib.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"
#include "valueSite.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kymsdr::linkImage;
using linkBytes = std::array<uint8_t, kymsdr::linkValueSize>;

// A test name from a case's description: its words run together.
std::string caseName(const char* description) {
    std::string name;
    // Set by a character that is dropped, so that the next one kept becomes a capital: "trailing
    // letters" gives "trailingLetters". GoogleTest wants parameter names that are unique and free
    // of blanks and punctuation, so two descriptions must differ in more than those.
    bool upper = false;
    for (const char* c = description; *c != '\0'; ++c) {
        // The cast is needed because the character functions are undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Each test gets a site of its own, so a test may change field descriptions, drop the conversion
// menu or clear the cursor without touching the others. Tests select a field first and then work
// on the value through cursor.
class putString : public ::testing::Test {
  protected:
    // Selects field of the site's record; false when it has no value.
    bool select(const char* field) {
        return site.select(field) == 0 && cursor.fieldData != nullptr;
    }
    // The field's value read as T.
    template <typename T> T held() const { return site.value<T>(); }
    // The whole link value as raw bytes. Comparing it with an image also covers the bytes that a
    // text should have left alone.
    linkBytes heldLink() const { return held<linkBytes>(); }
    // Puts a prepared link into the record. The callers select a link field just before.
    void holdLink(const linkImage& link) { site.setLink(link); }

    // Must stay ahead of cursor, whose initializer reads it; members are initialized in the order
    // of declaration.
    valueSite::siteCursor site;
    dbCursor& cursor = *site.cursor.get();
};

// ---- Numbers --------------------------------------------------------------------

struct integerCase {
    const char* name;
    const char* field;
    const char* text;
    int64_t stored; // the field's value, read with its own width and sign
    int32_t status;
};

// A number is clamped to 32 bits first and then cut to the field. 300 in a CHAR leaves 300 - 256 =
// 44, and 70000 in a SHRT leaves 70000 - 65536 = 4464. 99999999999 in a SHRT becomes 0x7FFFFFFF,
// whose low 16 bits are 0xFFFF, so -1. Neither step is an error. Text after the number is one, yet
// the number read so far is stored: "12abc" leaves 12 with S_dbStatic_badValue. Empty text is a
// valid 0.
const integerCase integerCases[] = {
    {"octal", "SHRT", "010", 8, 0},
    {"hexadecimal", "SHRT", "0x1F", 31, 0},
    {"trailing letters", "SHRT", "12abc", 12, S_dbStatic_badValue},
    {"empty", "SHRT", "", 0, 0},
    {"leading blank", "SHRT", " 5", 5, 0},
    {"trailing blank", "SHRT", "5 ", 5, S_dbStatic_badValue},
    {"no number", "SHRT", "abc", 0, S_dbStatic_badValue},
    {"bad octal digit", "LONG", "08", 0, S_dbStatic_badValue},
    {"plus sign", "LONG", "+7", 7, 0},
    {"negative hexadecimal", "LONG", "-0x10", -16, 0},
    {"char cut to 8 bits", "CHAR", "300", 44, 0},
    {"char below its range", "CHAR", "-129", 127, 0},
    {"short cut to 16 bits", "SHRT", "70000", 4464, 0},
    {"long clamped high", "LONG", "99999999999", INT32_MAX, 0},
    {"long clamped low", "LONG", "-99999999999", INT32_MIN, 0},
    {"long cut after clamping", "SHRT", "99999999999", -1, 0},
    {"uchar of minus one", "UCHR", "-1", 255, 0},
    {"uchar cut to 8 bits", "UCHR", "256", 0, 0},
    {"ushort cut to 16 bits", "USHR", "0x12345", 0x2345, 0},
    {"enum cut to 16 bits", "ENUM", "70000", 4464, 0},
    {"ulong of minus one", "ULNG", "-1", 4294967295, 0},
    {"ulong of minus two", "ULNG", "-2", 4294967294, 0},
    {"ulong clamped high", "ULNG", "99999999999", 4294967295, 0},
    {"ulong largest", "ULNG", "4294967295", 4294967295, 0},
};

// GoogleTest finds this function by the argument type and prints the case by its name instead of
// as raw bytes.
void PrintTo(const integerCase& c, std::ostream* out) {
    *out << c.name;
}

class putInteger : public putString, public ::testing::WithParamInterface<integerCase> {};

TEST_P(putInteger, storesTheNumberCutToTheFieldWidth) {
    const integerCase& c = GetParam();
    ASSERT_TRUE(select(c.field));
    // The old value differs from every expected one, so a case that expects 0 cannot pass because
    // nothing was written.
    std::memset(cursor.fieldData, 0x5A, dbFieldValueWidth(cursor.fldDes));
    EXPECT_EQ(dbPutString(&cursor, c.text), c.status);
    int64_t stored = 0;
    // The width and sign have to follow the field type, or the same bits would give another
    // number: 0xFF is 255 in a UCHR but -1 in a CHAR. The default branch serves the ULNG cases.
    switch (cursor.fldDes->fieldType) {
    case DBF_CHAR: {
        const int8_t number = held<int8_t>();
        stored = number;
        break;
    }
    case DBF_UCHAR:
        stored = held<uint8_t>();
        break;
    case DBF_SHORT:
        stored = held<int16_t>();
        break;
    case DBF_USHORT:
    case DBF_ENUM:
        stored = held<uint16_t>();
        break;
    case DBF_LONG:
        stored = held<int32_t>();
        break;
    default:
        stored = held<uint32_t>();
        break;
    }
    EXPECT_EQ(stored, c.stored);
}

INSTANTIATE_TEST_SUITE_P(cases, putInteger, ::testing::ValuesIn(integerCases),
                         [](const auto& info) { return caseName(info.param.name); });

// Overflow is no error and gives an infinity of the right sign, at 1e400 for DBL and already at
// 1e39 for FLT. As with integers, text after the number is refused while the number stays stored,
// and a single blank is enough for that.
TEST_F(putString, realsAreStoredAtTheFieldPrecision) {
    struct realCase {
        const char* field;
        const char* text;
        double stored;
        int32_t status;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const realCase cases[] = {
        {"DBL", "1.5", 1.5, 0},
        {"DBL", " -2.5e3", -2500, 0},
        {"DBL", "1e400", infinity, 0},
        {"DBL", "1.0x", 1.0, S_dbStatic_badValue},
        {"DBL", "", 0, 0},
        {"DBL", "0x10", 16, 0},
        {"FLT", "0.1", static_cast<double>(0.1f), 0},
        {"FLT", "1e39", infinity, 0},
        {"FLT", "-1e39", -infinity, 0},
        {"FLT", "2.5 ", 2.5, S_dbStatic_badValue},
    };
    for (const realCase& c : cases) {
        ASSERT_TRUE(select(c.field));
        EXPECT_EQ(dbPutString(&cursor, c.text), c.status) << c.field << " " << c.text;
        // A float is widened before the comparison, which is why the table gives 0.1f and not 0.1:
        // the nearest float and the nearest double to 0.1 are different numbers.
        const double stored = cursor.fldDes->fieldType == DBF_FLOAT
                                  ? static_cast<double>(held<float>())
                                  : held<double>();
        EXPECT_EQ(stored, c.stored) << c.field << " " << c.text;
    }
    // NaN is unequal to itself, so it cannot go through the EXPECT_EQ of the table.
    ASSERT_TRUE(select("DBL"));
    EXPECT_EQ(dbPutString(&cursor, "nan"), 0);
    EXPECT_TRUE(std::isnan(held<double>()));
}

// ---- Strings ----------------------------------------------------------------------

TEST_F(putString, stringsKeepTheirTerminatorInsideTheField) {
    ASSERT_TRUE(select("TINY"));
    const size_t size = static_cast<size_t>(cursor.fldDes->size);
    ASSERT_EQ(size, 4U);
    struct stringCase {
        std::string text;
        std::string stored;
        int32_t status;
    };
    const stringCase cases[] = {
        {"ab", "ab", 0},
        {"", "", 0},
        {"abc", "abc", 0},
        {"abcd", "abc", S_dbStatic_badValue},
        {std::string(300, 'x'), "xxx", S_dbStatic_badValue},
    };
    for (const stringCase& c : cases) {
        // The fill shows whether the bytes behind the text are written too.
        std::memset(cursor.fieldData, 'Q', size);
        EXPECT_EQ(dbPutString(&cursor, c.text.c_str()), c.status) << c.text;
        std::string expected = c.stored;
        // The expected value is padded to the full field: "ab" must leave 'a', 'b' and two zero
        // bytes, with no 'Q' remaining.
        expected.resize(size, '\0');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor.fieldData), size), expected);
    }
}

// A refusal here does not mean that the old value survives: after "A+" the field holds "A+" and no
// longer "A+B*2". Menu fields behave the other way and keep their value.
TEST_F(putString, calculationStringsAreStoredEvenWhenRefused) {
    ASSERT_TRUE(select("CALC"));
    EXPECT_EQ(dbPutString(&cursor, "A+B*2"), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(cursor.fieldData), "A+B*2");
    EXPECT_EQ(dbPutString(&cursor, "A+"), S_dbStatic_badValue);
    EXPECT_STREQ(reinterpret_cast<const char*>(cursor.fieldData), "A+");
    // The same text in a string without the calculation special is plain text.
    ASSERT_TRUE(select("DESC"));
    EXPECT_EQ(dbPutString(&cursor, "A+"), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(cursor.fieldData), "A+");
}

// ---- Menus and device choices -----------------------------------------------

TEST_F(putString, menuChoicesMatchExactly) {
    struct menuCase {
        const char* field;
        const char* text;
        int32_t status;
        uint16_t stored; // the value afterwards; it starts at 0x5A5A
    };
    const menuCase cases[] = {
        {"GMNU", "Event", 0, 1},
        {"GMNU", "Passive", 0, 0},
        {"GMNU", "10 second", 0, 3},
        {"GMNU", "event", S_dbStatic_badValue, 0x5A5A},
        {"GMNU", "Event ", S_dbStatic_badValue, 0x5A5A},
        {"GMNU", "", S_dbStatic_badValue, 0x5A5A},
        {"GEMP", "", S_dbStatic_badValue, 0x5A5A},
        {"GBAD", "NO", S_dbStatic_noMenu, 0x5A5A},
        {"CONV", "LINEAR", 0, 2},
        {"RMNU", "Eng", 0, 1},
        {"RBAD", "Eng", S_dbStatic_noMenu, 0x5A5A},
        {"DTYP", "VME Adc", 0, 1},
        {"DTYP", "VXI Digitizer", 0, 9},
        {"DTYP", "vme adc", S_dbStatic_badValue, 0x5A5A},
        {"DTYP", "", S_dbStatic_badValue, 0x5A5A},
    };
    for (const menuCase& c : cases) {
        ASSERT_TRUE(select(c.field)) << c.field;
        // Lies far above the positions expected here, so a value left alone is easy to tell from a
        // stored one.
        const uint16_t before = 0x5A5A;
        std::memcpy(cursor.fieldData, &before, sizeof before);
        EXPECT_EQ(dbPutString(&cursor, c.text), c.status) << c.field << " " << c.text;
        EXPECT_EQ(held<uint16_t>(), c.stored) << c.field << " " << c.text;
    }
}

// Removes one kind of menu after the other. Each time the status must be S_dbStatic_noMenu and not
// S_dbStatic_badValue, since the text was never compared with anything.
TEST_F(putString, missingMenusAndDeviceChoices) {
    // A negative menu index names no menu.
    ASSERT_TRUE(select("GMNU"));
    cursor.fldDes->menuIndex = -1;
    EXPECT_EQ(dbPutString(&cursor, "Event"), S_dbStatic_noMenu);
    // The description is put back to its former index before the test goes on.
    cursor.fldDes->menuIndex = 1;
    // "bare" has neither record-type menus nor device choices.
    ASSERT_EQ(site.select("RMNU", "bare1", valueSite::BARE), 0);
    EXPECT_EQ(dbPutString(&cursor, "Eng"), S_dbStatic_noMenu);
    ASSERT_EQ(site.select("DTYP", "bare1"), 0);
    EXPECT_EQ(dbPutString(&cursor, "VME Adc"), S_dbStatic_noMenu);
    // Without a conversion menu.
    site.root->convMenu.reset();
    ASSERT_TRUE(select("CONV"));
    EXPECT_EQ(dbPutString(&cursor, "LINEAR"), S_dbStatic_noMenu);
}

// Storing a device choice compares the link type of the device with that of the INP link. If they
// differ, the link is replaced by an empty one of the new type, so card 3, signal 4 and parameter
// "p" are gone after "Soft Channel". A link of the same type keeps its address, and a PV link
// stays for either kind of device.
TEST_F(putString, deviceChoiceAdaptsTheHardwareLink) {
    struct deviceCase {
        const char* name;
        linkImage before;
        const char* device;
        linkImage after;
    };
    const deviceCase cases[] = {
        {"constant becomes an empty VME address", kymsdr::constantLink(2.5), "VME Adc",
         linkImage(2)},
        {"a PV link stays", kymsdr::pvLink("rec", "VAL", 1, 0), "VME Adc",
         kymsdr::pvLink("rec", "VAL", 1, 0)},
        {"same link type stays", kymsdr::vmeLink(3, 4, "p"), "VME Adc", kymsdr::vmeLink(3, 4, "p")},
        {"VME becomes a constant of 0", kymsdr::vmeLink(3, 4, "p"), "Soft Channel", linkImage(0)},
        {"a PV link stays for a constant device", kymsdr::pvLink("rec", "VAL", 0, 0),
         "Soft Channel", kymsdr::pvLink("rec", "VAL", 0, 0)},
        {"VME becomes an empty GPIB address, spare word cleared",
         kymsdr::vmeLink(3, 4, "p").u32(4, 0xFFFFFFFF), "GPIB Meter", linkImage(5)},
    };
    // The link has to be in place before DTYP is selected, because the store reacts to the link it
    // finds.
    for (const deviceCase& c : cases) {
        ASSERT_TRUE(select("INP"));
        holdLink(c.before);
        ASSERT_TRUE(select("DTYP"));
        // The store changes a second field of the record, but the caller's cursor must still stand
        // on DTYP afterwards. These three members are compared to prove it.
        const fldDes* device = cursor.fldDes;
        const uint8_t* value = cursor.fieldData;
        const int16_t index = cursor.fieldIndex;
        EXPECT_EQ(dbPutString(&cursor, c.device), 0) << c.name;
        EXPECT_EQ(cursor.fldDes, device);
        EXPECT_EQ(cursor.fieldData, value);
        EXPECT_EQ(cursor.fieldIndex, index);
        ASSERT_TRUE(select("INP"));
        EXPECT_EQ(heldLink(), c.after.bytes()) << c.name;
    }
}

// Unlike numbers with trailing text, which are refused but stored, these refusals must leave all
// four bytes as they were.
TEST_F(putString, refusalsStoreNothing) {
    for (const char* field : {"NOAC", "ODDT"}) {
        ASSERT_TRUE(select(field));
        std::memset(cursor.fieldData, 0x5A, 4);
        EXPECT_EQ(dbPutString(&cursor, "1"), S_dbStatic_badValue) << field;
        EXPECT_EQ(held<uint32_t>(), 0x5A5A5A5AU) << field;
    }
    ASSERT_TRUE(select("LONG"));
    std::memset(cursor.fieldData, 0x5A, 4);
    const int16_t type = cursor.fldDes->fieldType;
    // A type below zero must be refused without being used to look anything up. The real type is
    // put back before the value is read.
    cursor.fldDes->fieldType = -1;
    EXPECT_EQ(dbPutString(&cursor, "1"), S_dbStatic_badValue);
    cursor.fldDes->fieldType = type;
    EXPECT_EQ(held<uint32_t>(), 0x5A5A5A5AU);
    cursor.fieldData = nullptr;
    EXPECT_EQ(dbPutString(&cursor, "1"), S_dbStatic_noField);
    // Both pointers are null now, and the status names the missing description: that check comes
    // before the one for the value.
    cursor.fldDes = nullptr;
    EXPECT_EQ(dbPutString(&cursor, "1"), S_dbStatic_noFldDes);
}

// ---- Link texts --------------------------------------------------------------------

struct linkCase {
    const char* name;
    linkImage before;
    std::string text;
    int32_t status;
    linkImage after;
};

// Links that hold some of everything, so that what a text leaves shows.
linkImage oldVme() {
    return kymsdr::vmeLink(11, 12, "old");
}
// Five different numbers, so a value that lands in the wrong member shows.
linkImage oldCamac() {
    return kymsdr::camacLink(11, 12, 13, 14, 15, "old");
}

// The longest link text that is accepted. It is defined ahead of linkCases, whose entries use it
// while they are initialized.
const std::string seventyNine(79, 'r');

// Members are stored as they are read, so a refusal can leave a mix: "#C3" sets the card to 3,
// then fails for want of S and keeps signal 12 and "old". A letter with an unreadable number is no
// error and keeps the old member, as "#Cx" keeps 11. C70000 is cut to 4464. A missing parameter
// clears the old one. In a PV link "new" overwrites four bytes of "oldname" with its terminator,
// so "ame" remains behind it. A record name is cut to 28 characters.
const linkCase linkCases[] = {
    // Constants and PV links.
    {"number makes a constant", kymsdr::pvLink("rec", "VAL", 1, 1), "  12.5  ", 0,
     kymsdr::constantLink(12.5).chars(44, "VAL ")},
    {"empty text is a constant of 0", kymsdr::pvLink("rec", "VAL", 1, 1), "", 0,
     kymsdr::constantLink(0).chars(44, "VAL ")},
    {"exponent", kymsdr::constantLink(1), "-1.5e-3", 0, kymsdr::constantLink(-1.5e-3)},
    {"tab trimmed", kymsdr::constantLink(1), "\t7\t", 0, kymsdr::constantLink(7)},
    {"name with field and both flags", kymsdr::constantLink(3), "recA.VAL PP MS", 0,
     kymsdr::pvLink("recA", "VAL", 1, 1)},
    {"both flags off", kymsdr::constantLink(3), "recA.DES NPP NMS", 0,
     kymsdr::pvLink("recA", "DES", 0, 0)},
    {"name alone", kymsdr::constantLink(3), "recA", 0, kymsdr::pvLink("recA", "VAL", 0, 0)},
    {"flags after a period", kymsdr::constantLink(3), "recA.VAL .PP.MS", 0,
     kymsdr::pvLink("recA", "VAL", 1, 1)},
    {"flags before the blank do not count", kymsdr::constantLink(3), "recA.PP", 0,
     kymsdr::pvLink("recA", "PP", 0, 0)},
    {"only MS", kymsdr::constantLink(3), "recA NPP MS", 0, kymsdr::pvLink("recA", "VAL", 0, 1)},
    {"PV link takes a new name, the old one's tail stays", kymsdr::pvLink("oldname", "DESC", 1, 1),
     "new.SCAN", 0, kymsdr::pvLink("new", "SCAN", 0, 0).chars(16, "ame")},
    {"inf names a record", kymsdr::constantLink(3), "inf", 0, kymsdr::pvLink("inf", "VAL", 0, 0)},
    {"nan names a record", kymsdr::constantLink(3), "nan", 0, kymsdr::pvLink("nan", "VAL", 0, 0)},
    {"hexadecimal names a record", kymsdr::constantLink(3), "0x10", 0,
     kymsdr::pvLink("0x10", "VAL", 0, 0)},
    {"a number with letters names a record", kymsdr::constantLink(3), "12abc", 0,
     kymsdr::pvLink("12abc", "VAL", 0, 0)},
    {"long record name cut", kymsdr::constantLink(3), std::string(30, 'n') + ".DESC PP", 0,
     kymsdr::pvLink(std::string(28, 'n'), "VAL", 1, 0)},
    {"79 characters are read", kymsdr::constantLink(3), seventyNine, 0,
     kymsdr::pvLink(std::string(28, 'r'), "VAL", 0, 0)},
    {"80 characters are refused", kymsdr::constantLink(3), seventyNine + "r", S_dbStatic_badValue,
     kymsdr::constantLink(3)},
    {"80 with blanks around are refused", kymsdr::constantLink(3), " " + seventyNine,
     S_dbStatic_badValue, kymsdr::constantLink(3)},

    // Instrument links.
    {"instrument parameter", kymsdr::instLink("old"), "  @abc def ", 0,
     kymsdr::instLink("abc def")},
    {"instrument without @", kymsdr::instLink("old"), "abc", 0, kymsdr::instLink("")},
    {"instrument parameter cut", kymsdr::instLink("old"), "@" + std::string(40, 'p'), 0,
     kymsdr::instLink(std::string(35, 'p'))},

    // VME.
    {"VME", oldVme(), "#C3 S7 @abc def", 0, kymsdr::vmeLink(3, 7, "abc def")},
    {"VME without parameter", oldVme(), "#C3 S7", 0, kymsdr::vmeLink(3, 7, "")},
    {"VME missing S", oldVme(), "#C3", S_dbStatic_badValue, kymsdr::vmeLink(3, 12, "old")},
    {"VME missing #", oldVme(), "C3 S7", S_dbStatic_badValue, oldVme()},
    {"VME unreadable number", oldVme(), "#Cx S-7 @p", 0, kymsdr::vmeLink(11, -7, "p")},
    {"VME number wrapped", oldVme(), "#C70000 S99999999999", 0, kymsdr::vmeLink(4464, -1, "")},
    {"VME blanks after letters", oldVme(), "#C  +3 S 7@p", 0, kymsdr::vmeLink(3, 7, "p")},
    {"VME parameter cut", oldVme(), "#C1 S2 @" + std::string(40, 'p'), 0,
     kymsdr::vmeLink(1, 2, std::string(31, 'p'))},

    // CAMAC.
    {"CAMAC", oldCamac(), "#B1 C2 N3 A4 F5 @prm", 0, kymsdr::camacLink(1, 2, 3, 4, 5, "prm")},
    {"CAMAC missing F", oldCamac(), "#B1 C2 N3 A4", S_dbStatic_badValue,
     kymsdr::camacLink(1, 2, 3, 4, 15, "old")},
    {"CAMAC parameter cut", oldCamac(), "#B1 C2 N3 A4 F5 @" + std::string(30, 'p'), 0,
     kymsdr::camacLink(1, 2, 3, 4, 5, std::string(25, 'p'))},

    // Allen-Bradley style.
    {"AB with flag", kymsdr::abLink(9, 9, 9, 9, 9, "old"), "#L1 A2 C3 S4 F1 @x", 0,
     kymsdr::abLink(1, 2, 3, 4, 1, "x")},
    {"AB without flag", kymsdr::abLink(9, 9, 9, 9, 9, "old"), "#L1 A2 C3 S4 @x", 0,
     kymsdr::abLink(1, 2, 3, 4, 0, "x")},
    {"AB parameter with an F", kymsdr::abLink(9, 9, 9, 9, 9, "old"), "#L1 A2 C3 S4 @Fast", 0,
     kymsdr::abLink(1, 2, 3, 4, 0, "Fast")},
    {"AB missing C", kymsdr::abLink(9, 9, 9, 9, 9, "old"), "#L1 A2 S4", S_dbStatic_badValue,
     kymsdr::abLink(1, 2, 9, 9, 9, "old")},

    // GPIB.
    {"GPIB", kymsdr::gpibLink(9, 9, "old"), "#L1 A22 @cmd", 0, kymsdr::gpibLink(1, 22, "cmd")},

    // Bitbus: 8-bit members keep the low byte; unreadable ones stay.
    {"bitbus", linkImage(6).u8(8, 9).u8(9, 9).u8(10, 9).u8(11, 9), "#L1 N2 P3 S4 @b", 0,
     linkImage(6).u8(8, 1).u8(9, 2).u8(10, 3).u8(11, 4).text(12, "b", 32)},
    {"bitbus low bytes", linkImage(6), "#L300 N-1 P256 S4", 0,
     linkImage(6).u8(8, 44).u8(9, 255).u8(10, 0).u8(11, 4)},
    {"bitbus unreadable", linkImage(6).u8(8, 9).u8(9, 9).u8(10, 9).u8(11, 9), "#Lx N2 P3 S4", 0,
     linkImage(6).u8(8, 9).u8(9, 2).u8(10, 3).u8(11, 4)},

    // Bitbus GPIB.
    {"bitbus GPIB", linkImage(13).u8(11, 77), "#L1 B2 G3 @g", 0,
     linkImage(13).u8(8, 1).u8(9, 2).u8(10, 3).u8(11, 77).text(12, "g", 32)},
    {"bitbus GPIB missing G", linkImage(13), "#L1 B2", S_dbStatic_badValue,
     linkImage(13).u8(8, 1).u8(9, 2)},

    // RF: no parameter; the word at 8 is not the address's.
    {"RF", linkImage(14).i16(8, 5), "#R1 M2 D3 E4 @ignored", 0,
     linkImage(14).i16(8, 5).i16(10, 1).i16(12, 2).i16(14, 3).i16(16, 4)},

    // VXI.
    {"VXI dynamic", linkImage(15).i16(14, 9), "#V1 C2 S3 @p", 0,
     linkImage(15).i16(8, 0).i16(10, 1).i16(12, 2).i16(16, 3).text(18, "p", 26)},
    {"VXI static", linkImage(15).i16(10, 9), "#V5 S3 @p", 0,
     linkImage(15).i16(8, 1).i16(14, 5).i16(16, 3).text(18, "p", 26)},
    {"VXI static without signal", linkImage(15), "#V5 @p", 0,
     linkImage(15).i16(8, 1).i16(14, 5).text(18, "p", 26)},
    {"VXI C in the parameter makes it dynamic", linkImage(15), "#V5 S3 @Crate", 0,
     linkImage(15).i16(8, 0).i16(10, 5)},
    {"VXI missing V", linkImage(15).i16(10, 9), "#C1", S_dbStatic_badValue, linkImage(15)},
    {"VXI missing #", linkImage(15).i16(10, 9), "V1 C2", S_dbStatic_badValue,
     linkImage(15).i16(10, 9)},
    {"VXI C before V", linkImage(15), "#C1 V2", S_dbStatic_badValue,
     linkImage(15).i16(14, 0).i16(10, 2)},

    // Link types without a text form take nothing.
    {"DB link", linkImage(10).u32(8, 0x12345678), "anything", 0, linkImage(10).u32(8, 0x12345678)},
    {"unknown type", linkImage(99).u32(8, 0x12345678), "#C1 S2", 0,
     linkImage(99).u32(8, 0x12345678)},
};

void PrintTo(const linkCase& c, std::ostream* out) {
    *out << c.name;
}

class putLink : public putString, public ::testing::WithParamInterface<linkCase> {};

// Covers constants, PV links and hardware addresses with one body, since the link placed
// beforehand selects the format. The same "#C.. S.." text fills a VME link but leaves a link of an
// unknown type untouched. The link is compared after refusals as well, because those can store a
// part.
TEST_P(putLink, readsTheTextByTheLinkTypeHeld) {
    const linkCase& c = GetParam();
    ASSERT_TRUE(select("INP"));
    holdLink(c.before);
    // Must enclose the call: a text that is too long is also reported on stderr, and for the other
    // cases the test demands silence.
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbPutString(&cursor, c.text.c_str()), c.status);
    const std::vector<std::string> reports =
        kymsdr::reportLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(heldLink(), c.after.bytes());
    // The length is taken before blanks are trimmed, so 79 characters behind one blank count as 80
    // and are refused. Other refusals, such as a missing letter, return the same status without a
    // report.
    if (c.text.size() >= 80) {
        EXPECT_EQ(reports, std::vector<std::string>{"../dbStaticLib: S_dbStatic_badValue "
                                                    "(34013195): dbPutString received a LONG "
                                                    "string"});
    } else {
        EXPECT_TRUE(reports.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(cases, putLink, ::testing::ValuesIn(linkCases),
                         [](const auto& info) { return caseName(info.param.name); });

// The format depends on the link held and not on the field type: with a constant in place, the
// three fields must read the same text into the same PV link. The field name DESC and the PP flag
// show that more than the record name is taken.
TEST_F(putString, everyLinkFieldTypeTakesLinkTexts) {
    for (const char* field : {"INP", "OUT", "FLNK"}) {
        ASSERT_TRUE(select(field));
        holdLink(kymsdr::constantLink(1));
        EXPECT_EQ(dbPutString(&cursor, "rec.DESC PP"), 0) << field;
        EXPECT_EQ(heldLink(), kymsdr::pvLink("rec", "DESC", 1, 0).bytes()) << field;
    }
}

// ---- The check and the store on the same texts ------------------------------------

// Where the two differ it is by design: the check refuses a number outside the
// field's range that the store cuts to the field's width, and accepts any link
// text while the store refuses one that is too long.
struct checkedCase {
    const char* field;
    std::string text;
    const char* reason; // of dbCheckFieldText; null: acceptable
    int32_t status;     // of dbPutString
    const char* shown;  // the field's text afterwards; null: none
};

// For CHAR "300" the check gives a reason while the store succeeds and leaves 44. LONG
// "99999999999" passes both and is clamped, as the check has no range for 32-bit fields. An INP
// text of 80 characters passes the check but is refused by the store. Where a menu text is
// refused, shown is the text of the value the record already had, such as "Event". The limit of 4
// named for TINY includes the terminator, so "abcd" is already too long.
const checkedCase checkedCases[] = {
    {"CHAR", "300", "must have -128<=value<=127", 0, "44"},
    {"CHAR", "127", nullptr, 0, "127"},
    {"CHAR", "-128", nullptr, 0, "-128"},
    {"CHAR", "0x7f", nullptr, 0, "127"},
    {"CHAR", "1.5", "not an integer number", S_dbStatic_badValue, "1"},
    {"CHAR", "", nullptr, 0, "0"},
    {"UCHR", "-1", "must have 0<=value<=255", 0, "255"},
    {"SHRT", "99999999999", "must have -32768<=value<=32767", 0, "-1"},
    {"USHR", "5 ", "not an integer number", S_dbStatic_badValue, "5"},
    {"LONG", "99999999999", nullptr, 0, "2147483647"},
    {"ULNG", "-1", nullptr, 0, "4294967295"},
    {"ENUM", "65536", "must have 0<=value<=65535", 0, "0"},
    {"DBL", "2.5", nullptr, 0, "2.5"},
    {"DBL", "1.0x", "not a number", S_dbStatic_badValue, "1"},
    {"FLT", "0.3", nullptr, 0, "0.3"},
    {"TINY", "abc", nullptr, 0, "abc"},
    {"TINY", "abcd", "string to big. max=4", S_dbStatic_badValue, "abc"},
    {"CALC", "A+", "Illegal Calculation String", S_dbStatic_badValue, "A+"},
    {"DESC", "A+", nullptr, 0, "A+"},
    {"GMNU", "I/O Intr", nullptr, 0, "I/O Intr"},
    {"GMNU", "event", "Not a valid menu choice", S_dbStatic_badValue, "Event"},
    {"GEMP", "", "Not a valid menu choice", S_dbStatic_badValue, nullptr},
    {"GBAD", "NO", "Menu not found", S_dbStatic_noMenu, nullptr},
    {"CONV", "SLOPE", nullptr, 0, "SLOPE"},
    {"RMNU", "Raw", nullptr, 0, "Raw"},
    {"RBAD", "Raw", "Menu not found", S_dbStatic_noMenu, nullptr},
    {"DTYP", "GPIB Meter", nullptr, 0, "GPIB Meter"},
    {"DTYP", "GPIB meter", "Not a valid menu choice", S_dbStatic_badValue, "Soft Channel"},
    {"INP", "rec.VAL PP", nullptr, 0, "rec.VAL  PP NMS"},
    {"INP", std::string(80, 'r'), nullptr, S_dbStatic_badValue, "0"},
    {"FLNK", "", nullptr, 0, "0"},
    {"NOAC", "1", "Not a valid field type", S_dbStatic_badValue, nullptr},
    {"ODDT", "1", "Not a valid field type", S_dbStatic_badValue, nullptr},
};

TEST_F(putString, checkAndStoreDifferOnlyWhereMeant) {
    // Numbers the records row0, row1 and so on, one for each case. A refused store then shows the
    // starting value of its own record and not something left by an earlier case on the same
    // field.
    int row = 0;
    for (const checkedCase& c : checkedCases) {
        const std::string record = "row" + std::to_string(row++);
        ASSERT_EQ(site.select(c.field, record.c_str()), 0) << c.field;
        // The check runs before the store, so it sees the field in its starting state.
        const char* reason = dbCheckFieldText(&cursor, c.text.c_str());
        if (c.reason == nullptr) {
            // The message is built only on a failure, which is when reason is not null and can be
            // printed.
            EXPECT_EQ(reason, nullptr) << c.field << " '" << c.text << "': " << reason;
        } else {
            EXPECT_STREQ(reason, c.reason) << c.field << " '" << c.text << "'";
        }
        // The captured text is dropped: the over-long link text makes dbPutString report, and the
        // reports are already compared in the putLink test.
        testing::internal::CaptureStderr();
        EXPECT_EQ(dbPutString(&cursor, c.text.c_str()), c.status)
            << c.field << " '" << c.text << "'";
        (void)testing::internal::GetCapturedStderr();
        const char* shown = dbGetFieldText(&cursor);
        // A null result is a case of its own, for fields whose value has no text, such as a menu
        // field whose menu is not found. It must not be mistaken for an empty string.
        if (c.shown == nullptr) {
            EXPECT_EQ(shown, nullptr) << c.field << " '" << c.text << "'";
        } else {
            EXPECT_STREQ(shown, c.shown) << c.field << " '" << c.text << "'";
        }
    }
}

} // namespace
