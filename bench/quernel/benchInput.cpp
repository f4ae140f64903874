/*
 * Builds the benchmark's two input files from one rule, hasNoAccess, which decides by index which
 * of the record type's own fields have no access. benchType turns the rule into field
 * descriptions, and benchHeader turns it into pointer declarations by way of noAccessNames, so
 * each such field has its line in the header. A change to the rule or to the naming therefore
 * reaches both files.
 */
#include "benchInput.h"

#include "kymsdrBuilder.h"

#include <cstdio>
#include <fstream>

namespace quernelBench {

namespace {

constexpr int16_t noAccess = 17;
constexpr int commonCount = 3; // NAME, DESC, FLNK
constexpr int ownCount = fieldCount - commonCount;

// Spreads exactly noAccessCount of the record type's own fields evenly.
bool hasNoAccess(int index) {
    // The quotient grows by at most 1 per step, since 150 is less than 297, and ends at 150, so
    // exactly 150 indexes pass. Index 0 compares 0 with 0 and fails, index 1 compares 1 with 0 and
    // passes; 97 and 98 pass in a row.
    return (index + 1) * noAccessCount / ownCount != index * noAccessCount / ownCount;
}

std::string ownFieldName(int index) {
    char name[16];
    (void)std::snprintf(name, sizeof name, "F%03d", index);
    return name;
}

kymsdr::recordTypeSpec benchType() {
    std::vector<kymsdr::fieldSpec> fields = {
        {.prompt = "Record Name", .name = "NAME", .size = 29, .special = 1, .fieldType = 0},
        {.prompt = "Descriptor", .name = "DESC", .size = 29, .fieldType = 0, .promptGroup = 1},
        {.prompt = "Forward Process Link", .name = "FLNK", .fieldType = 16, .promptGroup = 12},
    };
    // After FLNK about every other field has no access; the rest cycle through the other types.
    for (int index = 0; index < ownCount; ++index) {
        kymsdr::fieldSpec field{.prompt = "Bench field",
                                .name = ownFieldName(index),
                                .promptGroup = static_cast<int16_t>(index % 26),
                                .interest = static_cast<int16_t>(index % 3)};
        if (hasNoAccess(index)) {
            field.fieldType = noAccess;
        } else {
            // The remainder stays within 0 to 16, so it cannot produce noAccess; indexes 0, 2 and
            // 4 get types 0, 1 and 2.
            field.fieldType = static_cast<int16_t>((index / 2) % noAccess);
            field.menuIndex = static_cast<int16_t>(field.fieldType == 12 ? 0 : index % 11);
            field.size = static_cast<int16_t>(field.fieldType == 0 ? 40 : 0);
            field.initial = kymsdr::initialUshort(static_cast<uint16_t>(index));
        }
        fields.push_back(field);
    }
    kymsdr::recordTypeSpec type;
    int offset = 32;
    for (kymsdr::fieldSpec& field : fields) {
        // Slots of 48 bytes from 32 on: 300 fields end at 14432. With more than 681 fields the end
        // would not fit int16_t.
        field.offset = static_cast<int16_t>(offset);
        offset += 48;
        type.fields.emplace_back(field);
    }
    type.recSize = static_cast<int16_t>(offset);
    return type;
}

std::string benchHeader() {
    std::string header = "#include \"dbCommon.h\"\ntypedef struct benchRecord {\n";
    char line[96];
    // Two opening lines, 19847 fillers, 150 pointers and the closing line make 20000.
    const int filler = headerLines - 3 - noAccessCount;
    for (int index = 0; index < filler; ++index) {
        (void)std::snprintf(line, sizeof line, "\tlong\t\tfill%05d;\t/* filler %d */\n", index,
                            index);
        header += line;
    }
    for (std::string name : noAccessNames()) {
        name[0] = 'f';
        (void)std::snprintf(line, sizeof line, "\tvoid\t\t*%s;\t/* no access */\n", name.c_str());
        header += line;
    }
    return header + "} benchRecord;\n";
}

} // namespace

std::vector<std::string> noAccessNames() {
    std::vector<std::string> names;
    for (int index = 0; index < ownCount; ++index) {
        if (hasNoAccess(index)) {
            names.push_back(ownFieldName(index));
        }
    }
    return names;
}

bool writeBenchInput(const std::filesystem::path& directory) {
    kymsdr::fileBuilder file;
    // The empty first entry puts bench at record type index 1 in all three tables.
    file.typeNames({std::nullopt, recordTypeName});
    file.recordDescriptions({std::nullopt, benchType()});
    file.recordTypeMenus({std::nullopt, kymsdr::menuList{kymsdr::textList{"NO", "YES"}}});
    if (!file.writeTo((directory / "bench.kymsdr").string())) {
        return false;
    }
    std::ofstream header(directory / "benchRecord.h", std::ios::binary | std::ios::trunc);
    header << benchHeader();
    // Flushing first lets a failed write show in the stream's state.
    return static_cast<bool>(header.flush());
}

} // namespace quernelBench
