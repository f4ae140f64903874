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
bool decodeNames(sectionReader& reader, uint32_t at, int32_t& count,
                 std::vector<const char*>& names, const char* what, int64_t index) {
    const std::string arrayWhat = std::string(what) + " array";
    if (!reader.i32(at, count, what, index)) {
        return false;
    }
    const auto offsets = reader.offsets(at + 4, count, arrayWhat.c_str(), arrayWhat.c_str(), index);
    if (!offsets) {
        return false;
    }
    names.assign(offsets->size(), nullptr);
    for (size_t j = 0; j < names.size(); ++j) {
        const uint32_t textAt = (*offsets)[j];
        if (textAt != 0 && !reader.text(textAt, names[j], what, static_cast<int64_t>(j))) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<devSupList> decodeDevSupList(sectionReader& reader, uint32_t at, int64_t slot) {
    auto list = std::make_unique<devSupList>();
    if (!decodeNames(reader, at, list->count, list->names, "device support module", slot)) {
        return nullptr;
    }
    return list;
}

std::unique_ptr<devSupTable> decodeDeviceSupport(sectionReader& reader, const dbRoot& root) {
    const int32_t slots = std::max(root.recType->count, 0);
    const auto lists =
        reader.offsets(4, slots, "device support array offset", "device support array");
    auto table = std::make_unique<devSupTable>();
    if (!lists || !decodeEntries(*lists, table->types, [&](uint32_t at, int64_t t) {
            return decodeDevSupList(reader, at, t);
        })) {
        return nullptr;
    }
    return table;
}

std::unique_ptr<valTable> decodeValTable(sectionReader& reader, uint32_t at, int64_t index) {
    const auto view = reader.structure<20>(at, "named table", index);
    if (!view) {
        return nullptr;
    }
    auto table = std::make_unique<valTable>();
    table->count = view->i32<4>();
    if (!reader.text(view->u32<0>(), table->name, "named table name", index)) {
        return nullptr;
    }
    const auto itemOffsets =
        reader.array<uint32_t>(view->u32<16>(), table->count, "named table item array", index);
    if (!itemOffsets) {
        return nullptr;
    }
    // Items are opaque: an item offset must lie inside the body; 0 names no item.
    table->items.assign(itemOffsets->size(), nullptr);
    for (size_t k = 0; k < table->items.size(); ++k) {
        const uint32_t itemAt = (*itemOffsets)[k];
        if (itemAt != 0 && !reader.bytes(itemAt, 1, table->items[k], "named table item",
                                         static_cast<int64_t>(k))) {
            return nullptr;
        }
    }
    return table;
}

std::unique_ptr<valTableList> decodeNamedTables(sectionReader& reader, const dbRoot& /*root*/) {
    auto list = std::make_unique<valTableList>();
    if (!reader.i32(0, list->count, "named table count")) {
        return nullptr;
    }
    const auto tables =
        reader.offsets(4, list->count, "named table array offset", "named table array");
    if (!tables || !decodeEntries(*tables, list->tables, [&](uint32_t at, int64_t i) {
            return decodeValTable(reader, at, i);
        })) {
        return nullptr;
    }
    return list;
}

std::unique_ptr<driverTable> decodeDrivers(sectionReader& reader, const dbRoot& /*root*/) {
    auto table = std::make_unique<driverTable>();
    if (!decodeNames(reader, 0, table->count, table->names, "driver name", -1)) {
        return nullptr;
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
    sectionReader reader(body, SDR_ALLSUMS);
    const char* text = nullptr;
    if (!reader.text(0, text, "summary text")) {
        return reader.problem();
    }
    if (root.sdrSum == nullptr) {
        root.sdrSum = reinterpret_cast<const char*>(keepBody(&root, std::move(body)));
        return std::nullopt;
    }
    // A later summary agrees when it starts with the stored text.
    if (std::strncmp(text, root.sdrSum, std::strlen(root.sdrSum)) != 0) {
        return sectionProblem{S_sdr_sumMismatch, SDR_ALLSUMS, 0, "adj_sdrSum error"};
    }
    return std::nullopt;
}

int32_t adj_sdrSum(sectionBody body, dbRoot* root) {
    const std::optional<sectionProblem> problem = takeSummary(body, *root);
    return problem ? reportProblem(*problem) : 0;
}
