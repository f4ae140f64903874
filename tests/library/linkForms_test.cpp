// Link forms: the lines of every link type as shown and as stored, rejected
// numbers, checks that leave the link alone, and the life of a cursor's form.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "linkValue.h"
#include "sectionTestSupport.h"
#include "valueSite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kymsdr::linkImage;
using linkBytes = std::array<uint8_t, linkValueSize>;
using texts = std::vector<std::string>;

// The four address members are single bytes at offsets 8 to 11, and the parameter text begins
// right after them at 12. A value such as 200 is the byte 0xC8, which the form shows as a signed
// number, -56.
linkImage bitbusLink(uint8_t link, uint8_t node, uint8_t port, uint8_t signal, const char* parm) {
    return linkImage(BITBUS_IO)
        .u8(8, link)
        .u8(9, node)
        .u8(10, port)
        .u8(11, signal)
        .text(12, parm, 32);
}
// Byte 11 is not set here: the three address members fill offsets 8 to 10 and the parameter starts
// at 12.
linkImage bbgpibLink(uint8_t link, uint8_t bbaddr, uint8_t gpibaddr, const char* parm) {
    return linkImage(BBGPIB_IO).u8(8, link).u8(9, bbaddr).u8(10, gpibaddr).text(12, parm, 32);
}
// Four 16-bit members follow one another from offset 10, with no parameter text, so this form has
// four number lines.
linkImage rfLink(int16_t cryo, int16_t micro, int16_t dataset, int16_t element) {
    return linkImage(RF_IO).i16(10, cryo).i16(12, micro).i16(14, dataset).i16(16, element);
}
// Five 16-bit members fill offsets 8 to 17, which puts the parameter at 18 with room for 26 bytes.
// The addressing member decides which lines are shown: 0 shows frame and slot, 1 shows la, and 2
// shows none of the three.
linkImage vxiLink(int16_t addressing, int16_t frame, int16_t slot, int16_t la, int16_t signal,
                  const char* parm) {
    return linkImage(VXI_IO)
        .i16(8, addressing)
        .i16(10, frame)
        .i16(12, slot)
        .i16(14, la)
        .i16(16, signal)
        .text(18, parm, 26);
}

// Copies the whole link value, so a comparison with held() also covers the type and the bytes that
// no line of the form shows.
linkBytes bytesOf(const linkImage& link) {
    linkBytes bytes{};
    std::memcpy(bytes.data(), link.bytes().data(), bytes.size());
    return bytes;
}

// A null array gives an empty list, so a form without lines compares equal to no texts. Otherwise
// the array must hold at least count non-null texts.
texts textsOf(const char* const* array, int32_t count) {
    texts out;
    for (int32_t i = 0; array != nullptr && i < count; ++i) {
        out.emplace_back(array[i]);
    }
    return out;
}

// The caller's side of a form: an array of NUL-terminated texts, one per line.
struct lineTexts {
    // The pointers are taken from the held copies and not from given, which is often a temporary
    // that ends with the declaration. They stay good only while held is unchanged, so nothing may
    // be added to it later.
    explicit lineTexts(const texts& given) : held(given) {
        for (const std::string& text : held) {
            pointers.push_back(text.c_str());
        }
    }
    const char* const* data() const { return pointers.data(); }
    texts held;
    std::vector<const char*> pointers;
};

// A form on the INP link of record rec1 of the value site.
class linkForms : public ::testing::Test {
  protected:
    // Puts link into INP and the cursor on the device field; returns the lines
    // of the form made there.
    int32_t formOn(const linkImage& link) {
        // The INP link has to be written first, because the form is made from the device field and
        // reads the link as it is at that moment. EXPECT is used since an ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(site.select("INP"), 0);
        site.setLink(link);
        // Keeps the address of the link before the cursor moves on. Later checks read the bytes
        // through it while the cursor stays on DTYP.
        inp = site.cursor->fieldData;
        EXPECT_EQ(site.select("DTYP"), 0);
        return dbAllocLinkForm(site.cursor.get());
    }
    // Reads the record's bytes directly and not through the form, so a wrong store cannot be
    // hidden by a matching error in how values are shown. It needs an earlier formOn, which sets
    // inp.
    linkBytes held() const {
        linkBytes bytes{};
        std::memcpy(bytes.data(), inp, bytes.size());
        return bytes;
    }
    // Needs a form on the cursor, since the number of lines is taken from linkForm. Tests without
    // a form call dbGetLinkFormValues themselves.
    texts shown() {
        return textsOf(dbGetLinkFormValues(site.cursor.get()), site.cursor->linkForm->nLines);
    }
    // Reads the messages kept in the form. A put reports a rejected line only here, as its return
    // value is still 0.
    texts messages() const {
        return textsOf(site.cursor->linkForm->messages, site.cursor->linkForm->nLines);
    }

    valueSite::siteCursor site;
    uint8_t* inp = nullptr;
};

// One link with what its form must show: prompts and values have one entry per line, in the same
// order.
struct shownCase {
    const char* name;
    linkImage link;
    texts prompts;
    texts values;
};

TEST_F(linkForms, everyLinkTypeHasItsPromptsAndShowsItsMembers) {
    // The single-byte cases use values above 127 to fix the signed display: 200 shows as 200 - 256
    // = -56, 255 as -1 and 130 as -126. The three VXI cases differ only in addressing, yet hold
    // the same frame 3, slot 4 and la 9. A line that does not apply keeps its prompt and shows an
    // empty text, so all three have six lines.
    const std::vector<shownCase> cases = {
        {"constant", kymsdr::constantLink(2.5), {"Constant:"}, {"2.5"}},
        {"constantNegativeInteger", kymsdr::constantLink(-3), {"Constant:"}, {"-3"}},
        {"pv",
         kymsdr::pvLink("rec", "VAL ", 1, 0),
         {"       Record Name:", "        Field Name:", "   Process Passive?",
          " Maximize Severity?"},
         {"rec", "VAL ", "Yes", "No"}},
        {"vme", kymsdr::vmeLink(1, -2, "S3"), {"  card:", "signal:", "  parm:"}, {"1", "-2", "S3"}},
        {"camac",
         kymsdr::camacLink(1, 2, 3, 4, 5, "cp"),
         {"    branch:", "     crate:", "   station:", "subaddress:", "  function:", " parameter:"},
         {"1", "2", "3", "4", "5", "cp"}},
        {"ab",
         kymsdr::abLink(1, 2, 3, 4, 1, "ap"),
         {"    link:", " adapter:", "    card:", "  signal:", "plc_flag:", "    parm:"},
         {"1", "2", "3", "4", "Yes", "ap"}},
        {"gpib", kymsdr::gpibLink(7, 8, "gp"), {"link:", "addr:", "parm:"}, {"7", "8", "gp"}},
        {"bitbusShownSigned",
         bitbusLink(1, 200, 127, 255, "bp"),
         {"  link:", "  node:", "  port:", "signal:", "  parm:"},
         {"1", "-56", "127", "-1", "bp"}},
        {"inst", kymsdr::instLink("@inst"), {"parm:"}, {"@inst"}},
        {"bbgpib",
         bbgpibLink(1, 2, 130, "bb"),
         {"    link:", "  bbaddr:", "gpibaddr:", "    parm:"},
         {"1", "2", "-126", "bb"}},
        {"rf",
         rfLink(1, 2, 3, -4),
         {"      cryo:", "     micro:", "   dataset:", "   element:"},
         {"1", "2", "3", "-4"}},
        {"vxiDynamic",
         vxiLink(0, 3, 4, 9, 5, "vp"),
         {"     Dynamic?",
          "DYN    frame:", "DYN     slot:", "STATIC    la:", "      Signal:", "        parm:"},
         {"Yes", "3", "4", "", "5", "vp"}},
        {"vxiStatic",
         vxiLink(1, 3, 4, 9, 5, "vp"),
         {"     Dynamic?",
          "DYN    frame:", "DYN     slot:", "STATIC    la:", "      Signal:", "        parm:"},
         {"No", "", "", "9", "5", "vp"}},
        {"vxiOtherAddressing",
         vxiLink(2, 3, 4, 9, 5, "vp"),
         {"     Dynamic?",
          "DYN    frame:", "DYN     slot:", "STATIC    la:", "      Signal:", "        parm:"},
         {"No", "", "", "", "5", "vp"}},
    };
    for (const shownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This must stop the test on failure, because the following checks read nLines through
        // linkForm, which is null when no form was made. Each pass also replaces the form of the
        // case before.
        ASSERT_EQ(formOn(c.link), static_cast<int32_t>(c.prompts.size()));
        EXPECT_EQ(textsOf(dbGetLinkFormPrompts(site.cursor.get()), site.cursor->linkForm->nLines),
                  c.prompts);
        EXPECT_EQ(shown(), c.values);
        EXPECT_EQ(held(), bytesOf(c.link)); // showing changes nothing
    }
}

TEST_F(linkForms, linkTypesWithoutAddressGetAFormWithoutLines) {
    // The last value, with all bits set, stands for a type number far outside the known ones. It
    // must be handled like the types that have no lines, not used as an index.
    for (uint32_t type : {7u, 8u, 9u, uint32_t{DB_LINK}, uint32_t{CA_LINK}, 16u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(formOn(linkImage(type)), 0);
        // A form does exist here, only with no lines. That differs from a cursor on the wrong
        // field, where the result is also 0 but linkForm stays null.
        ASSERT_NE(site.cursor->linkForm, nullptr);
        EXPECT_EQ(dbGetLinkFormPrompts(site.cursor.get()), nullptr);
        EXPECT_EQ(dbGetLinkFormValues(site.cursor.get()), nullptr);
        // Six texts are as many as the longest forms in these tests take, so every line a mistaken
        // put could read has a text behind it and the failure shows in the checks.
        const lineTexts edited({"1", "2", "3", "4", "5", "6"});
        EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), edited.data()), S_dbStatic_badLink);
        EXPECT_EQ(dbCheckLinkFormValues(site.cursor.get(), edited.data()), nullptr);
        EXPECT_EQ(held(), bytesOf(linkImage(type)));
    }
}

// One edit: the link before, the text for each line, and the link and messages expected after. A
// rejected line keeps its member from before, so before is filled with values that differ from the
// edited ones where that matters.
struct storedCase {
    const char* name;
    linkImage before;
    texts edited;
    linkImage after;
    texts messages; // one per line
};

// Forty characters are more than any text member here can hold. What remains after the cut is 31
// for the VME parameter and the record name, 25 for CAMAC and VXI, and 35 for the INST text, one
// less than each capacity to leave room for the NUL.
const std::string longText(40, 'p');

// Each line is judged alone: a rejected number leaves its own member as it was and gets a message,
// while the other lines are still stored. With before 5, 6, "old" and the texts "12 ", "7", "new",
// the link ends as 5, 7, "new".
TEST_F(linkForms, editedTextsAreStoredLineByLine) {
    // Numbers are first read as a 32-bit long and then cut to the member. "99999999999" clamps to
    // 0x7fffffff, whose low 16 bits are -1, and "65537" is 0x10001, which leaves 1. In a single
    // byte "0x1ff" leaves 255. An empty number is 0. A yes/no line counts as yes when it holds a
    // letter y in either case, so "Nay" stores 1 and "No" stores 0.
    const std::vector<storedCase> cases = {
        {"constant", kymsdr::constantLink(1), {"1.5e3"}, kymsdr::constantLink(1500), {""}},
        {"constantEmptyIsZero", kymsdr::constantLink(1), {""}, kymsdr::constantLink(0), {""}},
        {"constantRejected",
         kymsdr::constantLink(1),
         {"1.0x"},
         kymsdr::constantLink(1),
         {"Illegal. Must be number"}},
        {"numbersInBaseZero",
         kymsdr::vmeLink(0, 0, ""),
         {"0x10", "010", "S1"},
         kymsdr::vmeLink(16, 8, "S1"),
         {"", "", ""}},
        {"negativeAndEmpty",
         kymsdr::vmeLink(5, 5, "old"),
         {"-3", "", ""},
         kymsdr::vmeLink(-3, 0, ""),
         {"", "", ""}},
        {"lowSixteenBitsOfA32BitLong",
         kymsdr::vmeLink(0, 0, ""),
         {"99999999999", "65537", "x"},
         kymsdr::vmeLink(-1, 1, "x"),
         {"", "", ""}},
        {"trailingBlankRejectedOthersStored",
         kymsdr::vmeLink(5, 6, "old"),
         {"12 ", "7", "new"},
         kymsdr::vmeLink(5, 7, "new"),
         {"Illegal. Must be number", "", ""}},
        {"trailingLetterRejected",
         kymsdr::gpibLink(5, 6, "old"),
         {"1", "12a", "new"},
         kymsdr::gpibLink(1, 6, "new"),
         {"", "Illegal. Must be number", ""}},
        {"camac",
         kymsdr::camacLink(0, 0, 0, 0, 0, ""),
         {"1", "2", "3", "4", "5", "cp"},
         kymsdr::camacLink(1, 2, 3, 4, 5, "cp"),
         texts(6)},
        {"abFlagByLetterY",
         kymsdr::abLink(0, 0, 0, 0, 0, ""),
         {"1", "2", "3", "4", "Nay", "ap"},
         kymsdr::abLink(1, 2, 3, 4, 1, "ap"),
         texts(6)},
        {"abFlagNo",
         kymsdr::abLink(0, 0, 0, 0, 1, ""),
         {"1", "2", "3", "4", "No", "ap"},
         kymsdr::abLink(1, 2, 3, 4, 0, "ap"),
         texts(6)},
        {"bitbusEightBits",
         bitbusLink(0, 0, 0, 0, ""),
         {"1", "200", "-56", "0x1ff", "bp"},
         bitbusLink(1, 200, 200, 255, "bp"),
         texts(5)},
        {"bbgpib",
         bbgpibLink(0, 0, 0, ""),
         {"1", "2", "3", "bb"},
         bbgpibLink(1, 2, 3, "bb"),
         texts(4)},
        {"rf", rfLink(0, 0, 0, 0), {"1", "2", "3", "-4"}, rfLink(1, 2, 3, -4), texts(4)},
        {"inst", kymsdr::instLink(""), {"@x"}, kymsdr::instLink("@x"), {""}},
        {"pvFieldNulFilled",
         kymsdr::pvLink("rec", "VAL ", 0, 0),
         {"other", "VAL", "yes", "Nay"},
         linkImage(PV_LINK).i16(8, 1).i16(10, 1).text(12, "other", 32).chars(44, "VAL"),
         texts(4)},
        {"pvFieldCutToFour",
         kymsdr::pvLink("rec", "VAL ", 1, 1),
         {"rec", "EGULX", "No", ""},
         kymsdr::pvLink("rec", "EGUL", 0, 0),
         texts(4)},
        {"vxiStaticStoresEmptyFrameAndSlot",
         vxiLink(1, 3, 4, 9, 5, "vp"),
         {"No", "", "", "9", "5", "vp"},
         vxiLink(1, 0, 0, 9, 5, "vp"),
         texts(6)},
        {"vxiDynamic",
         vxiLink(1, 0, 0, 9, 0, ""),
         {"Yes", "3", "4", "", "5", "vp"},
         vxiLink(0, 3, 4, 0, 5, "vp"),
         texts(6)},
        {"parametersCutToTheirCapacity",
         kymsdr::vmeLink(0, 0, ""),
         {"1", "2", longText},
         kymsdr::vmeLink(1, 2, std::string(31, 'p')),
         {"", "", ""}},
        {"camacParameterCut",
         kymsdr::camacLink(0, 0, 0, 0, 0, ""),
         {"1", "2", "3", "4", "5", longText},
         kymsdr::camacLink(1, 2, 3, 4, 5, std::string(25, 'p')),
         texts(6)},
        {"vxiParmCut",
         vxiLink(0, 0, 0, 0, 0, ""),
         {"Yes", "1", "2", "", "3", longText},
         vxiLink(0, 1, 2, 0, 3, std::string(25, 'p').c_str()),
         texts(6)},
        {"instParmCut",
         kymsdr::instLink(""),
         {longText},
         kymsdr::instLink(std::string(35, 'p')),
         {""}},
        {"recordNameCutBeforeTheFieldName",
         kymsdr::pvLink("rec", "VAL ", 0, 0),
         {longText, "VAL ", "No", "No"},
         kymsdr::pvLink(std::string(31, 'p'), "VAL ", 0, 0),
         texts(4)},
    };
    // The VXI cases show that lines which do not apply are stored too. Their empty text is read as
    // 0, so saving a static link clears frame and slot, and saving a dynamic one clears la from 9
    // to 0.
    for (const storedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // At least one line is needed for the put to have something to store. The exact number of
        // lines is checked by the display test.
        ASSERT_GT(formOn(c.before), 0);
        const lineTexts edited(c.edited);
        // The result is 0 even for cases with a rejected number. Only a form that is absent or
        // does not fit the link, or a null array, gives an error code.
        EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), edited.data()), 0);
        // Comparing all bytes also catches a text that runs into its neighbour: a record name of
        // 40 characters must not reach the field name at offset 44.
        EXPECT_EQ(held(), bytesOf(c.after));
        EXPECT_EQ(messages(), c.messages);
    }
}

// The form must accept its own output. 200 is stored as the byte 0xC8 and shown as -56, and
// storing -56 gives -56 + 256 = 200 again, so saving an unchanged form leaves the link as it is.
TEST_F(linkForms, storedValuesShowAsTheyWereGiven) {
    ASSERT_EQ(formOn(bitbusLink(0, 0, 0, 0, "")), 5);
    const lineTexts edited({"1", "200", "3", "4", "bp"});
    ASSERT_EQ(dbPutLinkFormValues(site.cursor.get(), edited.data()), 0);
    EXPECT_EQ(shown(), (texts{"1", "-56", "3", "4", "bp"}));
    const lineTexts again({"1", "-56", "3", "4", "bp"});
    ASSERT_EQ(dbPutLinkFormValues(site.cursor.get(), again.data()), 0);
    EXPECT_EQ(held(), bytesOf(bitbusLink(1, 200, 3, 4, "bp")));
}

// A check applies the same number rules as a put but writes nothing to the link. It returns the
// messages when a line is rejected and null when all lines are good.
TEST_F(linkForms, checkingLeavesTheLinkAndKeepsTheMessages) {
    const linkImage before = kymsdr::vmeLink(5, 6, "old");
    ASSERT_EQ(formOn(before), 3);

    // Only the second text is wrong, through its trailing blank. The first and third are good and
    // differ from the link, so a check that stored them would change its bytes.
    const lineTexts bad({"1", "12 ", "new"});
    char** reported = dbCheckLinkFormValues(site.cursor.get(), bad.data());
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(textsOf(reported, 3), (texts{"", "Illegal. Must be number", ""}));
    EXPECT_EQ(held(), bytesOf(before));

    const lineTexts good({"1", "2", "new"});
    EXPECT_EQ(dbCheckLinkFormValues(site.cursor.get(), good.data()), nullptr);
    // The null result alone does not show that the form was updated. The message left on the
    // second line by the earlier check must be gone as well.
    EXPECT_EQ(messages(), (texts{"", "", ""}));
    EXPECT_EQ(held(), bytesOf(before));
}

TEST_F(linkForms, aNullTextIsAnEmptyLine) {
    ASSERT_EQ(formOn(kymsdr::vmeLink(5, 6, "old")), 3);
    // Null entries behave like "": the number becomes 0 and the parameter becomes empty. A null
    // array is another matter, as there are no lines to read: a put refuses it and a check returns
    // null.
    const char* const edited[] = {"1", nullptr, nullptr};
    EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), edited), 0);
    EXPECT_EQ(held(), bytesOf(kymsdr::vmeLink(1, 0, "")));
    EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), nullptr), S_dbStatic_badLink);
    EXPECT_EQ(dbCheckLinkFormValues(site.cursor.get(), nullptr), nullptr);
}

// Members read from a file may use their full size with no NUL at the end, unlike those stored
// through a form. Showing them has to stop at the size of the member.
TEST_F(linkForms, membersFromAFileThatFillTheirBytesAreShownWithinThem) {
    const std::string full(32, 'm');
    linkImage link(VME_IO);
    link.chars(12, full);
    ASSERT_EQ(formOn(link), 3);
    EXPECT_EQ(shown(), (texts{"0", "0", full}));

    // The record name fills offsets 12 to 43 and the field name starts at 44, with no NUL between
    // them. Reading the name without a limit would give the 32 letters followed by "ABCD".
    linkImage pv(PV_LINK);
    pv.chars(12, full).chars(44, "ABCD");
    ASSERT_EQ(formOn(pv), 4);
    EXPECT_EQ(shown(), (texts{full, "ABCD", "No", "No"}));
}

// ---- Making and releasing forms ----

TEST_F(linkForms, aFormIsMadeOnlyFromTheDeviceFieldOfARecord) {
    // An ordinary field gives no form at all: linkForm stays null, so a caller can tell it from a
    // link type whose form has no lines.
    ASSERT_EQ(site.select("LONG"), 0);
    EXPECT_EQ(dbAllocLinkForm(site.cursor.get()), 0);
    EXPECT_EQ(site.cursor->linkForm, nullptr);

    // The device field of a record type without a record: no link to edit.
    dbClearCursor(site.cursor.get());
    site.cursor->recTypeIndex = valueSite::VALUES;
    ASSERT_EQ(dbGotoFirstField(site.cursor.get(), 0), 0);
    // Walks the fields of the record type by name, as the cursor has no record to look in. A step
    // that fails ends the test, which keeps the loop from running on.
    while (std::strcmp(dbCurrentFieldName(site.cursor.get()), "DTYP") != 0) {
        ASSERT_EQ(dbGotoNextField(site.cursor.get(), 0), 0);
    }
    EXPECT_EQ(dbAllocLinkForm(site.cursor.get()), 0);
    EXPECT_EQ(site.cursor->linkForm, nullptr);
    EXPECT_STREQ(dbCurrentFieldName(site.cursor.get()), "DTYP");
}

// Making the form has to reach the link in another field, yet the caller's cursor must be back on
// DTYP afterwards. Description, data pointer and index are compared separately, since restoring
// only some of them would leave a cursor that mixes two fields.
TEST_F(linkForms, theDeviceFieldStaysSelected) {
    ASSERT_EQ(site.select("INP"), 0);
    site.setLink(kymsdr::vmeLink(1, 2, ""));
    ASSERT_EQ(site.select("DTYP"), 0);
    const fldDes* field = site.cursor->fldDes;
    const uint8_t* data = site.cursor->fieldData;
    const int16_t index = site.cursor->fieldIndex;
    EXPECT_EQ(dbAllocLinkForm(site.cursor.get()), 3);
    EXPECT_EQ(site.cursor->fldDes, field);
    EXPECT_EQ(site.cursor->fieldData, data);
    EXPECT_EQ(site.cursor->fieldIndex, index);
}

// Checks the same calls in the two states without a form: before one was made and after it was
// freed. Freeing when there is none returns 0, so callers need not test first.
TEST_F(linkForms, withoutAFormNothingIsShownOrStored) {
    const lineTexts edited({"1"});
    EXPECT_EQ(dbGetLinkFormPrompts(site.cursor.get()), nullptr);
    EXPECT_EQ(dbGetLinkFormValues(site.cursor.get()), nullptr);
    EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), edited.data()), S_dbStatic_badLink);
    EXPECT_EQ(dbCheckLinkFormValues(site.cursor.get(), edited.data()), nullptr);
    EXPECT_EQ(dbFreeLinkForm(site.cursor.get()), 0);

    ASSERT_EQ(formOn(kymsdr::vmeLink(1, 2, "")), 3);
    EXPECT_EQ(dbFreeLinkForm(site.cursor.get()), 0);
    EXPECT_EQ(site.cursor->linkForm, nullptr);
    EXPECT_EQ(dbGetLinkFormValues(site.cursor.get()), nullptr);
}

// A second form replaces the first, which is released (the leak checker of the
// sanitizer build sees the rest); so do finishing and copying the cursor->
TEST_F(linkForms, theCursorReleasesItsForms) {
    ASSERT_EQ(formOn(kymsdr::vmeLink(1, 2, "")), 3);
    ASSERT_EQ(formOn(kymsdr::pvLink("rec", "VAL ", 0, 0)), 4);
    EXPECT_EQ(site.cursor->linkForm->nLines, 4);
    EXPECT_EQ(shown(), (texts{"rec", "VAL ", "No", "No"}));

    // Copying drops the form of the source and gives the copy none, so two cursors cannot own the
    // same form. Both stay on the device field, and each can make a new form of its own.
    dbCursor* copy = dbCopyCursor(site.cursor.get());
    EXPECT_EQ(site.cursor->linkForm, nullptr);
    EXPECT_EQ(copy->linkForm, nullptr);
    EXPECT_EQ(dbAllocLinkForm(copy), 4);
    // The copy still holds its form here, so deleting the cursor must release that form too.
    dbDeleteCursor(copy);

    ASSERT_EQ(dbAllocLinkForm(site.cursor.get()), 4);
    dbFinishCursor(site.cursor.get());
    EXPECT_EQ(site.cursor->linkForm, nullptr);
    // The site still owns this cursor after it has been finished, so it is set up again before the
    // fixture goes away.
    dbInitCursor(site.root.get(), site.cursor.get());
}

// A form belongs to the link type it was made for: after the type changes,
// even to one with as many lines, it neither shows nor stores anything.
TEST_F(linkForms, aFormOfAnotherLinkTypeIsRefused) {
    ASSERT_EQ(formOn(kymsdr::vmeLink(1, 2, "")), 3);
    ASSERT_EQ(site.select("DTYP"), 0);
    ASSERT_EQ(dbPutString(site.cursor.get(), "CAMAC Adc"), 0); // INP becomes a CAMAC_IO link
    ASSERT_EQ(linkGet(inp, linkLayout::type), uint32_t{CAMAC_IO});
    const linkBytes camac = held();
    // Six texts match the six lines of the new CAMAC link, so the refusal must come from the form
    // being made for VME and not from too few texts.
    const lineTexts edited({"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(dbGetLinkFormValues(site.cursor.get()), nullptr);
    EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), edited.data()), S_dbStatic_badLink);
    EXPECT_EQ(dbCheckLinkFormValues(site.cursor.get(), edited.data()), nullptr);
    EXPECT_EQ(held(), camac);

    // Writes the type straight into the link. GPIB has three lines like VME, so comparing numbers
    // of lines would let the old form through; the link type itself has to be compared.
    linkSet(inp, linkLayout::type, uint32_t{GPIB_IO});
    EXPECT_EQ(dbGetLinkFormValues(site.cursor.get()), nullptr);
    EXPECT_EQ(dbPutLinkFormValues(site.cursor.get(), edited.data()), S_dbStatic_badLink);

    EXPECT_EQ(dbAllocLinkForm(site.cursor.get()), 3); // a new form for the new type
    EXPECT_EQ(shown(), (texts{"0", "0", ""}));
}

// Record types of their own: one with OUT and no INP, one whose INP is no
// link, one whose INP lies past its record data.
enum : int16_t { OUT_ONLY = 1, ODD_INP = 2, SHORT_INP = 3 };

ownedRoot loadLinkPlaces() {
    // Offset and size are given by hand for each field, which lets a record type describe a field
    // that does not fit its data.
    auto field = [](const char* name, int16_t type, int16_t offset, int16_t size) {
        return kymsdr::fieldSpec{.prompt = name,
                                 .name = name,
                                 .offset = offset,
                                 .size = size,
                                 .fieldType = type,
                                 .promptGroup = 1};
    };
    kymsdr::recordTypeSpec outOnly{.recSize = 80};
    outOnly.fields = {field("NAME", DBF_STRING, 0, 29), field("DTYP", DBF_DEVICE, 30, 2),
                      field("OUT", DBF_OUTLINK, 32, 48)};
    kymsdr::recordTypeSpec oddInp{.recSize = 84};
    // INP is a 4-byte number here, while OUT is a proper link at offsets 36 to 83. The expected
    // result of no form shows that an INP that is no link does not make the search go on to OUT.
    oddInp.fields = {field("NAME", DBF_STRING, 0, 29), field("DTYP", DBF_DEVICE, 30, 2),
                     field("INP", DBF_LONG, 32, 4), field("OUT", DBF_OUTLINK, 36, 48)};
    // INP would take offsets 32 to 79, but the record has only 60 bytes. The form must not be
    // made, as reading the link would go 20 bytes past the data.
    kymsdr::recordTypeSpec shortInp{.recSize = 60};
    shortInp.fields = {field("NAME", DBF_STRING, 0, 29), field("DTYP", DBF_DEVICE, 30, 2),
                       field("INP", DBF_INLINK, 32, 48)};
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "outOnly", "oddInp", "shortInp"});
    file.recordDescriptions({std::nullopt, outOnly, oddInp, shortInp});
    return readerTest::loadBuilt(file);
}

TEST(linkFormPlaces, theFormIsOnOutWithoutInpAndNowhereWithoutALinkValue) {
    ownedRoot root = loadLinkPlaces();
    ownedCursor cursor(root.get());
    struct placeCase {
        const char* name;
        int16_t type;
        int32_t lines;
    };
    for (const placeCase& c : {placeCase{"outOnly", OUT_ONLY, 3}, placeCase{"oddInp", ODD_INP, 0},
                               placeCase{"shortInp", SHORT_INP, 0}}) {
        SCOPED_TRACE(c.name);
        // The record type has to be set before the record is created, because the new record takes
        // its size and fields from it.
        cursor->recTypeIndex = c.type;
        ASSERT_EQ(dbCreateRecord(cursor.get(), c.name), 0);
        if (c.lines > 0) {
            ASSERT_EQ(dbFindField(cursor.get(), "OUT"), 0);
            // Copies a complete VME link, type included, into the record. The device field itself
            // is not set, so the three lines come from the link's own type.
            std::memcpy(cursor->fieldData, kymsdr::vmeLink(4, 5, "out").bytes().data(),
                        linkValueSize);
        }
        ASSERT_EQ(dbFindField(cursor.get(), "DTYP"), 0);
        EXPECT_EQ(dbAllocLinkForm(cursor.get()), c.lines);
        // Where no link can be reached the result is no form at all, not a form with zero lines.
        EXPECT_EQ(cursor->linkForm != nullptr, c.lines > 0);
        if (c.lines > 0) {
            EXPECT_EQ(textsOf(dbGetLinkFormValues(cursor.get()), 3), (texts{"4", "5", "out"}));
        }
        dbFreeLinkForm(cursor.get());
    }
}

} // namespace
