// Checks of field values: the reasons a text is refused, the ranges fields
// describe, and which values count as a field's default.
#include "dbStaticLib.h"
#include "linkValue.h"
#include "valueSite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Pins down three answers about the field a cursor stands on: why a text is refused, how its range
// is described, and whether its value still counts as the default. Selecting a field points the
// cursor's fldDes and fieldData at it, and the function under test then works from those two
// pointers, so select and any setValue must come before the call they are meant to affect.
// GoogleTest builds a new fixture for each test. Field texts and reasons can share the cursor's
// text buffer, which makes the order of reads and checks matter.
class fieldChecks : public ::testing::Test {
  protected:
    // The reason for text on field, or "" when it is acceptable.
    std::string reasonFor(const char* field, const char* text, const char* record = "rec1",
                          int16_t type = valueSite::VALUES) {
        // A non-fatal EXPECT is used because GoogleTest's ASSERT macros cannot appear in a
        // function that returns a value. The check below therefore still runs after a failed
        // select.
        EXPECT_EQ(site.select(field, record, type), 0) << field;
        // The reason may lie in the cursor's own buffer, so it is returned as a std::string copy
        // that later calls cannot overwrite.
        const char* reason = dbCheckFieldText(site.cursor.get(), text);
        return reason != nullptr ? reason : "";
    }

    valueSite::siteCursor site;
};

// The rows sit on both sides of each limit: 127 passes CHAR and 128 does not. Integers take C
// prefixes, so 0x7f and 0177 both mean 127. Empty text and leading blanks pass, trailing
// characters do not. LONG and ULNG have no range reason, and 99999999999 on SHRT is reported as
// out of range rather than as a bad number. Menu choices must match in case, and an empty text is
// not a choice.
TEST_F(fieldChecks, reasonsByFieldType) {
    // The table stores c_str() pointers, so both strings must stay alive and unchanged until the
    // loop ends. Their lengths straddle the limit of DESC: 39 characters leave room for a
    // terminator in 40 bytes, 40 do not. On CALC the longer one gets the size reason, not the
    // calculation reason.
    const std::string thirtyNine(39, 's');
    const std::string forty(40, 's');
    const struct {
        const char* field;
        const char* text;
        const char* reason; // "" when acceptable
    } cases[] = {
        {"DESC", thirtyNine.c_str(), ""},
        {"DESC", forty.c_str(), "string to big. max=40"},
        {"TINY", "abcd", "string to big. max=4"},
        {"DESC", "A+", ""},
        {"CALC", "A+", "Illegal Calculation String"},
        {"CALC", "A+B*2", ""},
        {"CALC", forty.c_str(), "string to big. max=40"},
        {"CHAR", "127", ""},
        {"CHAR", "-128", ""},
        {"CHAR", "128", "must have -128<=value<=127"},
        {"CHAR", "-129", "must have -128<=value<=127"},
        {"CHAR", "300", "must have -128<=value<=127"},
        {"CHAR", "0x7f", ""},
        {"CHAR", "0177", ""},
        {"CHAR", "1.5", "not an integer number"},
        {"CHAR", "", ""},
        {"CHAR", " 5", ""},
        {"CHAR", "5 ", "not an integer number"},
        {"CHAR", "abc", "not an integer number"},
        {"SHRT", "-32768", ""},
        {"SHRT", "32768", "must have -32768<=value<=32767"},
        {"SHRT", "99999999999", "must have -32768<=value<=32767"},
        {"LONG", "99999999999", ""},
        {"LONG", "-99999999999", ""},
        {"LONG", "12abc", "not an integer number"},
        {"UCHR", "255", ""},
        {"UCHR", "256", "must have 0<=value<=255"},
        {"UCHR", "-1", "must have 0<=value<=255"},
        {"USHR", "65535", ""},
        {"USHR", "0x10000", "must have 0<=value<=65535"},
        {"ENUM", "65536", "must have 0<=value<=65535"},
        {"ENUM", "3", ""},
        {"ULNG", "-1", ""},
        {"ULNG", "99999999999", ""},
        {"ULNG", "1e3", "not an integer number"},
        {"XUCH", "0xff", ""},
        {"DBL", "1e400", ""},
        {"DBL", "1.0x", "not a number"},
        {"DBL", "", ""},
        {"DBL", "-2.5e-3", ""},
        {"DBL", "nan", ""},
        {"FLT", "1e400", ""},
        {"FLT", "abc", "not a number"},
        {"GMNU", "Event", ""},
        {"GMNU", "event", "Not a valid menu choice"},
        {"GMNU", "", "Not a valid menu choice"},
        {"GEMP", "anything", "Not a valid menu choice"},
        {"GBAD", "NO", "Menu not found"},
        {"CONV", "typeKdegC", ""},
        {"CONV", "Passive", "Not a valid menu choice"},
        {"RMNU", "Eng", ""},
        {"RMNU", "closed_loop", "Not a valid menu choice"}, // a choice of another menu
        {"RBAD", "Raw", "Menu not found"},
        {"DTYP", "VME Adc", ""},
        {"DTYP", "vme adc", "Not a valid menu choice"},
        {"INP", "", ""},
        {"OUT", "#C1 S2 @x", ""},
        {"FLNK", "anything at all", ""},
        {"NOAC", "1", "Not a valid field type"},
        {"ODDT", "1", "Not a valid field type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reasonFor(c.field, c.text), c.reason) << c.field << " \"" << c.text << '"';
    }
}

// A record type that lacks the menu or device list gives "Menu not found", as opposed to "Not a
// valid menu choice" for a list that lacks the text. "VME Adc" itself is accepted on the other
// record type.
TEST_F(fieldChecks, recordTypeWithoutMenusOrDevices) {
    EXPECT_EQ(reasonFor("RMNU", "Raw", "bare1", valueSite::BARE), "Menu not found");
    EXPECT_EQ(reasonFor("DTYP", "VME Adc", "bare1", valueSite::BARE), "Menu not found");
}

TEST_F(fieldChecks, missingSelections) {
    ASSERT_EQ(site.select("LONG"), 0);
    // Only the data pointer is cleared here, so the description is still present and the reason
    // names the field.
    site.cursor->fieldData = nullptr;
    EXPECT_STREQ(dbCheckFieldText(site.cursor.get(), "1"), "Field not found");
    // Both pointers are null from here on, and the answer changes to the description's message: a
    // missing fldDes is reported ahead of missing data. The default test has no message to give
    // and answers 0.
    site.cursor->fldDes = nullptr;
    EXPECT_STREQ(dbCheckFieldText(site.cursor.get(), "1"), "fldDes not found");
    EXPECT_STREQ(dbDescribeRange(site.cursor.get()), "fldDes not found");
    EXPECT_EQ(dbFieldAtDefault(site.cursor.get()), 0);
}

// The check reads its text before it writes its answer, so a field's own
// text, still in the same cursor's buffer, is checked as it stands.
TEST_F(fieldChecks, aFieldsOwnTextPassesItsCheck) {
    ASSERT_EQ(site.select("GMNU"), 0);
    site.setValue(uint16_t{1});
    ASSERT_EQ(site.select("DTYP"), 0);
    site.setValue(uint16_t{4});
    // GMNU and DTYP show the values set above; the other rows show what the record already holds.
    const struct {
        const char* field;
        const char* expected;
    } cases[] = {{"GMNU", "Event"},
                 {"DTYP", "GPIB Meter"},
                 {"LONG", "-70000"},
                 {"DBL", "2.25"},
                 {"DESC", ""}};
    for (const auto& c : cases) {
        ASSERT_EQ(site.select(c.field), 0);
        // This pointer leads into the cursor's buffer, and the same cursor is then asked to check
        // it. Clearing or writing the buffer before the text is read would make the check see
        // something else.
        const char* text = dbGetFieldText(site.cursor.get());
        ASSERT_STREQ(text, c.expected);
        EXPECT_EQ(dbCheckFieldText(site.cursor.get(), text), nullptr) << c.field;
    }
    // A reason still replaces the text it was given.
    ASSERT_EQ(site.select("ULNG"), 0);
    // The text is 3000000000, fetched from ULNG and still in the buffer after the cursor moves to
    // CHAR. It has to be read as a number outside -128 to 127 before the reason is written over
    // it.
    const char* text = dbGetFieldText(site.cursor.get());
    ASSERT_EQ(site.select("CHAR"), 0);
    EXPECT_STREQ(dbCheckFieldText(site.cursor.get(), text), "must have -128<=value<=127");
}

// Hexadecimal display does not alter a range, so XCHR reads like CHAR. ENUM has no description at
// all and gives null, while unsupported types give a message, so callers must handle both.
TEST_F(fieldChecks, rangesByFieldType) {
    const struct {
        const char* field;
        const char* range; // null: none
    } cases[] = {
        {"DESC", "string"},
        {"CHAR", "-128<->127"},
        {"XCHR", "-128<->127"},
        {"UCHR", "0<->255"},
        {"SHRT", "-32768<->32767"},
        {"USHR", "0<->65535"},
        {"LONG", "integer"},
        {"ULNG", "unsigned integer"},
        {"FLT", "float"},
        {"DBL", "float"},
        {"ENUM", nullptr},
        {"GMNU", "menu"},
        {"CONV", "menu"},
        {"RMNU", "menu"},
        {"DTYP", "menu"},
        {"INP", "inlink"},
        {"OUT", "outlink"},
        {"FLNK", "fwdlink"},
        {"NOAC", "Not a valid field type"},
        {"ODDT", "Not a valid field type"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(site.select(c.field), 0);
        const char* range = dbDescribeRange(site.cursor.get());
        if (c.range == nullptr) {
            EXPECT_EQ(range, nullptr) << c.field;
        } else {
            EXPECT_STREQ(range, c.range) << c.field;
        }
    }
    // Only the description is needed.
    site.cursor->fieldData = nullptr;
    ASSERT_EQ(site.select("SHRT"), 0);
    // Cleared after the select, because selecting sets the pointer again.
    site.cursor->fieldData = nullptr;
    EXPECT_STREQ(dbDescribeRange(site.cursor.get()), "-32768<->32767");
}

// The default is the field's initial value, not zero: LONG holds -70000 here and still counts as
// being at its default.
TEST_F(fieldChecks, aNewRecordHoldsItsDefaults) {
    const struct {
        const char* field;
        int32_t atDefault;
    } cases[] =
        {
            {"NAME", 0}, // holds the record's name
            {"DESC", 1}, // empty, whatever its initial bytes
            {"CHAR", 1}, {"UCHR", 1}, {"SHRT", 1}, {"USHR", 1}, {"LONG", 1},
            {"ULNG", 1}, {"FLT", 1},  {"DBL", 1},  {"ENUM", 1}, {"GMNU", 1},
            {"CONV", 1}, {"RMNU", 1}, {"DNAN", 1}, // not a number, as its initial value
            {"FNAN", 1}, {"DTYP", 0},              // never at its default
            {"INP", 1},  {"OUT", 1},  {"FLNK", 1}, {"NOAC", 0}, {"ODDT", 0},
        };
    for (const auto& c : cases) {
        ASSERT_EQ(site.select(c.field), 0);
        EXPECT_EQ(dbFieldAtDefault(site.cursor.get()), c.atDefault) << c.field;
    }
}

TEST_F(fieldChecks, changedValuesAreNotAtDefault) {
    // Callers pass a value of the field's own C type, such as int8_t for CHAR, since setValue gets
    // its type from the argument.
    const auto atDefaultAfter = [this](const char* field, auto value) {
        EXPECT_EQ(site.select(field), 0);
        site.setValue(value);
        return dbFieldAtDefault(site.cursor.get());
    };
    EXPECT_EQ(atDefaultAfter("CHAR", int8_t{-4}), 0);
    EXPECT_EQ(atDefaultAfter("USHR", uint16_t{1}), 0);
    EXPECT_EQ(atDefaultAfter("ULNG", uint32_t{1}), 0);
    // Zero is a change for this menu field, so its initial choice is a later one.
    EXPECT_EQ(atDefaultAfter("GMNU", uint16_t{0}), 0);
    EXPECT_EQ(atDefaultAfter("FLT", 1.25f), 0);
    // A NaN compares unequal even to itself, so it needs its own rule: it matches only a NaN
    // initial value, and the sign of the NaN does not count. DBL starts as a number and DNAN as a
    // NaN, which gives 0, 0 and 1 for these three lines.
    EXPECT_EQ(atDefaultAfter("DBL", std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(atDefaultAfter("DNAN", 0.0), 0);
    EXPECT_EQ(atDefaultAfter("DNAN", -std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(atDefaultAfter("DESC", 'x'), 0);
    EXPECT_EQ(atDefaultAfter("DTYP", uint16_t{0}), 0);

    // Links: a constant of zero (either sign) is the default, nothing else is.
    ASSERT_EQ(site.select("INP"), 0);
    // Negative zero has different bytes from zero but compares equal to it, so the constant must
    // be compared as a number, not byte by byte.
    site.setLink(kymsdr::constantLink(-0.0));
    EXPECT_EQ(dbFieldAtDefault(site.cursor.get()), 1);
    site.setLink(kymsdr::constantLink(1.0));
    EXPECT_EQ(dbFieldAtDefault(site.cursor.get()), 0);
    // The link type decides here: empty names and zero flags do not make a PV link a default, nor
    // do zero numbers and an empty parameter make a VME link one.
    site.setLink(kymsdr::pvLink("", "", 0, 0));
    EXPECT_EQ(dbFieldAtDefault(site.cursor.get()), 0);
    site.setLink(kymsdr::vmeLink(0, 0, ""));
    EXPECT_EQ(dbFieldAtDefault(site.cursor.get()), 0);
}

} // namespace
