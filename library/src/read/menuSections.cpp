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

std::unique_ptr<choiceList> decodeChoiceList(sectionReader& reader, uint32_t at, int64_t index) {
    auto menu = std::make_unique<choiceList>();
    if (!reader.u32(at, menu->count, "menu count", index)) {
        return nullptr;
    }
    const auto choices =
        reader.offsets(at + 4, menu->count, "menu choice array offset", "menu choice array", index);
    if (!choices) {
        return nullptr;
    }
    menu->choices.resize(choices->size());
    for (size_t j = 0; j < choices->size(); ++j) {
        const uint32_t textAt = (*choices)[j];
        if (textAt != 0 &&
            !reader.text(textAt, menu->choices[j], "choice text", static_cast<int64_t>(j))) {
            return nullptr;
        }
    }
    return menu;
}

// The array of count offsets whose offset is the word at tableAt, each
// non-zero one decoded into entries by decodeEntry.
template <typename Entry, typename DecodeEntry>
bool decodeTable(sectionReader& reader, uint32_t tableAt, uint32_t count, const char* what,
                 std::vector<std::unique_ptr<Entry>>& entries, DecodeEntry decodeEntry) {
    const auto offsets = reader.offsets(tableAt, count, what, what);
    return offsets && decodeEntries(*offsets, entries, decodeEntry);
}

// The count word of a per-record-type section must agree with the number of
// record type slots: the handlers walk the slots, the queries trust the count.
bool checkSlotCount(sectionReader& reader, uint32_t count, const dbRoot& root, const char* what) {
    const auto slots = static_cast<uint32_t>(std::max(root.recType->count, 0));
    if (count == slots) {
        return true;
    }
    return reader.fail(0, std::string(what) + " count " + std::to_string(count) +
                              " differs from the " + std::to_string(slots) + " record type slots");
}

std::unique_ptr<devOption> decodeDevOption(sectionReader& reader, uint32_t at, int64_t j) {
    auto option = std::make_unique<devOption>();
    uint32_t textAt = 0;
    if (!reader.i32(at, option->linkType, "device choice", j) ||
        !reader.u32(at + 4, textAt, "device choice", j) ||
        !reader.text(textAt, option->text, "device choice text", j)) {
        return nullptr;
    }
    return option;
}

std::unique_ptr<devMenu> decodeDevMenu(sectionReader& reader, uint32_t at, int64_t slot) {
    auto menu = std::make_unique<devMenu>();
    if (!reader.u32(at, menu->count, "device choice count", slot) ||
        !decodeTable(
            reader, at + 4, menu->count, "device choice", menu->options,
            [&](uint32_t optionAt, int64_t j) { return decodeDevOption(reader, optionAt, j); })) {
        return nullptr;
    }
    return menu;
}

std::unique_ptr<recMenus> decodeRecMenus(sectionReader& reader, uint32_t at, int64_t slot) {
    auto menus = std::make_unique<recMenus>();
    if (!reader.u32(at, menus->count, "menu list count", slot) ||
        !decodeTable(
            reader, at + 4, menus->count, "record type menu", menus->menus,
            [&](uint32_t menuAt, int64_t m) { return decodeChoiceList(reader, menuAt, m); })) {
        return nullptr;
    }
    return menus;
}

std::unique_ptr<globalMenuTable> decodeGlobalMenus(sectionReader& reader, const dbRoot& /*root*/) {
    auto table = std::make_unique<globalMenuTable>();
    if (!reader.u32(0, table->count, "global menu count") ||
        !decodeTable(reader, 4, table->count, "global menu", table->menus,
                     [&](uint32_t at, int64_t i) { return decodeChoiceList(reader, at, i); })) {
        return nullptr;
    }
    return table;
}

std::unique_ptr<choiceList> decodeConvMenu(sectionReader& reader, const dbRoot& /*root*/) {
    return decodeChoiceList(reader, 0, -1);
}

std::unique_ptr<recMenusTable> decodeRecordTypeMenus(sectionReader& reader, const dbRoot& root) {
    auto table = std::make_unique<recMenusTable>();
    if (!reader.u32(0, table->count, "record type menu") ||
        !checkSlotCount(reader, table->count, root, "record type menu") ||
        !decodeTable(reader, 4, table->count, "record type menus", table->types,
                     [&](uint32_t at, int64_t t) { return decodeRecMenus(reader, at, t); })) {
        return nullptr;
    }
    return table;
}

std::unique_ptr<devMenuTable> decodeDeviceChoices(sectionReader& reader, const dbRoot& root) {
    auto table = std::make_unique<devMenuTable>();
    if (!reader.u32(0, table->count, "device choice list") ||
        !checkSlotCount(reader, table->count, root, "device choice list") ||
        !decodeTable(reader, 4, table->count, "device choice list", table->types,
                     [&](uint32_t at, int64_t t) { return decodeDevMenu(reader, at, t); })) {
        return nullptr;
    }
    return table;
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
