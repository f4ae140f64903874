// Every offset, count and text of every section type that leaves its body
// is refused, with the section type named, before anything is allocated for it.
#include "sectionTestSupport.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

using kymsdr::bodyBuilder;
using kymsdr::devChoiceList;
using kymsdr::devChoiceSpec;
using kymsdr::fieldSpec;
using kymsdr::fileBuilder;
using kymsdr::menuList;
using kymsdr::textList;
using std::nullopt;

// A record type with a link field, so that every array of a description has entries.
kymsdr::recordTypeSpec aiType() {
    kymsdr::recordTypeSpec ai{.recSize = 96};
    ai.fields = {
        fieldSpec{.prompt = "Record Name", .name = "NAME", .size = 29},
        fieldSpec{.prompt = "Input Link", .name = "INP", .offset = 32, .size = 48, .fieldType = 14},
        fieldSpec{
            .prompt = "Current EGU Value", .name = "VAL", .offset = 80, .size = 8, .fieldType = 8},
    };
    return ai;
}

// ---- Bounds --------------------------------------------------------------------------------

struct boundsCase {
    // This is both the printed form of the case and the end of its test name, so it has to be
    // unique and made of characters gtest accepts in names.
    const char* what;
    // The section type number that the refusal message must name.
    int16_t type;
    std::function<void(fileBuilder&)> build; // the corrupt section, last in the file
};

// gtest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const boundsCase& c, std::ostream* out) {
    *out << c.what;
}

using patch = std::function<void(bodyBuilder&)>;
// Finds a body offset by following offsets from the start of the body.
using where = std::function<uint32_t(const bodyBuilder&)>;

// Builds an intact file first and then changes the body of its last section, so `add` must put the
// section under test last. Sections it depends on, such as the type names, go before it and stay
// intact. Both functions are captured by value because the result outlives the arguments.
std::function<void(fileBuilder&)> corrupt(const std::function<void(fileBuilder&)>& add,
                                          const patch& change) {
    return [add, change](fileBuilder& file) {
        add(file);
        change(file.last().body);
    };
}

// Points the word at `at` somewhere that no structure fits.
patch outside(const where& at, uint32_t beyond = 0) {
    // `beyond` is unsigned, and a negative distance works by wrapping: with a body of 100 bytes,
    // -4u gives 96. A structure of 8 bytes there starts inside the body and crosses its end,
    // whereas the default 0 points exactly at the end.
    return [at, beyond](bodyBuilder& body) { body.patchU32(at(body), body.size() + beyond); };
}
patch setWord(const where& at, uint32_t value) {
    return [at, value](bodyBuilder& body) { body.patchU32(at(body), value); };
}
patch setShort(const where& at, int16_t value) {
    // Field and link counts in a record description are 16 bits wide. Writing a whole word there
    // would also overwrite the member after it.
    return [at, value](bodyBuilder& body) { body.patchI16(at(body), value); };
}
patch unterminated(const where& at) {
    // `at` finds the word that holds the text's offset, not the text itself.
    return [at](bodyBuilder& body) { body.retargetUnterminated(at(body), "text"); };
}

where word(uint32_t at) {
    // A fixed position, which starts each chain of offsets. In the bodies patched here the count
    // is at 0 and the offset of the array at 4.
    return [at](const bodyBuilder&) { return at; };
}
// Entry `index` of the array whose offset is in the word found by `array`.
where entry(const where& array, uint32_t index) {
    // The result is the position of the entry's own word, not what it holds, so it can be patched
    // or followed further. If the word at 4 holds 8, entry(word(4), 1) is 8 + 4 * 1 = 12.
    return [array, index](const bodyBuilder& body) { return body.u32At(array(body)) + 4 * index; };
}
// Member `member` of the structure whose offset is in the word found by `structure`.
where member(const where& structure, uint32_t memberOffset) {
    // Follows one more offset than its argument: if the word found by `structure` holds 40, member
    // 20 is at 60. Nothing is looked up until the patch runs, so the chains hold whatever layout
    // the builder chose.
    return [structure, memberOffset](const bodyBuilder& body) {
        return body.u32At(structure(body)) + memberOffset;
    };
}

// The largest positive 32-bit signed count, so it passes a check that merely rejects negative
// numbers.
constexpr uint32_t hugeCount = 0x7fffffff;
// Times four this is 0x100000004, which is 4 when cut to 32 bits. A size check done in 32 bits
// would therefore find room for the array.
constexpr uint32_t wrappingCount = 0x40000001; // four bytes apiece wrap around 32 bits
// Adding a size of 32 in 32 bits gives 0x10, so a check that compares offset plus size with the
// body size would accept it.
constexpr uint32_t wrappingOffset = 0xfffffff0;

// Slot 0 is empty, so the entries to corrupt are 1 and 2.
void names(fileBuilder& file) {
    file.typeNames({nullopt, "ai", "bo"});
}
// The type names come first because the description belongs to type 1, and the description section
// stays last for `corrupt` to patch.
void descriptions(fileBuilder& file) {
    file.typeNames({nullopt, "ai"});
    file.recordDescriptions({nullopt, aiType()});
}
// Two menus, the first with two choices, let the cases damage either a whole menu or a single
// choice of an otherwise intact one.
void globals(fileBuilder& file) {
    file.globalMenus({textList{"NO", "YES"}, textList{"Passive"}});
}
void conversion(fileBuilder& file) {
    file.convMenu({"NO CONVERSION", "LINEAR"});
}
// This has one more level than the global menus: record type, then menu, then choice.
void typeMenus(fileBuilder& file) {
    file.typeNames({nullopt, "ai"});
    file.recordTypeMenus({nullopt, menuList{textList{"NO", "YES"}}});
}
// Two choices are needed because one case damages the second option while the first is intact.
void devices(fileBuilder& file) {
    file.typeNames({nullopt, "ai"});
    file.deviceChoices(
        {nullopt, devChoiceList{devChoiceSpec{0, "Soft Channel"}, devChoiceSpec{2, "VME"}}});
}
void support(fileBuilder& file) {
    file.typeNames({nullopt, "ai"});
    file.deviceSupport({nullopt, textList{"devAiSoft", "devAiVme"}});
}
// The table has two items of 8 bytes, and the case for a bad item offset damages the second.
void tables(fileBuilder& file) {
    file.namedTables(
        {kymsdr::valTableSpec{"typeK", {kymsdr::byteVector(8, 1), kymsdr::byteVector(8, 2)}}});
}
void driverTable(fileBuilder& file) {
    file.drivers({"drvVme", "drvAb"});
}

// Navigation inside the bodies built above.
const where firstTypeDes = entry(word(4), 1);         // description of record type 1
// These constants are built from one another and copied into the case table, so the order of
// definition matters: objects in one source file are initialised from top to bottom.
const where aiFieldsArray = member(firstTypeDes, 20); // its fields offset word
// Finds the word holding the list's offset. Member 0 of that list is then its choice count, and
// member 4 the offset word of its choices.
const where firstMenu = entry(word(4), 0);            // choice list 0 of a section 4
const where typeMenuList = entry(word(4), 1);         // menu list of record type 1
// Goes through the type's menu list to the offset word of its first menu, whose count and choices
// are again at 0 and 4.
const where typeMenuChoices = entry(member(typeMenuList, 4), 0);
const where deviceList = entry(word(4), 1); // devMenu of record type 1
// An option is two words, with the offset of its text in the second, hence member 4 in the cases
// on option text.
const where firstOption = entry(member(deviceList, 4), 0);
const where supportList = entry(word(4), 1);
// A table has its name offset at 0, its item count at 4 and the offset of its items at 16.
const where firstTable = entry(word(4), 0);

// The cases go by section type, and each damages one thing in a body that is otherwise intact, so
// that a refusal can be put down to that one value. The short bodies are written raw: they hold
// one word and end before the array offset at byte 4. The summary has four letters and no
// terminator.
const boundsCase boundsCases[] = {
    // Record type names.
    {"namesShortBody", 0,
     [](fileBuilder& file) {
         // These four bytes are the count alone; the offset of the names would start at byte 4,
         // where the body ends.
         file.raw(0, {1, 0, 0, 0});
     }},
    {"namesArrayOffset", 0, corrupt(names, outside(word(4)))},
    {"namesArrayCrossesEnd", 0, corrupt(names, outside(word(4), -4u))},
    {"namesCountHuge", 0, corrupt(names, setWord(word(0), hugeCount))},
    {"namesCountWraps", 0, corrupt(names, setWord(word(0), wrappingCount))},
    {"nameOffset", 0, corrupt(names, outside(entry(word(4), 1)))},
    {"nameOffsetWraps", 0, corrupt(names, setWord(entry(word(4), 2), wrappingOffset))},
    {"nameUnterminated", 0, corrupt(names, unterminated(entry(word(4), 1)))},
    // Record descriptions.
    {"descriptionsArrayOffset", 2, corrupt(descriptions, outside(word(4)))},
    {"descriptionsCountHuge", 2, corrupt(descriptions, setWord(word(0), hugeCount))},
    {"typeDesCrossesEnd", 2, corrupt(descriptions, outside(entry(word(4), 1), -8u))},
    {"typeDesWraps", 2, corrupt(descriptions, setWord(entry(word(4), 1), wrappingOffset))},
    {"linkFieldsOffset", 2, corrupt(descriptions, outside(member(entry(word(4), 1), 8)))},
    {"sortedNamesOffset", 2, corrupt(descriptions, outside(member(entry(word(4), 1), 12)))},
    {"sortedIndexOffset", 2, corrupt(descriptions, outside(member(entry(word(4), 1), 16)))},
    {"fieldsOffset", 2, corrupt(descriptions, outside(member(entry(word(4), 1), 20)))},
    {"nFieldsHuge", 2, corrupt(descriptions, setShort(member(entry(word(4), 1), 2), 0x7fff))},
    {"nLinksHuge", 2, corrupt(descriptions, setShort(member(entry(word(4), 1), 6), 0x7fff))},
    {"fieldDesCrossesEnd", 2, corrupt(descriptions, outside(entry(aiFieldsArray, 0), -32u))},
    {"fieldDesWraps", 2, corrupt(descriptions, setWord(entry(aiFieldsArray, 1), wrappingOffset))},
    // Global menus.
    {"globalMenusArrayOffset", 4, corrupt(globals, outside(word(4)))},
    {"globalMenusCountHuge", 4, corrupt(globals, setWord(word(0), hugeCount))},
    {"globalMenuCrossesEnd", 4, corrupt(globals, outside(entry(word(4), 1), -4u))},
    {"globalMenuChoicesOffset", 4, corrupt(globals, outside(member(entry(word(4), 0), 4)))},
    {"globalMenuChoiceCountHuge", 4, corrupt(globals, setWord(member(firstMenu, 0), hugeCount))},
    {"globalMenuChoiceCountWraps", 4,
     corrupt(globals, setWord(member(firstMenu, 0), wrappingCount))},
    {"globalMenuChoiceOffset", 4, corrupt(globals, outside(entry(member(firstMenu, 4), 1)))},
    {"globalMenuChoiceUnterminated", 4,
     corrupt(globals, unterminated(entry(member(firstMenu, 4), 0)))},
    // Conversion menu.
    {"convMenuShortBody", 5, [](fileBuilder& file) { file.raw(5, {1, 0, 0, 0}); }},
    {"convMenuChoicesOffset", 5, corrupt(conversion, outside(word(4)))},
    {"convMenuCountHuge", 5, corrupt(conversion, setWord(word(0), hugeCount))},
    {"convMenuChoiceOffset", 5, corrupt(conversion, outside(entry(word(4), 1), 3))},
    {"convMenuChoiceUnterminated", 5, corrupt(conversion, unterminated(entry(word(4), 0)))},
    // Menus of each record type.
    {"typeMenusArrayOffset", 6, corrupt(typeMenus, outside(word(4)))},
    {"typeMenusArrayCrossesEnd", 6, corrupt(typeMenus, outside(word(4), -4u))},
    {"typeMenuListOffset", 6, corrupt(typeMenus, outside(entry(word(4), 1)))},
    {"typeMenuMenusOffset", 6, corrupt(typeMenus, outside(member(typeMenuList, 4)))},
    {"typeMenuCountHuge", 6, corrupt(typeMenus, setWord(member(typeMenuList, 0), hugeCount))},
    {"typeMenuChoiceListOffset", 6, corrupt(typeMenus, outside(entry(member(typeMenuList, 4), 0)))},
    {"typeMenuChoiceCountHuge", 6,
     corrupt(typeMenus, setWord(member(typeMenuChoices, 0), hugeCount))},
    {"typeMenuChoiceUnterminated", 6,
     corrupt(typeMenus, unterminated(entry(member(typeMenuChoices, 4), 1)))},
    // Device choices.
    {"devicesArrayOffset", 7, corrupt(devices, outside(word(4)))},
    {"deviceMenuCrossesEnd", 7, corrupt(devices, outside(entry(word(4), 1), -8u))},
    {"deviceOptionsOffset", 7, corrupt(devices, outside(member(deviceList, 4)))},
    {"deviceCountHuge", 7, corrupt(devices, setWord(member(deviceList, 0), hugeCount))},
    {"deviceCountWraps", 7, corrupt(devices, setWord(member(deviceList, 0), wrappingCount))},
    {"deviceOptionCrossesEnd", 7, corrupt(devices, outside(entry(member(deviceList, 4), 1), -4u))},
    {"deviceOptionTextOffset", 7, corrupt(devices, outside(member(firstOption, 4)))},
    {"deviceOptionTextUnterminated", 7, corrupt(devices, unterminated(member(firstOption, 4)))},
    // Device support.
    {"supportArrayOffset", 8, corrupt(support, outside(word(4)))},
    {"supportListOffset", 8, corrupt(support, outside(entry(word(4), 1)))},
    {"supportNamesOffset", 8, corrupt(support, outside(member(supportList, 4)))},
    {"supportCountHuge", 8, corrupt(support, setWord(member(supportList, 0), hugeCount))},
    {"supportNameOffset", 8, corrupt(support, outside(entry(member(supportList, 4), 1)))},
    {"supportNameUnterminated", 8,
     corrupt(support, unterminated(entry(member(supportList, 4), 0)))},
    // Named tables.
    {"tablesArrayOffset", 9, corrupt(tables, outside(word(4)))},
    {"tablesCountHuge", 9, corrupt(tables, setWord(word(0), hugeCount))},
    {"tableCrossesEnd", 9, corrupt(tables, outside(entry(word(4), 0), -8u))},
    {"tableNameOffset", 9, corrupt(tables, outside(member(firstTable, 0)))},
    {"tableNameUnterminated", 9, corrupt(tables, unterminated(member(firstTable, 0)))},
    {"tableItemsOffset", 9, corrupt(tables, outside(member(firstTable, 16)))},
    {"tableItemCountHuge", 9, corrupt(tables, setWord(member(firstTable, 4), hugeCount))},
    {"tableItemOffset", 9,
     corrupt(tables, setWord(entry(member(firstTable, 16), 1), wrappingOffset))},
    // Driver table.
    {"driversShortBody", 10, [](fileBuilder& file) { file.raw(10, {1, 0, 0, 0}); }},
    {"driversArrayOffset", 10, corrupt(driverTable, outside(word(4)))},
    {"driversCountHuge", 10, corrupt(driverTable, setWord(word(0), hugeCount))},
    {"driversCountWraps", 10, corrupt(driverTable, setWord(word(0), wrappingCount))},
    {"driverNameOffset", 10, corrupt(driverTable, outside(entry(word(4), 1)))},
    {"driverNameUnterminated", 10, corrupt(driverTable, unterminated(entry(word(4), 1)))},
    // Summary.
    {"summaryUnterminated", 12, [](fileBuilder& file) { file.raw(12, {'s', 'i', 't', 'e'}); }},
};

class boundsRefusal : public testing::TestWithParam<boundsCase> {};

// Runs once for each row of the table, with a new builder and a new root, so no case sees what
// another one loaded.
TEST_P(boundsRefusal, isRefusedWithTheSectionTypeAndAStatus) {
    const boundsCase& c = GetParam();
    fileBuilder file;
    c.build(file);
    // An intact driver section follows the corrupt one. Had loading gone on past the refusal, it
    // would have filled drvTable, which is checked at the end.
    file.drivers({"drvNeverRead"});
    auto root = readerTest::newRoot();

    const readerTest::readResult result = readerTest::readInto(root.get(), file);

    EXPECT_EQ(result.status, S_sdr_outOfBounds);
    // Must be an ASSERT, because both reports are indexed below. The first comes from the refused
    // section and the second is dbRead's closing warning.
    ASSERT_EQ(result.reports.size(), 2u);
    const std::string prefix =
        "../dbStaticLib: S_sdr_outOfBounds (32899093): dbRead: section type " +
        std::to_string(c.type) + " refused: ";
    // The comparison covers just the prefix, which leaves the wording of the reason free. The next
    // check still demands that some reason follows.
    EXPECT_EQ(result.reports[0].substr(0, prefix.size()), prefix) << result.reports[0];
    EXPECT_GT(result.reports[0].size(), prefix.size()) << "says what was out of bounds";
    EXPECT_EQ(result.reports[1],
              "../dbStaticLib: S_sdr_outOfBounds (32899093): dbRead: Warning: adj_fun failed");
    EXPECT_EQ(root->drvTable, nullptr); // the load stopped at the refused section
}

// Each case's name becomes the last part of its test name, so a single case can be picked out with
// a gtest filter.
INSTANTIATE_TEST_SUITE_P(dbRead, boundsRefusal, testing::ValuesIn(boundsCases),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
