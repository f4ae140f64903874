// dbCommon.dbd and the <type>Record.dbd files: which fields get a block and
// which menus a statement, derived from the record description, its menus
// and its header; each block is then compared attribute by attribute.
#include "compareFields.h"
#include "compareMenu.h"
#include "compareSupport.h"
#include "headerDeclarations.h"

#include "dbModel.h"
#include "dbNames.h"

#include <cstring>
#include <map>
#include <string>

namespace verify {

using namespace detail;

namespace {

// The text up to the first blank from its second character on: a field name
// loses the blanks that pad it to four characters.
std::string cutAtPadding(std::string text) {
    // Searching from index 1 keeps a leading blank: "VAL " becomes "VAL", while " AB " becomes "
    // AB".
    const std::size_t blank = text.find(' ', 1);
    if (blank != std::string::npos) {
        text.resize(blank);
    }
    return text;
}

// The name with any padding blanks still on it; the read is bounded by the array size, so a name
// that fills the array needs no terminator.
std::string storedName(const fldDes& field) {
    return std::string(fixedText(field.fldName, sizeof field.fldName));
}

// Five bytes take in the terminating NUL, so "FLNK" matches but a longer name that starts with it
// does not.
bool isFlnk(const fldDes& field) {
    return std::memcmp(field.fldName, "FLNK", 5) == 0;
}

// The record type index the generator writes: the first slot from 1 on with
// that name; in common mode, with the name of the first named slot (slot 0
// included), which the lookup then finds from slot 1 on.
int recordTypeIndex(const dbRoot& root, std::string_view name, bool common) {
    if (!root.recType) {
        return -1;
    }
    const std::vector<const char*>& names = root.recType->names;
    std::string_view wanted = name;
    // With slots {null, "ai", "ao"} the wanted name is "ai" and the result 1. A name found in slot
    // 0 gives a result only if a later slot repeats it.
    if (common) {
        wanted = {};
        for (const char* slot : names) {
            if (slot != nullptr) {
                wanted = slot;
                break;
            }
        }
        // A null data pointer means no slot had a name; a slot holding an empty string would leave
        // it non-null.
        if (wanted.data() == nullptr) {
            return -1;
        }
    }
    // Slot 0 is never returned, which lets the caller treat every index not above 0 as "no such
    // type".
    for (std::size_t index = 1; index < names.size(); ++index) {
        if (names[index] != nullptr && wanted == names[index]) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// A record type menu the rule writes: its index, its name and its choices.
struct expectedMenu {
    // Position in the record type's own menu list, the number a field's menuIndex refers to.
    std::size_t index;
    std::string name;
    // Not owned: points into the description under root, which must outlive this entry.
    const choiceList* choices;
};

// The record type's menus that a field uses, named after the first such field.
std::vector<expectedMenu> expectedMenus(const dbRoot& root, std::size_t typeIndex,
                                        const typeDes& type, std::string_view recordType) {
    std::vector<expectedMenu> menus;
    if (!root.choiceRec || typeIndex >= root.choiceRec->types.size() ||
        !root.choiceRec->types[typeIndex]) {
        return menus;
    }
    const recMenus& own = *root.choiceRec->types[typeIndex];
    // The outer loop runs over menus, not fields, so the result is in menu index order, and that
    // is the order the statements are expected in. A menu no field refers to gets no entry.
    for (std::size_t index = 0; index < own.menus.size(); ++index) {
        if (!own.menus[index]) {
            continue;
        }
        for (const std::unique_ptr<fldDes>& field : type.fields) {
            if (field && field->fieldType == DBF_MENU_RECORD && field->menuIndex >= 0 &&
                static_cast<std::size_t>(field->menuIndex) == index) {
                // For record type "ai" and first field "LINR" the menu is named "aiLINR". The
                // break below keeps a second field with the same menu from adding it again.
                menus.push_back(
                    expectedMenu{index, cutAtPadding(std::string(recordType) + storedName(*field)),
                                 own.menus[index].get()});
                break;
            }
        }
    }
    return menus;
}

// The fields that get a block, with what their blocks must say. A field
// without access and without a declaration is left out, by rule; its
// absence is no difference.
struct expectedFields {
    std::vector<expectedField> fields;
    bool headerUsable = true; // false when a field without access met a header with no struct line
};

// Walks the description in order and fills in what compareField needs. The common file takes the
// fields from the start up to and including FLNK, a record type file those after it. menuNames
// maps a menu index to the name expectedMenus gave it, so it has to be built first.
expectedFields fieldsWritten(const typeDes& type, bool common, const headerDeclarations& header,
                             const std::map<std::size_t, std::string>& menuNames) {
    expectedFields expected;
    const auto& fields = type.fields;
    std::size_t first = 0;
    if (!common) {
        // Starts out past the end: without an FLNK field a record type file is expected to hold no
        // fields at all.
        first = fields.size();
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (fields[index] && isFlnk(*fields[index])) {
                first = index + 1;
                break;
            }
        }
    }
    for (std::size_t index = first; index < fields.size(); ++index) {
        const fldDes* field = fields[index].get();
        if (field == nullptr) {
            continue;
        }
        expectedField block{.description = field, .name = cutAtPadding(storedName(*field))};
        if (field->fieldType == DBF_NOACCESS) {
            // The header is searched with the stored name, blanks included; only the block's own
            // name is cut.
            const headerLookup found = header.find(storedName(*field));
            // Without a struct line no declaration can be looked up, so the walk ends here and the
            // caller drops the partial list.
            if (found.found == headerLookup::kind::noStruct) {
                expected.headerUsable = false;
                return expected;
            }
            if (found.found != headerLookup::kind::declared) {
                continue;
            }
            block.declaration = found.text;
        }
        const int menuIndex = field->menuIndex;
        // The range is checked before the table is indexed; an index outside it leaves menu empty,
        // which stands for a menu without a name.
        if (field->fieldType == DBF_MENU_GLOBAL && menuIndex >= 0 &&
            menuIndex < GLOBAL_MENU_COUNT) {
            block.menu = globalMenuNames[menuIndex];
        } else if (field->fieldType == DBF_MENU_CONVERT) {
            // This type has one fixed menu, so menuIndex plays no part.
            block.menu = "menuConvert";
        } else if (field->fieldType == DBF_MENU_RECORD && menuIndex >= 0) {
            const auto named = menuNames.find(static_cast<std::size_t>(menuIndex));
            if (named != menuNames.end()) {
                block.menu = named->second;
            }
        }
        expected.fields.push_back(std::move(block));
        // Tested after the push, so FLNK is itself the last common field.
        if (common && isFlnk(*field)) {
            break;
        }
    }
    return expected;
}

void compareFieldList(std::span<const asciiField> written, const std::vector<expectedField>& source,
                      std::string_view recordType, uint32_t frameLine,
                      differenceList& differences) {
    // Two swapped fields come out as one extra and one missing: source A, B against written B, A
    // gives extra B, the pair A, then missing B.
    const std::vector<pairing> steps =
        pairInOrder(source.size(), written.size(), [&](std::size_t s, std::size_t w) {
            return source[s].name == written[w].name.value();
        });
    for (const pairing& step : steps) {
        if (!step.written) {
            const expectedField& field = source[*step.source];
            // A field that is not there has no line, so the enclosing statement's line is used, or
            // 0 for the common file, which has no such statement.
            differences.add(frameLine, "field " + field.name + " of " + std::string(recordType),
                            "field " + field.name, "no such field");
        } else if (!step.source) {
            const asciiField& field = written[*step.written];
            differences.add(field.position.line, "field of " + std::string(recordType),
                            "no such field", "field " + std::string(field.name.value()));
        } else {
            // The pair may carry different names, when neither name was found nearby, so
            // compareField cannot assume they agree.
            compareField(written[*step.written], source[*step.source], recordType, differences);
        }
    }
}

} // namespace

// Works in two halves: first what the file must hold is derived from root and header, then the
// parsed file is compared with it. Each early return hands back the differences gathered so far,
// and later steps rely on the checks before them.
verification verifyRecordTypeFile(const dbRoot& root, std::string_view recordType,
                                  std::string_view header, std::string_view text,
                                  std::string_view fileName) {
    const bool common = recordType == "dbCommon";
    const std::string name(recordType);
    differenceList differences(!fileName.empty() ? std::string(fileName)
                               : common          ? std::string("dbCommon.dbd")
                                                 : name + "Record.dbd");
    // A failed read is recorded but does not end the function yet, so problems in the description
    // or header are still reported beside it.
    const std::optional<dbAsciiFile> file = readOutput(text, differences.file(), differences);

    const int typeIndex = recordTypeIndex(root, recordType, common);
    const typeDes* type = nullptr;
    // The names and the descriptions are separate lists, so an index found in one is checked
    // against the size of the other.
    if (typeIndex > 0 && root.recDes &&
        static_cast<std::size_t>(typeIndex) < root.recDes->types.size()) {
        type = root.recDes->types[static_cast<std::size_t>(typeIndex)].get();
    }
    if (type == nullptr) {
        differences.add(0, "record type " + name,
                        typeIndex > 0 ? "no record description" : "no such record type",
                        "a record type file");
        return differences.take();
    }

    const std::vector<expectedMenu> menus =
        common ? std::vector<expectedMenu>{}
               : expectedMenus(root, static_cast<std::size_t>(typeIndex), *type, recordType);
    std::map<std::size_t, std::string> menuNames;
    for (const expectedMenu& menu : menus) {
        // Menu names must be known before fieldsWritten runs, since a field's block names its
        // menu. The common file leaves the map empty.
        menuNames.emplace(menu.index, menu.name);
    }
    const headerDeclarations declarations(header);
    const expectedFields expected = fieldsWritten(*type, common, declarations, menuNames);
    if (!expected.headerUsable) {
        differences.add(0, "header of " + name, "no line holding \"struct \"",
                        "a record type file");
        return differences.take();
    }
    // From here on the parsed file is needed; the read error is already in the list.
    if (!file) {
        return differences.take();
    }

    if (common) {
        checkOnly(*file, {.commonFields = true}, differences);
        compareFieldList(file->commonFields(), expected.fields, recordType, 0, differences);
        return differences.take();
    }

    checkOnly(*file, {.menus = true, .recordTypes = true}, differences);
    const std::span<const asciiMenu> writtenMenus = file->menus();
    const std::vector<pairing> menuSteps =
        pairInOrder(menus.size(), writtenMenus.size(), [&](std::size_t s, std::size_t w) {
            return menus[s].name == writtenMenus[w].name.value();
        });
    for (const pairing& step : menuSteps) {
        if (!step.written) {
            differences.add(0, "menu " + menus[*step.source].name,
                            "menu " + menus[*step.source].name, "no such menu");
        } else if (!step.source) {
            differences.add(writtenMenus[*step.written].position.line, "menu of " + name,
                            "no such menu",
                            "menu " + std::string(writtenMenus[*step.written].name.value()));
        } else {
            const expectedMenu& menu = menus[*step.source];
            // The prefix is the menu name plus an underscore, so menu "aiLINR" with choice "NO"
            // expects the identifier "aiLINR_NO".
            compareMenu(writtenMenus[*step.written], menu.name, menu.name + "_", *menu.choices,
                        differences);
        }
    }

    const std::span<const asciiRecordType> types = file->recordTypes();
    if (types.empty()) {
        differences.add(0, "recordtype " + name, "recordtype " + name, "no recordtype statement");
        return differences.take();
    }
    // Only the first statement is compared in full; further ones are reported as surplus at the
    // end.
    const asciiRecordType& written = types.front();
    const uint32_t frameLine = written.position.line;
    if (written.name.value() != recordType) {
        differences.add(frameLine, "recordtype name", name, std::string(written.name.value()));
    }
    // Exactly one include is accepted. The size is tested first, so front() is not reached on an
    // empty list.
    if (written.includes.size() != 1 || written.includes.front().file.value() != "dbCommon.dbd") {
        std::string includes;
        for (const asciiInclude& include : written.includes) {
            includes += (includes.empty() ? "" : ", ") + shown(include.file.value());
        }
        differences.add(frameLine, "recordtype " + name + ": include", "include \"dbCommon.dbd\"",
                        includes.empty() ? "no include" : includes);
    }
    compareFieldList(written.fields, expected.fields, recordType, frameLine, differences);
    for (std::size_t extra = 1; extra < types.size(); ++extra) {
        differences.add(types[extra].position.line, "recordtype statement", "one record type",
                        "another recordtype " + std::string(types[extra].name.value()));
    }
    return differences.take();
}

} // namespace verify
