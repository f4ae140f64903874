// Writes seed definition files for the reader's fuzz target into the
// directory given as the argument: the reader tests' complete definition
// (every section type), with and without records, and a few files that break
// one rule each, so that mutations start close to both sides of every check.
#include "kymsdrBuilder.h"
#include "kymsdrFixtures.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using kymsdr::fileBuilder;
using kymsdr::textList;
using kymsdr::fixture::aiIndex;
using kymsdr::fixture::aiType;
using kymsdr::fixture::completeFile;
using std::nullopt;

// Every definition section once, records of the ai type after the summary:
// out of name order, with an empty slot between them.
void withRecords(fileBuilder& file) {
    file = completeFile();
    const int32_t recSize = aiType().recSize;
    kymsdr::recordImage second(recSize);
    second.name("tank1:level").link(88, kymsdr::vmeLink(1, 2, "parm")).f64(144, 3.5);
    kymsdr::recordImage first(recSize);
    first.name("tank0:level").link(88, kymsdr::constantLink(2.0)).u16(30, 2);
    file.records(
        aiIndex, recSize,
        {second.bytes(), kymsdr::byteVector(static_cast<size_t>(recSize), 0), first.bytes()});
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
    {"definitions", [](fileBuilder& file) { file = completeFile(); }},
    {"misaligned", [](fileBuilder& file) { file = completeFile(true); }},
    {"records", withRecords},
    {"duplicates",
     [](fileBuilder& file) {
         file = completeFile();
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
