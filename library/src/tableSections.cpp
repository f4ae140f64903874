// Sections of device support (8), named tables (9), drivers (10), the summary
// (12), and the two that carry nothing usable (3 skipped, 11 record support).
//
// Device support (8): 0 count (not read), 4 offset of N support list offsets;
//   support list: 0 count E (signed), 4 offset of E module name offsets (0 = empty),
//   8 offset of a block nothing reads.
// Named tables (9): 0 count T (signed), 4 offset of T table offsets (0 = none);
//   table: 0 offset of its name, 4 item count I (signed), 8 not interpreted,
//   16 offset of I item offsets.
// Drivers (10): 0 count D (signed), 4 offset of D name offsets (0 = empty),
//   8 offset of a block nothing reads.
// Summary (12): a NUL-terminated text.
#include "sectionHandlers.h"
#include "sectionReader.h"

#include <algorithm>
#include <cstring>

namespace {

// A signed count and the offset of its array of text offsets, at body offset at.
bool readNames(sectionReader& reader, uint32_t at, int32_t& count, std::vector<const char*>& names,
               const char* what, int64_t index) {
    uint32_t namesAt = 0;
    const std::string arrayWhat = std::string(what) + " array";
    if (!reader.i32(at, count, what, index) ||
        !reader.u32(at + 4, namesAt, arrayWhat.c_str(), index) ||
        !reader.array(namesAt, count, 4, arrayWhat.c_str(), index)) {
        return false;
    }
    names.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    for (size_t j = 0; j < names.size(); ++j) {
        uint32_t textAt = 0;
        reader.u32(namesAt + 4 * static_cast<uint32_t>(j), textAt, what, static_cast<int64_t>(j));
        if (textAt != 0 && !reader.text(textAt, names[j], what, static_cast<int64_t>(j))) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<valTable> readValTable(sectionReader& reader, uint32_t at, int64_t index) {
    auto table = std::make_unique<valTable>();
    uint32_t nameAt = 0;
    uint32_t itemsAt = 0;
    if (!reader.array(at, 1, 20, "named table", index)) {
        return nullptr;
    }
    reader.u32(at, nameAt, "named table", index);
    reader.i32(at + 4, table->count, "named table", index);
    reader.u32(at + 16, itemsAt, "named table", index);
    if (!reader.text(nameAt, table->name, "named table name", index) ||
        !reader.array(itemsAt, table->count, 4, "named table item array", index)) {
        return nullptr;
    }
    // Items are opaque: an item offset must lie inside the body; 0 names no item.
    table->items.assign(static_cast<size_t>(std::max(table->count, 0)), nullptr);
    for (size_t k = 0; k < table->items.size(); ++k) {
        uint32_t itemAt = 0;
        reader.u32(itemsAt + 4 * static_cast<uint32_t>(k), itemAt, "named table item",
                   static_cast<int64_t>(k));
        if (itemAt != 0 && !reader.bytes(itemAt, 1, table->items[k], "named table item",
                                         static_cast<int64_t>(k))) {
            return nullptr;
        }
    }
    return table;
}

} // namespace

int32_t adj_devSup(sectionBody body, dbRoot* root) {
    if (!root->recType) {
        errPrintf(S_sdr_noPrereq, dbStaticSource, __LINE__,
                  "dbRead: adj_devSup() precType == NULL");
        return S_sdr_noPrereq;
    }
    if (root->devSup) {
        return 0;
    }
    sectionReader reader(body, SDR_DEVSUP);
    const int32_t slots = std::max(root->recType->count, 0);
    uint32_t listsAt = 0;
    if (!reader.u32(4, listsAt, "device support array offset") ||
        !reader.array(listsAt, slots, 4, "device support array")) {
        return reader.refuse();
    }
    auto table = std::make_unique<devSupTable>();
    table->types.resize(static_cast<size_t>(slots));
    for (int32_t t = 0; t < slots; ++t) {
        uint32_t at = 0;
        reader.u32(listsAt + 4 * static_cast<uint32_t>(t), at, "device support list offset", t);
        if (at == 0) {
            continue;
        }
        auto list = std::make_unique<devSupList>();
        if (!readNames(reader, at, list->count, list->names, "device support module", t)) {
            return reader.refuse();
        }
        table->types[t] = std::move(list);
    }
    keepBody(root, std::move(body));
    root->devSup = std::move(table);
    return 0;
}

int32_t adj_valTables(sectionBody body, dbRoot* root) {
    if (root->valTables) {
        return 0;
    }
    sectionReader reader(body, SDR_VALTABLES);
    auto list = std::make_unique<valTableList>();
    uint32_t tablesAt = 0;
    if (!reader.i32(0, list->count, "named table count") ||
        !reader.u32(4, tablesAt, "named table array offset") ||
        !reader.array(tablesAt, list->count, 4, "named table array")) {
        return reader.refuse();
    }
    list->tables.resize(static_cast<size_t>(std::max(list->count, 0)));
    for (size_t i = 0; i < list->tables.size(); ++i) {
        uint32_t at = 0;
        reader.u32(tablesAt + 4 * static_cast<uint32_t>(i), at, "named table offset",
                   static_cast<int64_t>(i));
        if (at == 0) {
            continue;
        }
        list->tables[i] = readValTable(reader, at, static_cast<int64_t>(i));
        if (!list->tables[i]) {
            return reader.refuse();
        }
    }
    keepBody(root, std::move(body));
    root->valTables = std::move(list);
    return 0;
}

int32_t adj_drvTable(sectionBody body, dbRoot* root) {
    if (root->drvTable) {
        return 0;
    }
    sectionReader reader(body, SDR_DRIVERS);
    auto table = std::make_unique<driverTable>();
    if (!readNames(reader, 0, table->count, table->names, "driver name", -1)) {
        return reader.refuse();
    }
    keepBody(root, std::move(body));
    root->drvTable = std::move(table);
    return 0;
}

// A handler takes its body over; these two let it go at once.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
int32_t adj_skip(sectionBody /*body*/, dbRoot* /*root*/) {
    return 0;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param)
int32_t adj_recSup(sectionBody /*body*/, dbRoot* /*root*/) {
    errPrintf(S_sdr_badType, dbStaticSource, __LINE__, "dbRead: adj_recSup() not valid ");
    return -1;
}

int32_t adj_sdrSum(sectionBody body, dbRoot* root) {
    sectionReader reader(body, SDR_ALLSUMS);
    const char* text = nullptr;
    if (!reader.text(0, text, "summary text")) {
        return reader.refuse();
    }
    if (root->sdrSum == nullptr) {
        root->sdrSum = reinterpret_cast<const char*>(keepBody(root, std::move(body)));
        return 0;
    }
    // A later summary agrees when it starts with the stored text.
    if (std::strncmp(text, root->sdrSum, std::strlen(root->sdrSum)) != 0) {
        errPrintf(S_sdr_sumMismatch, dbStaticSource, __LINE__, "adj_sdrSum error");
        return S_sdr_sumMismatch;
    }
    return 0;
}
