/*
 * Builds two sample record types and one sample definition file that tests can take as known
 * input. aiType and boType each return a fresh description of record fields by offset, size and
 * type code. completeFile hands both to a fileBuilder and adds menus, device tables, drivers and a
 * summary around them. The tables share one index, the record type number: slot 1 is ai and slot 3
 * is bo wherever they appear, and nullopt marks a slot without an entry.
 */
#include "kymsdrFixtures.h"

namespace kymsdr::fixture {

using std::nullopt;

// The absent entry at index 3 still counts, so FLNK is field 4 and INP field 5, and linkFieldsOf
// gives {4, 5} for this type. Removing it would shift the index of each later field.
recordTypeSpec aiType() {
    recordTypeSpec ai{.recSize = 160};
    // The offsets leave gaps where alignment asks for them: PREC ends at 138, but the 8-byte HOPR
    // starts at 144. The last field, PACT, ends at 155, inside the 160 bytes of the record.
    ai.fields = {
        fieldSpec{.prompt = "Record Name",
                  .name = "NAME",
                  .offset = 0,
                  .size = 29,
                  .promptGroup = 1,
                  .interest = 0,
                  .accessLevel = 0},
        fieldSpec{.prompt = "Scan Mechanism",
                  .name = "SCAN",
                  .offset = 30,
                  .size = 2,
                  .special = 3,
                  .fieldType = 10,
                  .menuIndex = 1,
                  .promptGroup = 25,
                  .accessLevel = 1,
                  .initial = initialUshort(2)},
        fieldSpec{.prompt = "Device Type",
                  .name = "DTYP",
                  .offset = 32,
                  .size = 2,
                  .fieldType = 13,
                  .promptGroup = 11},
        nullopt, // a field index without description
        fieldSpec{.prompt = "Forward Process Link",
                  .name = "FLNK",
                  .offset = 40,
                  .size = 48,
                  .fieldType = 16,
                  .promptGroup = 12,
                  .interest = 1},
        fieldSpec{.prompt = "Input Link",
                  .name = "INP",
                  .offset = 88,
                  .size = 48,
                  .special = 4,
                  .fieldType = 14,
                  .promptGroup = 11,
                  .interest = 1},
        fieldSpec{.prompt = "Display Precision",
                  .name = "PREC",
                  .offset = 136,
                  .size = 2,
                  .fieldType = 3,
                  .ppFlag = 1,
                  .hexBase = 1,
                  .promptGroup = 9,
                  .initial = initialShort(-3)},
        fieldSpec{.prompt = "High Operating Range",
                  .name = "HOPR",
                  .offset = 144,
                  .size = 8,
                  .fieldType = 8,
                  .promptGroup = 9,
                  .interest = 2,
                  .initial = initialDouble(100.5)},
        fieldSpec{.prompt = "Sim Mode Alarm Svrty",
                  .name = "SIMS",
                  .offset = 152,
                  .size = 2,
                  .fieldType = 12,
                  .menuIndex = 0,
                  .promptGroup = 2},
        fieldSpec{.prompt = "Record active",
                  .name = "PACT",
                  .offset = 154,
                  .size = 1,
                  .fieldType = 2,
                  .interest = 3},
    };
    return ai;
}

// A smaller type with no absent fields. Its links are OUT and FLNK, so linkFieldsOf gives {2, 3};
// the last link ends at 88 + 48 = 136, exactly the record size.
recordTypeSpec boType() {
    recordTypeSpec bo{.recSize = 136};
    bo.fields = {
        fieldSpec{.prompt = "Record Name", .name = "NAME", .size = 29},
        fieldSpec{.prompt = "Device Type",
                  .name = "DTYP",
                  .offset = 30,
                  .size = 2,
                  .fieldType = 13,
                  .promptGroup = 15},
        fieldSpec{.prompt = "Output Link",
                  .name = "OUT",
                  .offset = 40,
                  .size = 48,
                  .fieldType = 15,
                  .promptGroup = 15},
        fieldSpec{.prompt = "Forward Process Link",
                  .name = "FLNK",
                  .offset = 88,
                  .size = 48,
                  .fieldType = 16,
                  .promptGroup = 12},
    };
    return bo;
}

fileBuilder completeFile(bool misalign) {
    fileBuilder file;
    // Must come before the section calls, because each of them reads the flag when it sets up its
    // layout.
    file.misalign = misalign;
    file.typeNames({nullopt, "ai", nullopt, "bo"});
    file.recordDescriptions({nullopt, aiType(), nullopt, boType()});
    file.skipped({9, 9, 9});
    file.globalMenus(
        {textList{"NO", "YES"}, nullopt, textList{"NO ALARM", "MINOR", nullopt, "MAJOR"}});
    file.convMenu({"NO CONVERSION", "LINEAR", "typeJdegF"});
    file.recordTypeMenus(
        {nullopt, menuList{textList{"NO ALARM", "MINOR"}, nullopt}, nullopt, nullopt});
    // Option 1 is absent here and in the ai names of the device support below, so the two lists
    // stay parallel: option 2, "VME", goes with "devAiVme".
    file.deviceChoices(
        {nullopt, devChoiceList{devChoiceSpec{0, "Soft Channel"}, nullopt, devChoiceSpec{2, "VME"}},
         nullopt, nullopt});
    file.deviceSupport(
        {nullopt, textList{"devAiSoft", nullopt, "devAiVme"}, nullopt, textList{"devBoSoft"}});
    // Round brackets make twelve bytes of one value; braces would make a vector of two bytes.
    file.namedTables({valTableSpec{"typeKdegF", {byteVector(12, 1), byteVector(12, 2)}}, nullopt});
    file.drivers({"drvVme", "drvAb"});
    file.summary("site summary");
    return file;
}

} // namespace kymsdr::fixture
