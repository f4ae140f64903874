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
#include "sectionHandlers.h"
#include "sectionReader.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<choiceList> readChoiceList(sectionReader& reader, uint32_t at, int64_t index) {
    auto menu = std::make_unique<choiceList>();
    uint32_t choicesAt = 0;
    if (!reader.u32(at, menu->count, "menu count", index) ||
        !reader.u32(at + 4, choicesAt, "menu choice array offset", index) ||
        !reader.array(choicesAt, menu->count, 4, "menu choice array", index)) {
        return nullptr;
    }
    menu->choices.resize(menu->count);
    for (uint32_t j = 0; j < menu->count; ++j) {
        uint32_t textAt = 0;
        reader.u32(choicesAt + 4 * j, textAt, "choice offset", j);
        if (textAt != 0 && !reader.text(textAt, menu->choices[j], "choice text", j)) {
            return nullptr;
        }
    }
    return menu;
}

// Reads the array of count offsets at the offset stored at body offset 4, and
// calls readEntry for each non-zero one; false when anything is out of bounds.
template <typename Entry, typename ReadEntry>
bool readEntries(sectionReader& reader, uint32_t tableAt, uint32_t count, const char* what,
                 std::vector<std::unique_ptr<Entry>>& entries, ReadEntry readEntry) {
    uint32_t arrayAt = 0;
    if (!reader.u32(tableAt, arrayAt, what) || !reader.array(arrayAt, count, 4, what)) {
        return false;
    }
    entries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        reader.u32(arrayAt + 4 * i, at, what, i);
        if (at == 0) {
            continue;
        }
        entries[i] = readEntry(at, i);
        if (!entries[i]) {
            return false;
        }
    }
    return true;
}

// The count word of a per-record-type section must agree with the number of
// record type slots: the handlers walk the slots, the queries trust the count.
bool checkSlotCount(sectionReader& reader, uint32_t count, const dbRoot* root, const char* what) {
    const auto slots = static_cast<uint32_t>(std::max(root->recType->count, 0));
    if (count == slots) {
        return true;
    }
    return reader.fail(std::string(what) + " count " + std::to_string(count) +
                       " differs from the " + std::to_string(slots) + " record type slots");
}

std::unique_ptr<devMenu> readDevMenu(sectionReader& reader, uint32_t at, int64_t slot) {
    auto menu = std::make_unique<devMenu>();
    if (!reader.u32(at, menu->count, "device choice count", slot)) {
        return nullptr;
    }
    const bool ok =
        readEntries(reader, at + 4, menu->count, "device choice", menu->options,
                    [&](uint32_t optionAt, uint32_t j) -> std::unique_ptr<devOption> {
                        auto option = std::make_unique<devOption>();
                        uint32_t textAt = 0;
                        if (!reader.i32(optionAt, option->linkType, "device choice", j) ||
                            !reader.u32(optionAt + 4, textAt, "device choice", j) ||
                            !reader.text(textAt, option->text, "device choice text", j)) {
                            return nullptr;
                        }
                        return option;
                    });
    return ok ? std::move(menu) : nullptr;
}

} // namespace

int32_t adj_globalMenus(sectionBody body, dbRoot* root) {
    if (root->globalMenus) {
        return 0;
    }
    sectionReader reader(body, SDR_GLOBALMENUS);
    auto table = std::make_unique<globalMenuTable>();
    if (!reader.u32(0, table->count, "global menu count") ||
        !readEntries(reader, 4, table->count, "global menu", table->menus,
                     [&](uint32_t at, uint32_t i) { return readChoiceList(reader, at, i); })) {
        return reader.refuse();
    }
    keepBody(root, std::move(body));
    root->globalMenus = std::move(table);
    return 0;
}

int32_t adj_convMenu(sectionBody body, dbRoot* root) {
    if (root->convMenu) {
        return 0;
    }
    sectionReader reader(body, SDR_CONVMENU);
    auto menu = readChoiceList(reader, 0, -1);
    if (!menu) {
        return reader.refuse();
    }
    keepBody(root, std::move(body));
    root->convMenu = std::move(menu);
    return 0;
}

int32_t adj_choiceRec(sectionBody body, dbRoot* root) {
    if (!root->recType) {
        errPrintf(S_sdr_noPrereq, dbStaticSource, __LINE__,
                  "dbRead: adj_choiceRec() recType == NULL");
        return S_sdr_noPrereq;
    }
    if (root->choiceRec) {
        return 0;
    }
    sectionReader reader(body, SDR_RECMENUS);
    auto table = std::make_unique<recMenusTable>();
    if (!reader.u32(0, table->count, "record type menu") ||
        !checkSlotCount(reader, table->count, root, "record type menu") ||
        !readEntries(reader, 4, table->count, "record type menus", table->types,
                     [&](uint32_t at, uint32_t t) -> std::unique_ptr<recMenus> {
                         auto menus = std::make_unique<recMenus>();
                         if (!reader.u32(at, menus->count, "menu list count", t) ||
                             !readEntries(reader, at + 4, menus->count, "record type menu",
                                          menus->menus, [&](uint32_t menuAt, uint32_t m) {
                                              return readChoiceList(reader, menuAt, m);
                                          })) {
                             return nullptr;
                         }
                         return menus;
                     })) {
        return reader.refuse();
    }
    keepBody(root, std::move(body));
    root->choiceRec = std::move(table);
    return 0;
}

int32_t adj_choiceDev(sectionBody body, dbRoot* root) {
    if (!root->recType) {
        errPrintf(S_sdr_noPrereq, dbStaticSource, __LINE__,
                  "dbRead: adj_choiceDev() precType == NULL");
        return S_sdr_noPrereq;
    }
    if (root->choiceDev) {
        return 0;
    }
    sectionReader reader(body, SDR_DEVMENUS);
    auto table = std::make_unique<devMenuTable>();
    if (!reader.u32(0, table->count, "device choice list") ||
        !checkSlotCount(reader, table->count, root, "device choice list") ||
        !readEntries(reader, 4, table->count, "device choice list", table->types,
                     [&](uint32_t at, uint32_t t) { return readDevMenu(reader, at, t); })) {
        return reader.refuse();
    }
    keepBody(root, std::move(body));
    root->choiceDev = std::move(table);
    return 0;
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
