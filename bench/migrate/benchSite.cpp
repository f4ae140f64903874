/*
 * Builds one list of fields and uses it twice: as record descriptions inside the binary
 * definition, and as the text of C structs. writeSite drives the work. It joins the common fields
 * to the generated ones, fills the per-type tables, hands them to the file builder and then writes
 * the headers. Since both outputs come from the same field list in the same order, struct members
 * and described fields agree. The output depends only on the number of record types, so repeated
 * runs generate the same content.
 */
#include "benchSite.h"

#include "kymsdrBuilder.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace migrateBench {

namespace {

namespace fs = std::filesystem;

// One field of the generated record types, with its C declaration.
struct benchField {
    std::string name;
    int16_t fieldType;
    const char* cType; // for the header
    int16_t menuIndex = 0;
    int16_t size = 0;
};

// NAME to FLNK, the common fields; TIME has no access.
const std::vector<benchField>& commonFields() {
    // Values left out at the end of an entry are zero, so only SCAN has a menu index here, and
    // only NAME and DESC have a size.
    static const std::vector<benchField> fields = {
        {"NAME", 0, "char", 0, 29}, {"DESC", 0, "char", 0, 29}, {"SCAN", 10, "unsigned short", 1},
        {"DTYP", 13, "short"},      {"TIME", 17, "TS_STAMP"},   {"FLNK", 16, "struct link"},
    };
    return fields;
}

// The record type's own fields: a value, an input link, then thirty fields
// cycling through the numeric, text, record menu and no-access types.
std::vector<benchField> ownFields() {
    std::vector<benchField> fields = {{"VAL", 8, "double"}, {"INP", 14, "struct link"}};
    // types and cTypes are parallel, both indexed by kind, so an entry added to one needs its
    // partner in the other and a change to the modulus 10 below.
    const int16_t types[] = {5, 7, 3, 4, 8, 0, 12, 17, 6, 1};
    const char* const cTypes[] = {"long", "float",          "short",  "unsigned short", "double",
                                  "char", "unsigned short", "void *", "unsigned long",  "char"};
    for (int i = 0; i < 30; ++i) {
        char name[8];
        (void)std::snprintf(name, sizeof name, "F%03d", i);
        const int kind = i % 10;
        // Only kind 5, the text field, gets a size: F005, F015 and F025 become char arrays of 40.
        // A zero size makes headerOf write a plain member.
        fields.push_back(
            {name, types[kind], cTypes[kind], 0, static_cast<int16_t>(kind == 5 ? 40 : 0)});
    }
    return fields;
}

// Changes only A to Z, whatever the locale, so F005 becomes the member name f005.
std::string lowerCase(std::string text) {
    for (char& character : text) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return text;
}

// Every field in a 48-byte slot, room for the largest value (a link).
kymsdr::recordTypeSpec recordTypeOf(const std::vector<benchField>& fields) {
    kymsdr::recordTypeSpec type;
    int16_t offset = 0;
    for (const benchField& field : fields) {
        type.fields.emplace_back(kymsdr::fieldSpec{.prompt = "Generated " + field.name,
                                                   .name = field.name,
                                                   .offset = offset,
                                                   .size = field.size,
                                                   .fieldType = field.fieldType,
                                                   .menuIndex = field.menuIndex,
                                                   .promptGroup = 1,
                                                   .interest = 1});
        // Six common and 32 own fields reach 38 * 48 = 1824. An int16_t offset has room for 682
        // such slots.
        offset = static_cast<int16_t>(offset + 48);
    }
    type.recSize = offset;
    return type;
}

// Writes one member per field in list order. NAME with size 29 gives "char name[29];", with tabs
// between type and name.
std::string headerOf(const std::string& structName, const std::vector<benchField>& fields) {
    std::string header = "#include \"dbCommon.h\"\ntypedef struct " + structName + " {\n";
    for (const benchField& field : fields) {
        header += '\t';
        header += field.cType;
        header += "\t\t";
        header += lowerCase(field.name);
        if (field.size > 0) {
            header += '[';
            header += std::to_string(field.size);
            header += ']';
        }
        header += ";\n";
    }
    return header + "} " + structName + ";\n";
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes the buffer, so a late write error shows up before the check. A failed open
    // also sets the fail state, and the one test covers both.
    file.close();
    return !file.fail();
}

} // namespace

std::string recordTypeName(int index) {
    // The three digits are a minimum: index 7 gives bt007 and index 1000 gives bt1000.
    char name[16];
    (void)std::snprintf(name, sizeof name, "bt%03d", index);
    return name;
}

bool writeSite(const fs::path& folder, int recordTypes) {
    std::vector<benchField> fields = commonFields();
    const std::vector<benchField> own = ownFields();
    fields.insert(fields.end(), own.begin(), own.end());

    // Slot 0 of all five tables is empty, so record type `index` sits at index + 1 in each. The
    // loop must add exactly one entry to every table per pass to keep them aligned.
    kymsdr::textList names = {std::nullopt};
    std::vector<std::optional<kymsdr::recordTypeSpec>> descriptions = {std::nullopt};
    kymsdr::recordMenusTable menus = {std::nullopt};
    kymsdr::deviceChoiceTable choices = {std::nullopt};
    kymsdr::deviceSupportTable support = {std::nullopt};
    for (int index = 0; index < recordTypes; ++index) {
        const std::string name = recordTypeName(index);
        names.emplace_back(name);
        descriptions.emplace_back(recordTypeOf(fields));
        menus.emplace_back(kymsdr::menuList{kymsdr::textList{"Off", "On", "Automatic mode"}});
        // The two choices and the two support names below are added in the same order, soft first
        // and VME second.
        choices.emplace_back(kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "Soft Channel"},
                                                   kymsdr::devChoiceSpec{2, "VME card " + name}});
        support.emplace_back(kymsdr::textList{"devSoft" + name, "devVme" + name});
    }
    kymsdr::menuList globalMenus;
    for (int menu = 0; menu < 11; ++menu) {
        // The third choice carries the menu's number, so no two of the eleven menus are equal.
        globalMenus.emplace_back(kymsdr::textList{"NO", "YES", "choice " + std::to_string(menu)});
    }

    kymsdr::fileBuilder file;
    file.typeNames(names);
    file.recordDescriptions(descriptions);
    file.globalMenus(globalMenus);
    file.convMenu({"NO CONVERSION", "LINEAR"});
    file.recordTypeMenus(menus);
    file.deviceChoices(choices);
    file.deviceSupport(support);
    file.drivers({"drvVme", "drvAb", "drvCamac"});
    file.summary("generated site");

    std::error_code code;
    // Creates `folder` as well, so it must come before the definition is written. With the error
    // code, a failure returns false instead of throwing.
    fs::create_directories(folder / "include", code);
    if (code || !file.writeTo((folder / "site.kymsdr").string())) {
        return false;
    }
    if (!writeText(folder / "include" / "dbCommon.h", headerOf("dbCommon", commonFields()))) {
        return false;
    }
    std::vector<benchField> recordHeaderFields = commonFields();
    recordHeaderFields.insert(recordHeaderFields.end(), own.begin(), own.end());
    for (int index = 0; index < recordTypes; ++index) {
        const std::string name = recordTypeName(index);
        if (!writeText(folder / "include" / (name + "Record.h"),
                       headerOf(name + "Record", recordHeaderFields))) {
            // Stops at the first failure and leaves the files already written in place.
            return false;
        }
    }
    return true;
}

} // namespace migrateBench
