// Sections of menus (4 global, 5 conversion, 6 per record type) and device
// choices (7), and the end-of-file step that completes the device choices.
//
// Choice list: 0 count C (unsigned), 4 offset of C choice text offsets (0 = empty).
// Global menus (4): 0 count G, 4 offset of G choice list offsets (0 = none).
// Conversion menu (5): one choice list at offset 0.
// Record type menus (6): 0 count (= N), 4 offset of N menu list offsets;
//   menu list: 0 count S, 4 offset of S choice list offsets.
// Device choices (7): 0 count (= N), 4 offset of N device choice list offsets;
//   device choice list: 0 count D, 4 offset of D devOption offsets, 8 reserved;
//   devOption: 0 link type (signed), 4 offset of its choice text.
#include "read/sectionHandlers.h"
#include "read/sectionSteps.h"

#include <algorithm>
#include <cstring>

namespace {

decoded<std::unique_ptr<choiceList>> decodeChoiceList(sectionReader& reader, uint32_t at,
                                                      int64_t index) {
    auto menu = std::make_unique<choiceList>();
    const decoded<uint32_t> count = reader.u32(at, "menu count", index);
    if (!count) {
        return count.problem();
    }
    menu->count = *count;
    const auto choices =
        reader.offsets(at + 4, menu->count, "menu choice array offset", "menu choice array", index);
    if (!choices) {
        return choices.problem();
    }
    decoded<std::vector<const char*>> texts = decodeTexts(reader, *choices, "choice text");
    if (!texts) {
        return texts.problem();
    }
    menu->choices = texts.take();
    return menu;
}

// The count at countAt, then the array of that many offsets whose offset is
// the word after it, each non-zero one decoded into entries by decodeEntry.
template <typename Entry, typename DecodeEntry>
std::optional<sectionProblem> decodeTable(sectionReader& reader, uint32_t countAt, uint32_t& count,
                                          const char* countWhat, int64_t index, const char* what,
                                          std::vector<std::unique_ptr<Entry>>& entries,
                                          DecodeEntry decodeEntry) {
    const decoded<uint32_t> counted = reader.u32(countAt, countWhat, index);
    if (!counted) {
        return counted.problem();
    }
    count = *counted;
    const auto offsets = reader.offsets(countAt + 4, count, what, what);
    if (!offsets) {
        return offsets.problem();
    }
    return decodeEntries(*offsets, entries, decodeEntry);
}

// The count word of a per-record-type section must agree with the number of
// record type slots: the handlers walk the slots, the queries trust the count.
std::optional<sectionProblem> checkSlotCount(const sectionReader& reader, uint32_t count,
                                             const dbRoot& root, const char* what) {
    const auto slots = static_cast<uint32_t>(std::max(root.recType->count, 0));
    if (count == slots) {
        return std::nullopt;
    }
    return reader.problem(0, std::string(what) + " count " + std::to_string(count) +
                                 " differs from the " + std::to_string(slots) +
                                 " record type slots");
}

decoded<std::unique_ptr<devOption>> decodeDevOption(sectionReader& reader, uint32_t at, int64_t j) {
    auto option = std::make_unique<devOption>();
    const decoded<int32_t> linkType = reader.i32(at, "device choice", j);
    if (!linkType) {
        return linkType.problem();
    }
    option->linkType = *linkType;
    const decoded<uint32_t> textAt = reader.u32(at + 4, "device choice", j);
    if (!textAt) {
        return textAt.problem();
    }
    const decoded<const char*> text = reader.text(*textAt, "device choice text", j);
    if (!text) {
        return text.problem();
    }
    option->text = *text;
    return option;
}

decoded<std::unique_ptr<devMenu>> decodeDevMenu(sectionReader& reader, uint32_t at, int64_t slot) {
    auto menu = std::make_unique<devMenu>();
    if (auto found = decodeTable(
            reader, at, menu->count, "device choice count", slot, "device choice", menu->options,
            [&](uint32_t optionAt, int64_t j) { return decodeDevOption(reader, optionAt, j); })) {
        return std::move(*found);
    }
    return menu;
}

decoded<std::unique_ptr<recMenus>> decodeRecMenus(sectionReader& reader, uint32_t at,
                                                  int64_t slot) {
    auto menus = std::make_unique<recMenus>();
    if (auto found = decodeTable(
            reader, at, menus->count, "menu list count", slot, "record type menu", menus->menus,
            [&](uint32_t menuAt, int64_t m) { return decodeChoiceList(reader, menuAt, m); })) {
        return std::move(*found);
    }
    return menus;
}

decoded<std::unique_ptr<globalMenuTable>> decodeGlobalMenus(sectionReader& reader,
                                                            const dbRoot& /*root*/) {
    auto table = std::make_unique<globalMenuTable>();
    if (auto found = decodeTable(
            reader, 0, table->count, "global menu count", -1, "global menu", table->menus,
            [&](uint32_t at, int64_t i) { return decodeChoiceList(reader, at, i); })) {
        return std::move(*found);
    }
    return table;
}

decoded<std::unique_ptr<choiceList>> decodeConvMenu(sectionReader& reader, const dbRoot& /*root*/) {
    return decodeChoiceList(reader, 0, -1);
}

// A section with one entry per record type slot: the count must be the
// number of slots before the entries are decoded.
template <typename Table, typename Entry, typename DecodeEntry>
decoded<std::unique_ptr<Table>>
decodeSlots(sectionReader& reader, const dbRoot& root, const char* countWhat, const char* what,
            std::vector<std::unique_ptr<Entry>> Table::*entries, DecodeEntry decodeEntry) {
    auto table = std::make_unique<Table>();
    const decoded<uint32_t> count = reader.u32(0, countWhat);
    if (!count) {
        return count.problem();
    }
    table->count = *count;
    if (auto found = checkSlotCount(reader, table->count, root, countWhat)) {
        return std::move(*found);
    }
    const auto offsets = reader.offsets(4, table->count, what, what);
    if (!offsets) {
        return offsets.problem();
    }
    if (auto found = decodeEntries(*offsets, (*table).*entries, decodeEntry)) {
        return std::move(*found);
    }
    return table;
}

decoded<std::unique_ptr<recMenusTable>> decodeRecordTypeMenus(sectionReader& reader,
                                                              const dbRoot& root) {
    return decodeSlots(reader, root, "record type menu", "record type menus", &recMenusTable::types,
                       [&](uint32_t at, int64_t t) { return decodeRecMenus(reader, at, t); });
}

decoded<std::unique_ptr<devMenuTable>> decodeDeviceChoices(sectionReader& reader,
                                                           const dbRoot& root) {
    return decodeSlots(reader, root, "device choice list", "device choice list",
                       &devMenuTable::types,
                       [&](uint32_t at, int64_t t) { return decodeDevMenu(reader, at, t); });
}

} // namespace

const definitionSection<globalMenuTable> globalMenusSection{SDR_GLOBALMENUS, &dbRoot::globalMenus,
                                                            decodeGlobalMenus};
const definitionSection<choiceList> convMenuSection{SDR_CONVMENU, &dbRoot::convMenu,
                                                    decodeConvMenu};
const definitionSection<recMenusTable> recordTypeMenusSection{SDR_RECMENUS, &dbRoot::choiceRec,
                                                              decodeRecordTypeMenus};
const definitionSection<devMenuTable> deviceChoicesSection{SDR_DEVMENUS, &dbRoot::choiceDev,
                                                           decodeDeviceChoices};

int32_t adj_globalMenus(sectionBody body, dbRoot* root) {
    return loadDefinition(globalMenusSection, body, root);
}

int32_t adj_convMenu(sectionBody body, dbRoot* root) {
    return loadDefinition(convMenuSection, body, root);
}

int32_t adj_choiceRec(sectionBody body, dbRoot* root) {
    return loadDefinition(recordTypeMenusSection, body, root);
}

int32_t adj_choiceDev(sectionBody body, dbRoot* root) {
    return loadDefinition(deviceChoicesSection, body, root);
}

void adj_endOfFile(dbRoot* root) {
    if (!root->choiceDev) {
        return;
    }
    const auto& lists = root->choiceDev->types;
    for (size_t t = 0; t < lists.size(); ++t) {
        if (const auto& menu = lists[t]) {
            menu->texts.assign(menu->options.size(), nullptr);
            for (size_t j = 0; j < menu->options.size(); ++j) {
                if (menu->options[j]) {
                    menu->texts[j] = menu->options[j]->text;
                }
            }
            continue;
        }
        // A record type without device choices has nothing to offer in its
        // device type field.
        if (!root->recDes || t >= root->recDes->types.size() || !root->recDes->types[t]) {
            continue;
        }
        for (const auto& field : root->recDes->types[t]->fields) {
            if (field && std::strncmp(field->fldName, "DTYP", 4) == 0) {
                field->promptGroup = 0;
                break;
            }
        }
    }
}
