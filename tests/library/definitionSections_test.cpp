// The definition sections: what a good file loads into the model, the
// first-section rule, the device type rule of the end-of-file step and the
// counts that the layout leaves open.
#include "kymsdrFixtures.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kymsdr::bodyBuilder;
using kymsdr::devChoiceList;
using kymsdr::devChoiceSpec;
using kymsdr::fieldSpec;
using kymsdr::fileBuilder;
using kymsdr::menuList;
using kymsdr::recordTypeSpec;
using kymsdr::textList;
using std::nullopt;

using readerTest::readInto;
using readerTest::readResult;
using readerTest::rootPtr;

// ---- A complete definition -------------------------------------------------------------

using kymsdr::fixture::aiIndex;
using kymsdr::fixture::aiType;
using kymsdr::fixture::boIndex;
using kymsdr::fixture::boType;
using kymsdr::fixture::completeFile;

void expectField(const fldDes& actual, const fieldSpec& expected) {
    SCOPED_TRACE(expected.name);
    EXPECT_STREQ(actual.prompt, expected.prompt.c_str());
    std::string name = expected.name;
    // The model holds field names padded with blanks to four characters, so "AB" in a
    // specification is compared as "AB  ".
    name.resize(4, ' ');
    EXPECT_STREQ(actual.fldName, name.c_str());
    EXPECT_EQ(actual.offset, expected.offset);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.special, expected.special);
    EXPECT_EQ(actual.fieldType, expected.fieldType);
    EXPECT_EQ(actual.ppFlag, expected.ppFlag);
    EXPECT_EQ(actual.menuIndex, expected.menuIndex);
    EXPECT_EQ(actual.hexBase, expected.hexBase);
    EXPECT_EQ(actual.promptGroup, expected.promptGroup);
    EXPECT_EQ(actual.interest, expected.interest);
    EXPECT_EQ(actual.accessLevel, expected.accessLevel);
    // The initial value is compared as 8 raw bytes, which suits every field type without knowing
    // which one it holds.
    EXPECT_EQ(std::memcmp(actual.initial, expected.initial.data(), 8), 0);
}

// An ASSERT here leaves the helper but not the test that called it. It still protects the lines
// below it from a null description or a list that is too short.
void expectRecordType(const typeDes* actual, const recordTypeSpec& expected) {
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->recSize, expected.recSize);
    // Empty slots count as fields too, so this is the length of the list and not the number of
    // fields present.
    EXPECT_EQ(actual->nFields, static_cast<int16_t>(expected.fields.size()));
    EXPECT_EQ(actual->linkFields, kymsdr::linkFieldsOf(expected));
    EXPECT_EQ(actual->nLinks, static_cast<int16_t>(actual->linkFields.size()));
    EXPECT_EQ(actual->sortedNames, kymsdr::sortedNamesOf(expected));
    EXPECT_EQ(actual->sortedIndex, kymsdr::sortedIndexOf(expected));
    ASSERT_EQ(actual->fields.size(), expected.fields.size());
    for (size_t k = 0; k < expected.fields.size(); ++k) {
        if (!expected.fields[k]) {
            EXPECT_EQ(actual->fields[k], nullptr) << "field " << k;
            continue;
        }
        ASSERT_NE(actual->fields[k], nullptr) << "field " << k;
        // A copy, because the expected prompt group may have to be replaced before the comparison.
        fieldSpec field = *expected.fields[k];
        if (field.name == "DTYP") {
            // Taking over the actual value makes this one member always match. The tests check it
            // separately through promptGroupOf().
            field.promptGroup = actual->fields[k]->promptGroup; // the end-of-file step's affair
        }
        expectField(*actual->fields[k], field);
    }
}

void expectTexts(const std::vector<const char*>& actual, const textList& expected) {
    // The sizes have to agree before the loop indexes both lists. An absent entry must be a null
    // pointer, so an empty text in its place would fail.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i]) {
            EXPECT_STREQ(actual[i], expected[i]->c_str()) << "entry " << i;
        } else {
            EXPECT_EQ(actual[i], nullptr) << "entry " << i;
        }
    }
}

void expectChoices(const choiceList* actual, const textList& expected) {
    ASSERT_NE(actual, nullptr);
    // The stored count and the length of the list are separate members, so both are checked
    // against the expected texts.
    EXPECT_EQ(actual->count, expected.size());
    expectTexts(actual->choices, expected);
}

int16_t promptGroupOf(const dbRoot& root, int recordType, const char* fieldName) {
    for (const auto& field : root.recDes->types.at(recordType)->fields) {
        // Compares four characters, so callers must pass the name with its blanks: "OUT " is
        // found, while "OUT" would differ at its terminator. The record type must have a
        // description.
        if (field && std::strncmp(field->fldName, fieldName, 4) == 0) {
            return field->promptGroup;
        }
    }
    ADD_FAILURE() << "no field " << fieldName;
    return -1;
}

// The parameter is handed to completeFile() and selects the aligned or the misaligned layout; both
// must load into the same model.
class completeLoad : public testing::TestWithParam<bool> {};

TEST_P(completeLoad, fillsEveryMemberWithEmptyEntriesAbsent) {
    auto root = rootPtr(dbNewRoot());
    const readResult result = readInto(root.get(), completeFile(GetParam()));
    // Stops the test on a failed load, since everything below reads members that a failed load may
    // have left empty.
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.reports.empty());

    ASSERT_NE(root->recType, nullptr);
    EXPECT_EQ(root->recType->count, 4);
    // Absent entries keep their place: "bo" stays at 3 and is not moved up, because the other
    // tables are indexed by the same number.
    expectTexts(root->recType->names, {nullopt, "ai", nullopt, "bo"});

    ASSERT_NE(root->recDes, nullptr);
    EXPECT_EQ(root->recDes->count, 4);
    ASSERT_EQ(root->recDes->types.size(), 4u);
    EXPECT_EQ(root->recDes->types[0], nullptr);
    EXPECT_EQ(root->recDes->types[2], nullptr);
    expectRecordType(root->recDes->types[aiIndex].get(), aiType());
    expectRecordType(root->recDes->types[boIndex].get(), boType());

    // Record lists for the described types only, empty.
    ASSERT_NE(root->recLists, nullptr);
    EXPECT_EQ(root->recLists->count, 4);
    ASSERT_EQ(root->recLists->lists.size(), 4u);
    EXPECT_EQ(root->recLists->lists[0], nullptr);
    EXPECT_EQ(root->recLists->lists[2], nullptr);
    for (int t : {aiIndex, boIndex}) {
        ASSERT_NE(root->recLists->lists[t], nullptr);
        EXPECT_EQ(root->recLists->lists[t]->recTypeIndex, t);
        EXPECT_EQ(root->recLists->lists[t]->recSize, root->recDes->types[t]->recSize);
        // The list object exists for a described type even without records; a null records pointer
        // is what marks it as empty.
        EXPECT_EQ(root->recLists->lists[t]->records, nullptr);
    }

    ASSERT_NE(root->globalMenus, nullptr);
    EXPECT_EQ(root->globalMenus->count, 3u);
    ASSERT_EQ(root->globalMenus->menus.size(), 3u);
    expectChoices(root->globalMenus->menus[0].get(), {"NO", "YES"});
    EXPECT_EQ(root->globalMenus->menus[1], nullptr);
    // The gap inside the menu is kept, so "MAJOR" stays choice 3. Closing it would change the
    // meaning of stored choice numbers.
    expectChoices(root->globalMenus->menus[2].get(), {"NO ALARM", "MINOR", nullopt, "MAJOR"});

    expectChoices(root->convMenu.get(), {"NO CONVERSION", "LINEAR", "typeJdegF"});

    ASSERT_NE(root->choiceRec, nullptr);
    EXPECT_EQ(root->choiceRec->count, 4u);
    ASSERT_EQ(root->choiceRec->types.size(), 4u);
    EXPECT_EQ(root->choiceRec->types[0], nullptr);
    EXPECT_EQ(root->choiceRec->types[boIndex], nullptr);
    const recMenus* aiMenus = root->choiceRec->types[aiIndex].get();
    ASSERT_NE(aiMenus, nullptr);
    EXPECT_EQ(aiMenus->count, 2u);
    ASSERT_EQ(aiMenus->menus.size(), 2u);
    expectChoices(aiMenus->menus[0].get(), {"NO ALARM", "MINOR"});
    EXPECT_EQ(aiMenus->menus[1], nullptr);

    // Device choices with the text arrays of the end-of-file step.
    ASSERT_NE(root->choiceDev, nullptr);
    EXPECT_EQ(root->choiceDev->count, 4u);
    ASSERT_EQ(root->choiceDev->types.size(), 4u);
    EXPECT_EQ(root->choiceDev->types[boIndex], nullptr);
    const devMenu* aiDevices = root->choiceDev->types[aiIndex].get();
    ASSERT_NE(aiDevices, nullptr);
    EXPECT_EQ(aiDevices->count, 3u);
    ASSERT_EQ(aiDevices->options.size(), 3u);
    ASSERT_NE(aiDevices->options[0], nullptr);
    EXPECT_EQ(aiDevices->options[0]->linkType, CONSTANT);
    EXPECT_STREQ(aiDevices->options[0]->text, "Soft Channel");
    EXPECT_EQ(aiDevices->options[1], nullptr);
    ASSERT_NE(aiDevices->options[2], nullptr);
    EXPECT_EQ(aiDevices->options[2]->linkType, VME_IO);
    // The texts run parallel to the options, with a null where an option is absent, so one index
    // serves both.
    expectTexts(aiDevices->texts, {"Soft Channel", nullopt, "VME"});
    // ai has device choices and keeps its prompt group; bo has none and loses it.
    EXPECT_EQ(promptGroupOf(*root, aiIndex, "DTYP"), 11);
    // The file gives this field 15, and the end-of-file step sets it to 0. The check on "OUT "
    // shows that the step changes DTYP and leaves another field of the same type alone.
    EXPECT_EQ(promptGroupOf(*root, boIndex, "DTYP"), 0);
    EXPECT_EQ(promptGroupOf(*root, boIndex, "OUT "), 15);

    ASSERT_NE(root->devSup, nullptr);
    ASSERT_EQ(root->devSup->types.size(), 4u);
    EXPECT_EQ(root->devSup->types[0], nullptr);
    ASSERT_NE(root->devSup->types[aiIndex], nullptr);
    EXPECT_EQ(root->devSup->types[aiIndex]->count, 3);
    expectTexts(root->devSup->types[aiIndex]->names, {"devAiSoft", nullopt, "devAiVme"});
    // bo has a support module here and still loses its prompt group above, so it is the device
    // choices that decide and not the device support.
    ASSERT_NE(root->devSup->types[boIndex], nullptr);
    expectTexts(root->devSup->types[boIndex]->names, {"devBoSoft"});

    ASSERT_NE(root->valTables, nullptr);
    EXPECT_EQ(root->valTables->count, 2);
    ASSERT_EQ(root->valTables->tables.size(), 2u);
    ASSERT_NE(root->valTables->tables[0], nullptr);
    EXPECT_STREQ(root->valTables->tables[0]->name, "typeKdegF");
    EXPECT_EQ(root->valTables->tables[0]->count, 2);
    EXPECT_EQ(root->valTables->tables[0]->items.size(), 2u);
    EXPECT_EQ(root->valTables->tables[1], nullptr);

    ASSERT_NE(root->drvTable, nullptr);
    expectTexts(root->drvTable->names, {"drvVme", "drvAb"});
    EXPECT_STREQ(root->sdrSum, "site summary");
}

// The field lookup relies on the packed names being the blank-padded field
// names in ascending unsigned order, with sortedIndex pointing back at them.
TEST_P(completeLoad, sortedNamesPackTheFieldNamesOfSortedIndex) {
    auto root = rootPtr(dbNewRoot());
    ASSERT_EQ(readInto(root.get(), completeFile(GetParam())).status, 0);
    const typeDes& ai = *root->recDes->types[aiIndex];
    // The loop reads both lists with one index, so their lengths have to agree first.
    ASSERT_EQ(ai.sortedNames.size(), ai.sortedIndex.size());
    for (size_t k = 0; k < ai.sortedNames.size(); ++k) {
        const int16_t index = ai.sortedIndex[k];
        ASSERT_GE(index, 0);
        ASSERT_LT(static_cast<size_t>(index), ai.fields.size());
        if (k > 0) {
            // The first character is the lowest byte, so the order is not alphabetical: "B   "
            // packs to 0x20202042 and comes before "AB  " with 0x20204241.
            EXPECT_LE(ai.sortedNames[k - 1], ai.sortedNames[k]);
        }
        // sortedIndex may point at a slot whose field is absent; there is no name to compare then.
        if (ai.fields[index]) {
            // Read as unsigned so that a character of 128 or more does not spread its sign over
            // the higher bytes. The last one is widened before the shift by 24, which could
            // overflow an int.
            const auto* name = reinterpret_cast<const unsigned char*>(ai.fields[index]->fldName);
            const uint32_t packed =
                name[0] | (name[1] << 8) | (name[2] << 16) | (static_cast<uint32_t>(name[3]) << 24);
            EXPECT_EQ(ai.sortedNames[k], packed) << ai.fields[index]->fldName;
        }
    }
}

// Runs each completeLoad test once per layout and names the runs after the layout, so a failure
// tells which one broke.
INSTANTIATE_TEST_SUITE_P(layout, completeLoad, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "misaligned" : "aligned"; });

// With no device choice section at all the step has nothing to judge by, so both types keep the
// groups from the file, 11 and 15. A section that is present but lacks a type clears that type's
// group instead.
TEST(endOfFileStep, withoutDeviceChoicesNoPromptGroupChanges) {
    fileBuilder file;
    file.typeNames({nullopt, "ai", nullopt, "bo"});
    file.recordDescriptions({nullopt, aiType(), nullopt, boType()});
    auto root = rootPtr(dbNewRoot());
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    EXPECT_EQ(promptGroupOf(*root, aiIndex, "DTYP"), 11);
    EXPECT_EQ(promptGroupOf(*root, boIndex, "DTYP"), 15);
}

// Device choice slots beyond the descriptions: the step looks for a DTYP
// field only where a description exists.
TEST(endOfFileStep, deviceChoiceSlotsBeyondTheDescriptions) {
    fileBuilder file;
    file.typeNames({nullopt, "ai", "ao", "bo"});
    file.recordDescriptions({nullopt, aiType()});
    // Four choice slots face two descriptions. ai has an empty slot, so its group goes from 11 to
    // 0. Slot 3 has choices but no description, and its texts must still be built without reaching
    // past the descriptions.
    file.deviceChoices({nullopt, nullopt, nullopt, devChoiceList{devChoiceSpec{0, "Soft"}}});
    auto root = rootPtr(dbNewRoot());
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    EXPECT_EQ(promptGroupOf(*root, aiIndex, "DTYP"), 0);
    expectTexts(root->choiceDev->types.at(3)->texts, {"Soft"});
}

// ---- The builder's bytes -------------------------------------------------------------------

// The builder and the reader share no code; pin the builder to bytes worked
// out by hand so that the two cannot agree on a wrong layout.
TEST(builderLayout, headerAndDriverTableBytes) {
    fileBuilder file;
    file.drivers({"ab"});
    // The length 27 counts the body alone: 12 bytes of count and offsets, 4 for the one array
    // entry, 8 for the block and 3 for "ab" with its terminator. Offsets count from the start of
    // the body, so 12 is the array, 16 the block and 24 the text.
    const kymsdr::byteVector expected = {
        0x00, 0x43, 0x4F, 0x49, 27, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, // header
        1,    0,    0,    0,    12, 0, 0, 0, 16, 0, 0, 0,             // count, names, block
        24,   0,    0,    0,                                          // names array
        0,    0,    0,    0,    0,  0, 0, 0,                          // block
        'a',  'b',  0,
    };
    EXPECT_EQ(file.bytes(), expected);
}

TEST(builderLayout, fieldDescriptionMembersAtTheirOffsets) {
    recordTypeSpec type{.recSize = 64};
    // All bytes of the numeric members differ, so two swapped members or two swapped bytes cannot
    // pass unnoticed.
    type.fields = {fieldSpec{.prompt = "Prompt",
                             .name = "AB",
                             .offset = 0x0102,
                             .size = 0x0304,
                             .special = 0x0506,
                             .fieldType = 0x0708,
                             .ppFlag = 0x090a,
                             .menuIndex = 0x0b0c,
                             .hexBase = 0x0d0e,
                             .promptGroup = 0x0f10,
                             .interest = 0x1112,
                             .accessLevel = 0x1314,
                             .initial = kymsdr::initialUlong(0x15161718)}};
    fileBuilder file;
    file.recordDescriptions({type});
    const bodyBuilder& body = file.last().body;
    // Two steps: the word at 4 is the offset of the array of descriptions, and the first entry of
    // that array is the offset of this description.
    const uint32_t des = body.u32At(body.u32At(4));
    EXPECT_EQ(body.u16At(des + 0), 64);
    EXPECT_EQ(body.u16At(des + 2), 1);
    EXPECT_EQ(body.u16At(des + 6), 0);
    EXPECT_EQ(body.u32At(body.u32At(des + 12)), 0x20204241u); // "AB  ", first character low
    EXPECT_EQ(body.u16At(body.u32At(des + 16)), 0);
    // The same double step from the description: the word at 20 leads to the array of fields,
    // whose first entry leads to the field.
    const uint32_t field = body.u32At(body.u32At(des + 20));
    // Every value is read as 16 bits. The 32-bit initial value 0x15161718 therefore shows as two
    // halves, the low 0x1718 at 56 and the high 0x1516 at 58.
    const std::vector<std::pair<uint32_t, uint16_t>> members = {
        {30, 0x0102}, {32, 0x0304}, {34, 0x0506}, {36, 0x0708}, {38, 0x090a}, {40, 0x0b0c},
        {42, 0x0d0e}, {44, 0x0f10}, {50, 0x1112}, {52, 0x1314}, {56, 0x1718}, {58, 0x1516},
    };
    for (const auto& [at, value] : members) {
        EXPECT_EQ(body.u16At(field + at), value) << "member at " << at;
    }
    EXPECT_EQ(std::memcmp(body.bytes().data() + field, "Prompt\0", 7), 0);
    // The padded name and its terminator fill bytes 24 to 28, which is just before the first
    // number at 30.
    EXPECT_EQ(std::memcmp(body.bytes().data() + field + 24, "AB  \0", 5), 0);
}

// ---- First section wins ------------------------------------------------------------------

// A later section of a filled member is discarded unread: even a broken one.
void brokenCopy(fileBuilder& file) {
    // Overwrites the count and the offset behind it with values far beyond the body, so a reader
    // that looked at the section would have to fail. It changes the last section added, so it must
    // be called right after adding it.
    file.last().body.patchU32(0, 0x7fffffff);
    file.last().body.patchU32(4, 0xfffffff0);
}

TEST(firstSectionWins, laterSectionsAreDiscardedWithoutALook) {
    // Each kind of section comes twice, first a good one and then a broken one with other
    // contents. Success shows that the second was not examined, and the values below show that it
    // did not replace the first.
    fileBuilder file;
    file.typeNames({nullopt, "ai", nullopt, "bo"});
    file.typeNames({nullopt, "xx"});
    brokenCopy(file);
    file.recordDescriptions({nullopt, aiType(), nullopt, boType()});
    file.recordDescriptions({nullopt, boType()});
    brokenCopy(file);
    file.globalMenus({textList{"NO", "YES"}});
    file.globalMenus({textList{"OFF"}});
    brokenCopy(file);
    file.convMenu({"NO CONVERSION"});
    file.convMenu({"LINEAR"});
    brokenCopy(file);
    file.recordTypeMenus({nullopt, menuList{textList{"A"}}, nullopt, nullopt});
    file.recordTypeMenus({nullopt, menuList{textList{"B"}}, nullopt, nullopt});
    brokenCopy(file);
    file.deviceChoices(
        {nullopt, devChoiceList{devChoiceSpec{0, "Soft Channel"}}, nullopt, nullopt});
    file.deviceChoices({nullopt, devChoiceList{devChoiceSpec{2, "VME"}}, nullopt, nullopt});
    brokenCopy(file);
    file.deviceSupport({nullopt, textList{"devAiSoft"}, nullopt, nullopt});
    file.deviceSupport({nullopt, textList{"devAiVme"}, nullopt, nullopt});
    brokenCopy(file);
    file.namedTables({kymsdr::valTableSpec{"first", {}}});
    file.namedTables({kymsdr::valTableSpec{"second", {}}});
    brokenCopy(file);
    file.drivers({"drvVme"});
    file.drivers({"drvAb"});
    brokenCopy(file);

    auto root = rootPtr(dbNewRoot());
    const readResult result = readInto(root.get(), file);
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.reports.empty());
    expectTexts(root->recType->names, {nullopt, "ai", nullopt, "bo"});
    // Four lists, as in the first list of type names; the discarded second one has two entries.
    EXPECT_EQ(root->recLists->count, 4);
    expectRecordType(root->recDes->types[aiIndex].get(), aiType());
    expectChoices(root->globalMenus->menus.at(0).get(), {"NO", "YES"});
    expectChoices(root->convMenu.get(), {"NO CONVERSION"});
    expectChoices(root->choiceRec->types.at(aiIndex)->menus.at(0).get(), {"A"});
    expectTexts(root->choiceDev->types.at(aiIndex)->texts, {"Soft Channel"});
    expectTexts(root->devSup->types.at(aiIndex)->names, {"devAiSoft"});
    EXPECT_STREQ(root->valTables->tables.at(0)->name, "first");
    expectTexts(root->drvTable->names, {"drvVme"});
}

// ---- Counts the layout leaves open -----------------------------------------------------------

TEST(openCounts, emptyAndNonPositiveCountsGiveNoEntries) {
    fileBuilder file;
    // The array offset then points at the very end of the body, which must not be refused as out
    // of bounds when no entry is read from it.
    file.typeNames({}); // an array of no entries that ends the body
    auto root = rootPtr(dbNewRoot());
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    ASSERT_NE(root->recType, nullptr);
    EXPECT_EQ(root->recType->count, 0);
    EXPECT_TRUE(root->recType->names.empty());

    fileBuilder more;
    more.typeNames({"slot zero"});
    more.recordDescriptions({});
    more.convMenu({});
    more.namedTables({});
    more.drivers({"drvVme"});
    // The count is signed, so -2 must mean no entries. Read as unsigned it would be a huge number
    // and the load would fail.
    more.last().body.patchI32(0, -2);
    root = rootPtr(dbNewRoot());
    ASSERT_EQ(readInto(root.get(), more).status, 0);
    EXPECT_EQ(root->recType->count, 1); // slot 0 is never a record type, but it loads
    // An empty section still creates its member, so "present without entries" differs from
    // "absent", which is a null pointer.
    ASSERT_NE(root->recDes, nullptr);
    EXPECT_TRUE(root->recDes->types.empty());
    ASSERT_NE(root->convMenu, nullptr);
    EXPECT_EQ(root->convMenu->count, 0u);
    ASSERT_NE(root->valTables, nullptr);
    EXPECT_TRUE(root->valTables->tables.empty());
    ASSERT_NE(root->drvTable, nullptr);
    EXPECT_TRUE(root->drvTable->names.empty());
}

TEST(openCounts, deviceSupportListWithNonPositiveCountHasNoModules) {
    // The smallest 32-bit value is included because negating it overflows and converting it to an
    // unsigned size gives a huge number.
    for (int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        fileBuilder file;
        file.typeNames({nullopt, "ai"});
        file.deviceSupport({nullopt, textList{"devAiSoft"}});
        bodyBuilder& body = file.last().body;
        // The word at 4 leads to the array of lists. Its entries take 4 bytes, so adding 4 selects
        // slot 1, ai, whose list begins with the count to be replaced.
        body.patchI32(body.u32At(body.u32At(4) + 4), count);
        auto root = rootPtr(dbNewRoot());
        ASSERT_EQ(readInto(root.get(), file).status, 0);
        // The list itself must exist; a count of no use empties it but does not make it absent.
        ASSERT_NE(root->devSup->types.at(1), nullptr);
        EXPECT_TRUE(root->devSup->types[1]->names.empty());
    }
}

// Counts that disagree with the record type count: refused, or loaded
// without an entry beyond what the arrays hold.
TEST(openCounts, countsAboveTheRecordTypeCountStayInsideTheModel) {
    fileBuilder file;
    file.typeNames({nullopt, "ai"});
    file.recordDescriptions({nullopt, aiType(), boType(), boType()});
    file.recordTypeMenus({nullopt, menuList{textList{"A"}}});
    // The body was built for two entries and now claims 1000, so a reader that trusted the count
    // would run past the array.
    file.last().body.patchU32(0, 1000);
    file.deviceChoices({nullopt, devChoiceList{devChoiceSpec{0, "Soft Channel"}}});
    file.last().body.patchU32(0, 1000);
    auto root = rootPtr(dbNewRoot());
    const readResult result = readInto(root.get(), file);
    // Both outcomes are accepted. A refusal must carry the out-of-bounds status, and the checks
    // below apply to a load that succeeded.
    if (result.status != 0) {
        EXPECT_EQ(result.status, S_sdr_outOfBounds);
        return;
    }
    // The lists follow the two type names and not the four descriptions, so a description beyond
    // them gets no list.
    EXPECT_EQ(root->recLists->lists.size(), 2u);
    EXPECT_LE(root->recDes->types.size(), 4u);
    // The count stored in the model must equal the length of the list, because code that loops up
    // to the count would otherwise leave the list.
    EXPECT_EQ(root->choiceRec->types.size(), root->choiceRec->count);
    EXPECT_EQ(root->choiceDev->types.size(), root->choiceDev->count);
    expectTexts(root->choiceDev->types.at(1)->texts, {"Soft Channel"});
}

} // namespace
