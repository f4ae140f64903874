/*
 * Converts a finished walk into one JSON object: file, size and verdict, an entry per section,
 * then the problems, the notes and the stopping point. sectionsJson loops over the sections, and
 * contentsJson picks the builder that fits the kind of table a section holds. Builders for tables
 * kept per record type label their entries through slotJson, using the names table that the
 * section carries. Strings take one of two ways: fileText for texts held in the file, nameOrNull
 * for names that the lookup functions give for a code.
 */
#include "sectionJson.h"

#include "contentNames.h"
#include "jsonText.h"

using nlohmann::json;

namespace {

// The index is given even when the slot has no name, so an entry can still be matched to its place
// in the table; the name is then null.
json slotJson(size_t slot, const recTypeTable* names) {
    return json{{"index", slot}, {"name", fileText(slotName(names, slot))}};
}

// The lookup functions may give null for a code they have no name for. The test has to come first,
// because json would build a std::string from the pointer, which is undefined for null.
json nameOrNull(const char* name) {
    return name != nullptr ? json(name) : json(nullptr);
}

json choicesJson(const choiceList& menu) {
    json out = json::array();
    for (const char* choice : menu.choices) {
        out.push_back(fileText(choice));
    }
    return out;
}

// menuOf decides the kind. menuIndex is passed on only where it selects a menu: a field with
// menuIndex 2 gives index 2 under global or recordType, while conversion and device show the kind
// alone. A field without a menu gives null.
json menuJson(const fldDes& field) {
    switch (menuOf(field)) {
    case fieldMenu::global:
        return json{{"kind", "global"},
                    {"index", field.menuIndex},
                    {"name", nameOrNull(globalMenuName(field.menuIndex))}};
    case fieldMenu::conversion:
        return json{{"kind", "conversion"}};
    case fieldMenu::recordType:
        return json{{"kind", "recordType"}, {"index", field.menuIndex}};
    case fieldMenu::device:
        return json{{"kind", "device"}};
    case fieldMenu::none:
        break;
    }
    return nullptr;
}

// The type is given as a name and as a number, so a code without a name, whose type member is
// null, can still be told apart by typeCode. ppFlag and hexBase count as true for any nonzero
// value, not just 1.
json fieldJson(size_t k, const fldDes& des) {
    return json{{"index", k},
                {"name", fileText(des.fldName)},
                {"type", nameOrNull(fieldTypeCodeName(des.fieldType))},
                {"typeCode", des.fieldType},
                {"offset", des.offset},
                {"size", des.size},
                {"prompt", fileText(des.prompt)},
                {"promptGroup", des.promptGroup},
                {"menu", menuJson(des)},
                {"special", des.special},
                {"processPassive", des.ppFlag != 0},
                {"hexBase", des.hexBase != 0},
                {"interest", des.interest},
                {"accessLevel", des.accessLevel}};
}

// Empty record type slots are left out, so a script has to read index and not the array position:
// with slots 0 and 3 filled, the second entry has index 3.
json descriptionsJson(const recDesTable& table, const recTypeTable* names) {
    json types = json::array();
    for (size_t t = 0; t < table.types.size(); ++t) {
        const typeDes* des = table.types[t].get();
        if (des == nullptr) {
            continue;
        }
        json entry = slotJson(t, names);
        entry["recSize"] = des->recSize;
        entry["nFields"] = des->nFields;
        entry["nLinks"] = des->nLinks;
        entry["linkFields"] = des->linkFields;
        json fields = json::array();
        for (size_t k = 0; k < des->fields.size(); ++k) {
            // Fields keep their position instead: a missing description becomes null, so element k
            // of the array stays field k.
            fields.push_back(des->fields[k] ? fieldJson(k, *des->fields[k]) : json(nullptr));
        }
        entry["fields"] = std::move(fields);
        types.push_back(std::move(entry));
    }
    return json{{"kind", "recordDescriptions"}, {"count", table.count}, {"recordTypes", types}};
}

json globalMenusJson(const globalMenuTable& table) {
    json menus = json::array();
    for (size_t i = 0; i < table.menus.size(); ++i) {
        // Unlike the tables kept per record type, an empty slot gets an entry here too, with null
        // choices, so the name belonging to that menu number still appears.
        json entry{{"index", i}, {"name", nameOrNull(globalMenuName(static_cast<int64_t>(i)))}};
        entry["choices"] = table.menus[i] ? choicesJson(*table.menus[i]) : json(nullptr);
        menus.push_back(std::move(entry));
    }
    return json{{"kind", "globalMenus"}, {"count", table.count}, {"menus", menus}};
}

json recordMenusJson(const recMenusTable& table, const recTypeTable* names) {
    json types = json::array();
    for (size_t t = 0; t < table.types.size(); ++t) {
        if (const recMenus* menus = table.types[t].get()) {
            json entry = slotJson(t, names);
            json list = json::array();
            for (const auto& menu : menus->menus) {
                // Null holds the place of a missing menu, because menuJson refers to these menus
                // by number through menuIndex.
                list.push_back(menu ? choicesJson(*menu) : json(nullptr));
            }
            entry["menus"] = std::move(list);
            types.push_back(std::move(entry));
        }
    }
    return json{{"kind", "recordTypeMenus"}, {"count", table.count}, {"recordTypes", types}};
}

json deviceChoicesJson(const devMenuTable& table, const recTypeTable* names) {
    json types = json::array();
    for (size_t t = 0; t < table.types.size(); ++t) {
        if (const devMenu* menu = table.types[t].get()) {
            json entry = slotJson(t, names);
            json list = json::array();
            for (const auto& option : menu->options) {
                if (!option) {
                    // The null keeps later choices at their own numbers: with option 1 missing,
                    // option 2 is still the third element.
                    list.push_back(nullptr);
                    continue;
                }
                list.push_back(json{{"text", fileText(option->text)},
                                    {"linkType", nameOrNull(linkTypeName(option->linkType))},
                                    {"linkTypeCode", option->linkType}});
            }
            entry["choices"] = std::move(list);
            types.push_back(std::move(entry));
        }
    }
    return json{{"kind", "deviceChoices"}, {"count", table.count}, {"recordTypes", types}};
}

json textsJson(const std::vector<const char*>& texts) {
    json out = json::array();
    for (const char* text : texts) {
        out.push_back(fileText(text));
    }
    return out;
}

json deviceSupportJson(const devSupTable& table, const recTypeTable* names) {
    json types = json::array();
    for (size_t t = 0; t < table.types.size(); ++t) {
        if (const devSupList* list = table.types[t].get()) {
            json entry = slotJson(t, names);
            entry["modules"] = textsJson(list->names);
            types.push_back(std::move(entry));
        }
    }
    return json{{"kind", "deviceSupport"}, {"recordTypes", types}};
}

// Gives the name and item count of a table but not its items; a missing table stays in the array
// as null.
json namedTablesJson(const valTableList& list) {
    json tables = json::array();
    for (const auto& table : list.tables) {
        tables.push_back(table ? json{{"name", fileText(table->name)}, {"items", table->count}}
                               : json(nullptr));
    }
    return json{{"kind", "namedTables"}, {"count", list.count}, {"tables", tables}};
}

// Gives the totals of a record section. The function of the same name in recordViews.cpp is a
// separate one that lists the records and their fields.
json recordsJson(const dbRecordSectionFacts& facts, const recTypeTable* names) {
    const size_t slot =
        facts.recTypeIndex >= 0 ? static_cast<size_t>(facts.recTypeIndex) : SIZE_MAX;
    return json{{"kind", "records"},
                {"recordType", slotJson(slot, names)},
                {"recSize", facts.recSize},
                {"images", facts.images},
                {"records", facts.records}};
}

// The lambdas spell out json as return type because std::visit needs one common type, and the
// nullptr of the first would otherwise be deduced as std::nullptr_t. The held pointers are
// followed without a test, so a section with nothing to show must hold std::monostate and not a
// null table pointer.
json contentsJson(const dbSectionReport& section) {
    const recTypeTable* names = section.typeNames;
    return std::visit(
        overloads{
            [](std::monostate) -> json { return nullptr; }, // nothing usable to show
            [](const recTypeTable* held) -> json {
                return json{{"kind", "recordTypeNames"},
                            {"count", held->count},
                            {"names", textsJson(held->names)}};
            },
            [&](const recDesTable* held) -> json { return descriptionsJson(*held, names); },
            [](const globalMenuTable* held) -> json { return globalMenusJson(*held); },
            [](const choiceList* held) -> json {
                return json{{"kind", "conversionMenu"}, {"choices", choicesJson(*held)}};
            },
            [&](const recMenusTable* held) -> json { return recordMenusJson(*held, names); },
            [&](const devMenuTable* held) -> json { return deviceChoicesJson(*held, names); },
            [&](const devSupTable* held) -> json { return deviceSupportJson(*held, names); },
            [](const valTableList* held) -> json { return namedTablesJson(*held); },
            [](const driverTable* held) -> json {
                return json{
                    {"kind", "drivers"}, {"count", held->count}, {"names", textsJson(held->names)}};
            },
            [](const dbSummaryText& held) -> json {
                return json{{"kind", "summary"}, {"text", fileText(held.text)}};
            },
            [&](const dbRecordSectionFacts& held) -> json { return recordsJson(held, names); },
        },
        section.contents);
}

json problemJson(const dbFileProblem& problem) {
    // A negative section marks a problem that belongs to no section. It becomes null so that a
    // script does not take it for an index.
    return json{{"section", problem.section >= 0 ? json(problem.section) : json(nullptr)},
                {"offset", problem.fileOffset},
                {"status", problem.status},
                {"statusName", nameOrNull(errStatusName(problem.status))},
                {"readerStops", problem.refused},
                {"message", fileText(problem.message.c_str())}};
}

} // namespace

json fileText(const char* text) {
    // Keeps an absent text apart from an empty one: a null pointer gives JSON null, while an empty
    // string goes on to jsonText.
    if (text == nullptr) {
        return nullptr;
    }
    return jsonText(text);
}

void addVerdict(json& out, const dbFileWalk& walk) {
    static constexpr const char* verdicts[] = {"clean", "problems", "unreadable"};
    const int status = verdictOf(walk);
    // status is used as the array index, so verdictOf must return 0, 1 or 2: 1 gives "problems"
    // together with exitStatus 1. Another status value would first need its word in the array.
    out["verdict"] = verdicts[status];
    out["exitStatus"] = status;
    out["readerAccepts"] = walk.readerStatus == 0;
    out["readerStatus"] = walk.readerStatus;
}

json sectionsJson(const inspection& file) {
    const dbFileWalk& walk = file.walk;
    json out{{"file", fileText(file.path.c_str())}, {"size", walk.size}};
    addVerdict(out, walk);
    json sections = json::array();
    for (size_t i = 0; i < walk.sections.size(); ++i) {
        const dbSectionReport& section = walk.sections[i];
        sections.push_back(json{{"index", i},
                                {"offset", section.offset},
                                {"type", section.type},
                                {"typeName", nameOrNull(sectionTypeName(section.type))},
                                {"length", section.length},
                                {"fate", fateName(section.fate)},
                                {"contents", contentsJson(section)}});
    }
    out["sections"] = std::move(sections);
    json problems = json::array();
    for (const dbFileProblem& problem : walk.problems) {
        problems.push_back(problemJson(problem));
    }
    out["problems"] = std::move(problems);
    json notes = json::array();
    for (const dbFileNote& note : walk.notes) {
        notes.push_back(json{{"offset", note.fileOffset}, {"message", note.message}});
    }
    out["notes"] = std::move(notes);
    // Offset 0 counts as a stopping point, so the test is for a negative value, which means the
    // walk did not stop early.
    out["stoppedAt"] = walk.stoppedAt >= 0 ? json(walk.stoppedAt) : json(nullptr);
    return out;
}
