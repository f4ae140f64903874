// Link fields: counting and selecting them, link kinds, and the PV operations
// with the exact bytes each one changes.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "linkValue.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kymsdr::namedField;

// The values are the slots these types take in the two lists given to the file builder, and the
// numbers the tests put into recTypeIndex.
enum : int16_t { AI = 1, BROKEN = 2, NODESC = 3 };

// ai: links INP, OUT, FLNK, LNK1 (a link whose value lies past the data) and a
// DBF_LONG. broken: a link list whose entries name no field, an empty slot, a
// field outside the field count.
ownedRoot loadLinkTypes() {
    // With a recSize of 240, LNK1 starts inside the record at 200 but needs 48 bytes and would end
    // at 248, so it gets no value. The other fields end at 180 at the latest.
    kymsdr::recordTypeSpec ai{.recSize = 240};
    ai.fields = {namedField("NAME", DBF_STRING, 0, 29),  namedField("INP", DBF_INLINK, 32, 48),
                 namedField("OUT", DBF_OUTLINK, 80, 48), namedField("FLNK", DBF_FWDLINK, 128, 48),
                 namedField("LONG", DBF_LONG, 176, 4),   namedField("LNK1", DBF_INLINK, 200, 48)};
    kymsdr::recordTypeSpec broken{.recSize = 100};
    broken.fields = {namedField("NAME", DBF_STRING, 0, 29), namedField("INP", DBF_INLINK, 32, 48),
                     std::nullopt};
    // The type has three field slots, 0 to 2. Entry 1 names INP, -1 is negative, 2 is the empty
    // slot, 3 equals the field count and 40 lies far past it.
    broken.linkFields = std::vector<int16_t>{1, -1, 2, 3, 40};

    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "broken", "nodesc"});
    file.recordDescriptions({std::nullopt, ai, broken, std::nullopt});
    return readerTest::loadBuilt(file);
}

using linkBytes = std::array<uint8_t, linkValueSize>;

// A link value whose every byte differs, so that a changed byte shows.
linkBytes patterned(uint32_t type) {
    linkBytes bytes{};
    for (size_t k = 0; k < bytes.size(); ++k) {
        // Byte 8, for example, holds 0xA8, so neither a cleared byte nor one moved by a place goes
        // unseen. The type is written afterwards, over the pattern.
        bytes[k] = static_cast<uint8_t>(0xA0 + k);
    }
    linkSet(bytes.data(), linkLayout::type, type);
    return bytes;
}

class linkFields : public ::testing::Test {
  protected:
    void SetUp() override {
        cursor->recTypeIndex = AI;
        ASSERT_EQ(dbCreateRecord(cursor.get(), "ai1"), 0);
    }

    // Selects field name holding link value bytes.
    void onLink(const char* name, const linkBytes& bytes) {
        ASSERT_EQ(dbFindField(cursor.get(), name), 0);
        // A failed ASSERT leaves only this helper and not the test that called it. It still keeps
        // the copy below from writing through a null pointer, which a field such as LNK1 would
        // give.
        ASSERT_NE(cursor->fieldData, nullptr);
        std::memcpy(cursor->fieldData, bytes.data(), bytes.size());
    }
    linkBytes held() const {
        linkBytes bytes{};
        std::memcpy(bytes.data(), cursor->fieldData, bytes.size());
        return bytes;
    }

    // The order of these two members matters: the cursor is built from the root and, being
    // declared after it, is destroyed before it.
    ownedRoot root = loadLinkTypes();
    ownedCursor cursor{root.get()};
};

TEST_F(linkFields, countsTheLinksOfTheRecordType) {
    // The four are INP, OUT, FLNK and LNK1. LNK1 counts although it has no value in the record;
    // NAME and LONG are no links.
    EXPECT_EQ(dbGetNLinks(cursor.get()), 4);
    cursor->recTypeIndex = 0;
    EXPECT_EQ(dbGetNLinks(cursor.get()), -1);
    cursor->recTypeIndex = NODESC;
    EXPECT_EQ(dbGetNLinks(cursor.get()), -1);
    cursor->recTypeIndex = 99;
    EXPECT_EQ(dbGetNLinks(cursor.get()), -1);
}

TEST_F(linkFields, gotoLinkSelectsTheLinkFieldInLinkOrder) {
    const char* names[] = {"INP ", "OUT ", "FLNK", "LNK1"};
    for (int32_t number = 0; number < 4; ++number) {
        ASSERT_EQ(dbGotoLink(cursor.get(), number), 0) << number;
        EXPECT_STREQ(dbCurrentFieldName(cursor.get()), names[number]);
        // Links 0 to 2 are fields 1 to 3, but LONG takes field 4, so link 3 is field 5.
        EXPECT_EQ(cursor->fieldIndex, number == 3 ? 5 : number + 1);
    }
    // LNK1 lies past the record's data: selected, without a value.
    EXPECT_EQ(cursor->fieldData, nullptr);
    ASSERT_EQ(dbGotoLink(cursor.get(), 1), 0);
    EXPECT_EQ(cursor->fieldData, cursor->recNode->data + 80);

    // Without a record the description alone is selected.
    cursor->recNode = nullptr;
    ASSERT_EQ(dbGotoLink(cursor.get(), 0), 0);
    EXPECT_STREQ(dbCurrentFieldName(cursor.get()), "INP ");
    EXPECT_EQ(cursor->fieldData, nullptr);
}

TEST_F(linkFields, gotoLinkRefusalsLeaveTheCursorAsItWas) {
    struct refusal {
        const char* name;
        int16_t recTypeIndex;
        int32_t linkNumber;
        int32_t status;
    };
    // For BROKEN, the link numbers 1 to 4 pick the entries -1, 2, 3 and 40 of its link list, in
    // that order.
    const refusal refusals[] = {
        {"no record type", 0, 0, -1},
        {"record type without description", NODESC, 0, S_dbStatic_noRecType},
        {"negative link number", AI, -1, S_dbStatic_badValue},
        {"link number equal to the count", AI, 4, S_dbStatic_badValue},
        {"entry naming a negative field", BROKEN, 1, S_dbStatic_noRecType},
        {"entry naming an empty field slot", BROKEN, 2, S_dbStatic_noRecType},
        {"entry naming a field past the count", BROKEN, 3, S_dbStatic_noRecType},
        {"entry naming a field far past the count", BROKEN, 4, S_dbStatic_noRecType},
    };
    for (const refusal& r : refusals) {
        cursor->recTypeIndex = AI;
        // LONG is selected under the ai type first and then only the type number is changed, so
        // the cursor holds a known selection that a refused call could spoil.
        ASSERT_EQ(dbFindField(cursor.get(), "LONG"), 0);
        const fldDes* field = cursor->fldDes;
        const uint8_t* value = cursor->fieldData;
        const int16_t index = cursor->fieldIndex;
        cursor->recTypeIndex = r.recTypeIndex;
        EXPECT_EQ(dbGotoLink(cursor.get(), r.linkNumber), r.status) << r.name;
        EXPECT_EQ(cursor->fldDes, field) << r.name;
        EXPECT_EQ(cursor->fieldData, value) << r.name;
        EXPECT_EQ(cursor->fieldIndex, index) << r.name;
    }
    // The sound entry of the broken type is still reachable.
    cursor->recTypeIndex = BROKEN;
    EXPECT_EQ(dbGotoLink(cursor.get(), 0), 0);
    EXPECT_STREQ(dbCurrentFieldName(cursor.get()), "INP ");
}

TEST_F(linkFields, linkKindByLinkTypeAndFieldName) {
    struct kind {
        const char* field;
        uint32_t type;
        int32_t kind;
    };
    // A constant is kind 1 in INP and OUT but 0 in FLNK. A PV link is 2 in either sort of field,
    // and the other types tried, even the unknown 99, are 3.
    const kind kinds[] = {
        {"INP", CONSTANT, 1}, {"OUT", CONSTANT, 1}, {"FLNK", CONSTANT, 0},
        {"INP", PV_LINK, 2},  {"FLNK", PV_LINK, 2}, {"INP", VME_IO, 3},
        {"OUT", DB_LINK, 3},  {"INP", 8, 3},        {"INP", 99, 3},
    };
    for (const kind& k : kinds) {
        onLink(k.field, patterned(k.type));
        EXPECT_EQ(dbGetLinkKind(cursor.get()), k.kind) << k.field << " " << k.type;
    }
    ASSERT_EQ(dbFindField(cursor.get(), "LONG"), 0);
    EXPECT_EQ(dbGetLinkKind(cursor.get()), -1);
    ASSERT_EQ(dbFindField(cursor.get(), "LNK1"), 0); // no value
    EXPECT_EQ(dbGetLinkKind(cursor.get()), -1);
    cursor->fldDes = nullptr;
    EXPECT_EQ(dbGetLinkKind(cursor.get()), -1);
}

TEST_F(linkFields, linkKindTakesANameEndingInNul) {
    onLink("INP", patterned(CONSTANT));
    // The literal gives five bytes: three letters and two NULs. The selected field stays INP while
    // its name changes, so the answer follows the name: OUT ended by a NUL still counts as OUT,
    // while OUTX does not. The change stays in this test, as each test loads its own root.
    std::memcpy(cursor->fldDes->fldName, "OUT\0", 5);
    EXPECT_EQ(dbGetLinkKind(cursor.get()), 1);
    std::memcpy(cursor->fldDes->fldName, "OUTX", 5);
    EXPECT_EQ(dbGetLinkKind(cursor.get()), 0);
}

TEST_F(linkFields, conversionsChangeExactlyTheirBytes) {
    // PV to constant: type and the 8 bytes of the constant, nothing else.
    onLink("INP", patterned(PV_LINK));
    linkBytes expected = patterned(CONSTANT);
    std::memset(expected.data() + 8, 0, 8);
    ASSERT_EQ(dbMakeLinkConstant(cursor.get()), 0);
    EXPECT_EQ(held(), expected);
    EXPECT_EQ(linkGet(cursor->fieldData, linkLayout::constant::value), 0.0);

    // Constant to PV: type, both flags, the first byte of each name.
    onLink("INP", patterned(CONSTANT));
    expected = patterned(PV_LINK);
    // Bytes 8 to 11 are the two 16-bit flags, byte 12 starts the record name and byte 44 the field
    // name. The rest of both names keeps the old pattern.
    std::memset(expected.data() + 8, 0, 4);
    expected[12] = 0;
    expected[44] = 0;
    ASSERT_EQ(dbMakeLinkPv(cursor.get()), 0);
    EXPECT_EQ(held(), expected);
}

TEST_F(linkFields, conversionsThatDoNotApplyChangeNothing) {
    struct refusal {
        const char* name;
        int32_t (*operation)(dbCursor*);
        uint32_t type;
        int32_t status;
    };
    // Converting a link to the type it already has succeeds and does nothing, so a PV link keeps
    // its name. The types here that are neither constant nor PV link are refused.
    const refusal refusals[] = {
        {"constant of a constant", dbMakeLinkConstant, CONSTANT, 0},
        {"PV link of a PV link", dbMakeLinkPv, PV_LINK, 0},
        {"constant of a VME address", dbMakeLinkConstant, VME_IO, S_dbStatic_badLink},
        {"PV link of a VME address", dbMakeLinkPv, VME_IO, S_dbStatic_badLink},
        {"constant of a CA link", dbMakeLinkConstant, CA_LINK, S_dbStatic_badLink},
        {"PV link of an unknown type", dbMakeLinkPv, 16, S_dbStatic_badLink},
    };
    for (const refusal& r : refusals) {
        onLink("OUT", patterned(r.type));
        EXPECT_EQ(r.operation(cursor.get()), r.status) << r.name;
        EXPECT_EQ(held(), patterned(r.type)) << r.name;
    }
}

TEST_F(linkFields, pvOperationsNeedALinkWithAValue) {
    int32_t pp = 0;
    int32_t ms = 0;
    // 37 bytes hold the longest text: 31 characters of name, the dot, 4 of field and the NUL.
    char text[37];
    auto statuses = [&]() {
        return std::vector<int32_t>{dbMakeLinkConstant(cursor.get()), dbMakeLinkPv(cursor.get()),
                                    dbSetPvLink(cursor.get(), 1, 1, "rec"),
                                    dbReadPvLink(cursor.get(), &pp, &ms, text)};
    };
    ASSERT_EQ(dbFindField(cursor.get(), "LONG"), 0);
    const uint8_t* value = cursor->fieldData;
    const uint32_t before = linkGet(value, linkNumber<uint32_t>{0});
    // A field that is no link gives S_dbStatic_badLink from all four operations. A link without a
    // value, or a cursor without a field description, gives -1 instead.
    EXPECT_EQ(statuses(), std::vector<int32_t>(4, S_dbStatic_badLink));
    EXPECT_EQ(linkGet(value, linkNumber<uint32_t>{0}), before);
    ASSERT_EQ(dbFindField(cursor.get(), "LNK1"), 0);
    EXPECT_EQ(statuses(), std::vector<int32_t>(4, -1));
    cursor->fldDes = nullptr;
    EXPECT_EQ(statuses(), std::vector<int32_t>(4, -1));
}

TEST_F(linkFields, setPvLinkSplitsRecordAndField) {
    struct setting {
        std::string text;
        std::string pvName;
        const char* pvField;
    };
    const std::string name28(28, 'r');
    // The first dot splits the text. The record part is cut to 28 characters, and the field part
    // is cut or padded with blanks to 4, so EGULX gives EGUL. Without a dot the field is VAL, but
    // a dot with nothing after it gives four blanks.
    const setting settings[] = {
        {"rec", "rec", "VAL "},
        {"rec.EGULX", "rec", "EGUL"},
        {"rec.B", "rec", "B   "},
        {"rec.", "rec", "    "},
        {"", "", "VAL "},
        {".DESC", "", "DESC"},
        {"a.b.c", "a", "b.c "},
        {"rec.VAL PP", "rec", "VAL "}, // the words are the caller's to take off
        {name28 + "xx", name28, "VAL "},
        {name28 + "xx.DESC", name28, "VAL "},
        {name28 + ".DESC", name28, "DESC"},
    };
    for (const setting& s : settings) {
        onLink("FLNK", patterned(PV_LINK));
        ASSERT_EQ(dbSetPvLink(cursor.get(), 1, 0, s.text.c_str()), 0) << s.text;
        const char* pvName = linkTextOf(cursor->fieldData, linkLayout::pv::pvName);
        EXPECT_EQ(std::string(pvName), s.pvName) << s.text;
        EXPECT_EQ(std::string(linkTextOf(cursor->fieldData, linkLayout::pv::pvField), 4), s.pvField)
            << s.text;
        EXPECT_EQ(linkGet(cursor->fieldData, linkLayout::pv::processPassive), 1);
        EXPECT_EQ(linkGet(cursor->fieldData, linkLayout::pv::maximizeSeverity), 0);
        // Only the name, its NUL and the field are written.
        linkBytes expected = patterned(PV_LINK);
        const size_t written = s.pvName.size() + 1;
        // The copy takes the 4 flag bytes and the name with its NUL, all checked above. For rec
        // that is bytes 8 to 15, so bytes 16 to 43 must still hold the pattern.
        std::memcpy(expected.data() + 8, held().data() + 8, 4 + written);
        std::memcpy(expected.data() + 44, held().data() + 44, 4);
        EXPECT_EQ(held(), expected) << s.text;
    }
    // The flags are stored as given.
    onLink("FLNK", patterned(PV_LINK));
    ASSERT_EQ(dbSetPvLink(cursor.get(), 7, -1, "rec"), 0);
    EXPECT_EQ(linkGet(cursor->fieldData, linkLayout::pv::processPassive), 7);
    EXPECT_EQ(linkGet(cursor->fieldData, linkLayout::pv::maximizeSeverity), -1);
}

TEST_F(linkFields, setPvLinkNeedsAPvLink) {
    for (uint32_t type : {uint32_t{CONSTANT}, uint32_t{VME_IO}, uint32_t{INST_IO}}) {
        onLink("INP", patterned(type));
        // A constant is not turned into a PV link on the way: dbMakeLinkPv has to be called first.
        EXPECT_EQ(dbSetPvLink(cursor.get(), 1, 1, "rec"), S_dbStatic_badLink);
        EXPECT_EQ(held(), patterned(type));
    }
}

TEST_F(linkFields, readPvLinkJoinsRecordAndField) {
    struct reading {
        std::string pvName; // bytes of pvName up to the first NUL (32 at most)
        std::array<char, 4> pvField;
        std::string text;
    };
    // The field is read up to its first NUL or blank, so B, NUL, X, X gives B. If the first byte
    // is already one of these, the text is the record name alone, without the dot.
    const reading readings[] = {
        {"rec", {'V', 'A', 'L', ' '}, "rec.VAL"},
        {"rec", {'\0', 'A', 'L', ' '}, "rec"},
        {"rec", {' ', 'A', 'L', ' '}, "rec"},
        {"rec", {'D', 'E', 'S', 'C'}, "rec.DESC"},
        {"rec", {'B', '\0', 'X', 'X'}, "rec.B"},
        {"rec", {'B', ' ', 'X', 'X'}, "rec.B"},
        {"", {'V', 'A', 'L', ' '}, ".VAL"},
        // A name that fills its 32 bytes without a NUL gives its first 31.
        {std::string(32, 'n'), {'D', 'E', 'S', 'C'}, std::string(31, 'n') + ".DESC"},
    };
    for (const reading& r : readings) {
        linkBytes bytes = patterned(PV_LINK);
        linkSet(bytes.data(), linkLayout::pv::processPassive, int16_t{1});
        linkSet(bytes.data(), linkLayout::pv::maximizeSeverity, int16_t{-2});
        char* name = linkTextOf(bytes.data(), linkLayout::pv::pvName);
        // The copy takes the NUL along when it fits. For 32 letters the smaller of 33 and 32
        // leaves it out, so the name runs straight on into the field.
        std::memcpy(name, r.pvName.c_str(), std::min<size_t>(r.pvName.size() + 1, 32));
        std::memcpy(linkTextOf(bytes.data(), linkLayout::pv::pvField), r.pvField.data(), 4);
        onLink("OUT", bytes);

        char text[37];
        // The filler holds no NUL, so the text ends in the right place only if dbReadPvLink writes
        // its own.
        std::memset(text, 'Z', sizeof text);
        int32_t pp = 5;
        int32_t ms = 5;
        ASSERT_EQ(dbReadPvLink(cursor.get(), &pp, &ms, text), 0) << r.text;
        EXPECT_EQ(std::string(text), r.text);
        EXPECT_EQ(pp, 1);
        EXPECT_EQ(ms, -2);
        EXPECT_EQ(held(), bytes);
    }
}

TEST_F(linkFields, readPvLinkNeedsAPvLink) {
    onLink("INP", patterned(CONSTANT));
    int32_t pp = 5;
    int32_t ms = 5;
    char text[37] = "untouched";
    EXPECT_EQ(dbReadPvLink(cursor.get(), &pp, &ms, text), S_dbStatic_badLink);
    // A refused read leaves the caller's text and pp as they were.
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(pp, 5);
}

} // namespace
