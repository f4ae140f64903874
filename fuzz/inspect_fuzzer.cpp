// Arbitrary bytes through the inspector's walk and every one of its views. The
// walk must never crash, and never lie: it must return exactly what dbRead
// returns on the same bytes, and when dbRead accepts them the walk must have
// loaded what dbRead loaded.
#include "dbFileWalk.h"
#include "dbHandles.h"
#include "dbStaticLib.h"
#include "inspection.h"
#include "recordViews.h"
#include "sectionJson.h"
#include "sectionText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void agree(bool condition, const char* what) {
    if (!condition) {
        (void)std::fprintf(stderr, "inspector and dbRead disagree: %s\n", what);
        std::abort();
    }
}

int32_t recordsOf(dbRoot* root) {
    ownedCursor cursor(root);
    int32_t records = 0;
    for (int32_t type = dbFirstRecType(cursor.get()); type == 0;
         type = dbNextRecType(cursor.get())) {
        records += dbCountRecords(cursor.get());
    }
    return records;
}

// The members present in a root, one bit each.
unsigned membersOf(const dbRoot& root) {
    return (root.convMenu ? 1u : 0u) | (root.globalMenus ? 2u : 0u) | (root.choiceRec ? 4u : 0u) |
           (root.choiceDev ? 8u : 0u) | (root.valTables ? 16u : 0u) | (root.recDes ? 32u : 0u) |
           (root.recType ? 64u : 0u) | (root.devSup ? 128u : 0u) | (root.drvTable ? 256u : 0u) |
           (root.sdrSum != nullptr ? 512u : 0u);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    inspection file;
    file.path = "fuzz";
    const int32_t walked = dbWalkFile(data, size, &file.walk);
    const dbFileWalk& walk = file.walk;

    FILE* stream = size == 0 ? std::fopen("/dev/null", "rb")
                             : fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) {
        return 0;
    }
    const ownedRoot root = newOwnedRoot();
    const int32_t read = dbRead(root.get(), stream);
    (void)std::fclose(stream);

    agree(walked == read, "the status");
    bool refusal = false;
    for (const dbFileProblem& problem : walk.problems) {
        refusal = refusal || problem.refused;
    }
    agree(refusal == (read != 0), "whether a problem stops dbRead");
    agree(walk.stoppedAt < 0 || read != 0, "a stop on a file dbRead accepts");
    if (read == 0) {
        agree(membersOf(*walk.root) == membersOf(*root), "the members loaded");
        agree(walk.root->sumPos == root->sumPos, "the summary position");
        agree(recordsOf(walk.root.get()) == recordsOf(root.get()), "the number of records");
    }

    // What the programs would make of it, as the views show it.
    file.bytes.assign(data, data + size);
    file.programs = checkPrograms(file.path, file.bytes, walk);
    const std::string json = sectionsJson(file).dump();
    const std::string text = sectionsText(file);
    agree(!json.empty() && !text.empty(), "an empty view");
    // Every record's prompted values and every hardware link, as the views give them.
    (void)recordsJson(file, recordsRequest{}).dump();
    (void)linksJson(file).dump();
    return 0;
}
