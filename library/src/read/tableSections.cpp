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
#include "read/sectionHandlers.h"
#include "read/sectionSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// A signed count at body offset at and the offset of its array of text offsets.
std::optional<sectionProblem> decodeNames(sectionReader& reader, uint32_t at, int32_t& count,
                                          std::vector<const char*>& names, const char* what,
                                          int64_t index) {
    const std::string arrayWhat = std::string(what) + " array";
    const decoded<int32_t> counted = reader.i32(at, what, index);
    if (!counted) {
        return counted.problem();
    }
    count = *counted;
    const auto offsets = reader.offsets(at + 4, count, arrayWhat.c_str(), arrayWhat.c_str(), index);
    if (!offsets) {
        return offsets.problem();
    }
    decoded<std::vector<const char*>> texts = decodeTexts(reader, *offsets, what);
    if (!texts) {
        return texts.problem();
    }
    names = texts.take();
    return std::nullopt;
}

decoded<std::unique_ptr<devSupList>> decodeDevSupList(sectionReader& reader, uint32_t at,
                                                      int64_t slot) {
    auto list = std::make_unique<devSupList>();
    if (auto found =
            decodeNames(reader, at, list->count, list->names, "device support module", slot)) {
        return std::move(*found);
    }
    return list;
}

decoded<std::unique_ptr<devSupTable>> decodeDeviceSupport(sectionReader& reader,
                                                          const dbRoot& root) {
    const int32_t slots = std::max(root.recType->count, 0);
    const auto lists =
        reader.offsets(4, slots, "device support array offset", "device support array");
    if (!lists) {
        return lists.problem();
    }
    auto table = std::make_unique<devSupTable>();
    if (auto found = decodeEntries(*lists, table->types, [&](uint32_t at, int64_t t) {
            return decodeDevSupList(reader, at, t);
        })) {
        return std::move(*found);
    }
    return table;
}

decoded<std::unique_ptr<valTable>> decodeValTable(sectionReader& reader, uint32_t at,
                                                  int64_t index) {
    const auto view = reader.structure<20>(at, "named table", index);
    if (!view) {
        return view.problem();
    }
    auto table = std::make_unique<valTable>();
    table->count = view->i32<4>();
    const decoded<const char*> name = reader.text(view->u32<0>(), "named table name", index);
    if (!name) {
        return name.problem();
    }
    table->name = *name;
    const auto itemOffsets =
        reader.array<uint32_t>(view->u32<16>(), table->count, "named table item array", index);
    if (!itemOffsets) {
        return itemOffsets.problem();
    }
    // Items are opaque: an item offset must lie inside the body; 0 names no item.
    for (const uint32_t itemAt : *itemOffsets) {
        const auto k = static_cast<int64_t>(table->items.size());
        if (itemAt == 0) {
            table->items.push_back(nullptr);
            continue;
        }
        const auto item = reader.bytes(itemAt, 1, "named table item", k);
        if (!item) {
            return item.problem();
        }
        table->items.push_back(item->data());
    }
    return table;
}

decoded<std::unique_ptr<valTableList>> decodeNamedTables(sectionReader& reader,
                                                         const dbRoot& /*root*/) {
    auto list = std::make_unique<valTableList>();
    const decoded<int32_t> count = reader.i32(0, "named table count");
    if (!count) {
        return count.problem();
    }
    list->count = *count;
    const auto tables =
        reader.offsets(4, list->count, "named table array offset", "named table array");
    if (!tables) {
        return tables.problem();
    }
    if (auto found = decodeEntries(*tables, list->tables, [&](uint32_t at, int64_t i) {
            return decodeValTable(reader, at, i);
        })) {
        return std::move(*found);
    }
    return list;
}

decoded<std::unique_ptr<driverTable>> decodeDrivers(sectionReader& reader, const dbRoot& /*root*/) {
    auto table = std::make_unique<driverTable>();
    if (auto found = decodeNames(reader, 0, table->count, table->names, "driver name", -1)) {
        return std::move(*found);
    }
    return table;
}

} // namespace

const definitionSection<devSupTable> deviceSupportSection{SDR_DEVSUP, &dbRoot::devSup,
                                                          decodeDeviceSupport};
const definitionSection<valTableList> namedTablesSection{SDR_VALTABLES, &dbRoot::valTables,
                                                         decodeNamedTables};
const definitionSection<driverTable> driversSection{SDR_DRIVERS, &dbRoot::drvTable, decodeDrivers};

int32_t adj_devSup(sectionBody body, dbRoot* root) {
    return loadDefinition(deviceSupportSection, body, root);
}

int32_t adj_valTables(sectionBody body, dbRoot* root) {
    return loadDefinition(namedTablesSection, body, root);
}

int32_t adj_drvTable(sectionBody body, dbRoot* root) {
    return loadDefinition(driversSection, body, root);
}

// A handler takes its body over; these two let it go at once.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
int32_t adj_skip(sectionBody /*body*/, dbRoot* /*root*/) {
    return 0;
}

sectionProblem recordSupportRefusal() {
    return sectionProblem{S_sdr_badType, SDR_RECSUP, 0, "dbRead: adj_recSup() not valid "};
}

// NOLINTNEXTLINE(performance-unnecessary-value-param)
int32_t adj_recSup(sectionBody /*body*/, dbRoot* /*root*/) {
    (void)reportProblem(recordSupportRefusal());
    return recordSupportStatus;
}

std::optional<sectionProblem> takeSummary(sectionBody& body, dbRoot& root) {
    const sectionReader reader(body, SDR_ALLSUMS);
    const decoded<const char*> text = reader.text(0, "summary text");
    if (!text) {
        return text.problem();
    }
    if (root.sdrSum == nullptr) {
        root.sdrSum = reinterpret_cast<const char*>(keepBody(&root, std::move(body)));
        return std::nullopt;
    }
    // A later summary agrees when it starts with the stored text.
    if (std::strncmp(*text, root.sdrSum, std::strlen(root.sdrSum)) != 0) {
        return sectionProblem{S_sdr_sumMismatch, SDR_ALLSUMS, 0, "adj_sdrSum error"};
    }
    return std::nullopt;
}

int32_t adj_sdrSum(sectionBody body, dbRoot* root) {
    const std::optional<sectionProblem> problem = takeSummary(body, *root);
    return problem ? reportProblem(*problem) : 0;
}
