// Writes seed definition files for the reader's fuzz target into the
// directory given as the argument: small good files covering every section
// type, and a few that break one rule each, so that mutations start close
// to both sides of every check.
#include "kymsdrBuilder.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using kymsdr::devChoiceList;
using kymsdr::devChoiceSpec;
using kymsdr::fieldSpec;
using kymsdr::fileBuilder;
using kymsdr::menuList;
using kymsdr::textList;
using std::nullopt;

kymsdr::recordTypeSpec aiType() {
    kymsdr::recordTypeSpec ai{.recSize = 96};
    ai.fields = {
        fieldSpec{.prompt = "Record Name", .name = "NAME", .size = 29},
        fieldSpec{.prompt = "Device Type",
                  .name = "DTYP",
                  .offset = 30,
                  .size = 2,
                  .fieldType = 13,
                  .promptGroup = 12},
        fieldSpec{.prompt = "Input Link",
                  .name = "INP",
                  .offset = 32,
                  .size = 48,
                  .fieldType = 14,
                  .promptGroup = 11},
        nullopt,
        fieldSpec{.prompt = "Current EGU Value",
                  .name = "VAL",
                  .offset = 80,
                  .size = 8,
                  .fieldType = 8,
                  .ppFlag = 1,
                  .initial = kymsdr::initialDouble(1.5)},
        fieldSpec{.prompt = "Scan Mechanism",
                  .name = "SCAN",
                  .offset = 88,
                  .size = 2,
                  .special = 3,
                  .fieldType = 10,
                  .menuIndex = 1},
        fieldSpec{.prompt = "Sim mode Alarm Svrty",
                  .name = "SIMS",
                  .offset = 90,
                  .size = 2,
                  .fieldType = 12},
    };
    return ai;
}

// Every definition section once, records after the summary.
void definitions(fileBuilder& file) {
    file.typeNames({nullopt, "ai", "bo"});
    file.recordDescriptions({nullopt, aiType(), nullopt});
    file.globalMenus({textList{"NO", "YES"}, textList{"Passive", "Event", "1 second"}, nullopt});
    file.convMenu({"NO CONVERSION", "LINEAR"});
    file.recordTypeMenus({nullopt, menuList{textList{"NO ALARM", "MINOR"}}, nullopt});
    file.deviceChoices(
        {nullopt,
         devChoiceList{devChoiceSpec{0, "Soft Channel"}, nullopt, devChoiceSpec{2, "VME ADC"}},
         nullopt});
    file.deviceSupport({nullopt, textList{"devAiSoft", nullopt, "devAiVme"}, textList{"devBo"}});
    file.namedTables({kymsdr::valTableSpec{"typeKdegF", {kymsdr::byteVector(8, 7)}}, nullopt});
    file.skipped();
    file.drivers({"drvVme", nullopt, "drvAb"});
    file.summary("seed site");
}

void withRecords(fileBuilder& file) {
    definitions(file);
    kymsdr::recordImage second(96);
    second.name("tank1:level").link(32, kymsdr::vmeLink(1, 2, "parm")).f64(80, 3.5);
    kymsdr::recordImage first(96);
    first.name("tank0:level").link(32, kymsdr::constantLink(2.0)).u16(88, 2);
    file.records(1, 96, {second.bytes(), kymsdr::byteVector(96, 0), first.bytes()});
}

struct seed {
    const char* name;
    std::function<void(fileBuilder&)> build;
};

const std::vector<seed> seeds = {
    {"empty", [](fileBuilder&) {}},
    {"driversAndSummary",
     [](fileBuilder& file) {
         file.drivers({"drvVme", "drvAb"});
         file.summary("site");
     }},
    {"definitions", definitions},
    {"misaligned",
     [](fileBuilder& file) {
         file.misalign = true;
         definitions(file);
     }},
    {"records", withRecords},
    {"duplicates",
     [](fileBuilder& file) {
         definitions(file);
         file.typeNames({nullopt, "xx"});
         file.drivers({"drvOther"});
     }},
    {"summaryTwice",
     [](fileBuilder& file) {
         file.summary("site");
         file.summary("site");
     }},
    {"descriptionsFirst",
     [](fileBuilder& file) {
         file.recordDescriptions({nullopt, aiType()});
         file.typeNames({nullopt, "ai"});
     }},
    {"swappedMagic",
     [](fileBuilder& file) {
         file.drivers({"drvVme"});
         file.last().magic = kymsdr::swappedMagic;
     }},
    {"trailingFragment",
     [](fileBuilder& file) {
         file.drivers({"drvVme"});
         file.trailing({0x00, 0x43, 0x4F, 0x49, 4, 0, 0});
     }},
    {"typeThirteenAndRecordSupport",
     [](fileBuilder& file) {
         file.raw(13, {1, 2, 3, 4});
         file.recordSupport();
     }},
    {"driverOffsetOutside",
     [](fileBuilder& file) {
         file.drivers({"drvVme", "drvAb"});
         file.last().body.patchU32(file.last().body.u32At(4) + 4, 0xfffffff0);
     }},
    {"typeNameUnterminated",
     [](fileBuilder& file) {
         file.typeNames({nullopt, "ai"});
         file.last().body.retargetUnterminated(file.last().body.u32At(4) + 4, "ai");
     }},
    {"hugeMenuCount",
     [](fileBuilder& file) {
         file.globalMenus({textList{"NO", "YES"}});
         file.last().body.patchU32(0, 0x7fffffff);
     }},
    {"recordSizeBroken",
     [](fileBuilder& file) {
         withRecords(file);
         file.last().body.patchI32(8, 7); // a record size below a name's room
     }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    for (const seed& s : seeds) {
        fileBuilder file;
        s.build(file);
        const std::string path = std::string(argv[1]) + "/" + s.name + ".kymsdr";
        if (!file.writeTo(path)) {
            (void)std::fprintf(stderr, "cannot write seed %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
