/*
 * Makes tool input in two forms: binary definition files through the builder, and the text of a
 * recordtype statement. A field list from withCommonFields can go through laidOut, which fills in
 * offsets and recSize, and then into oneRecordType. The functions share no state.
 */
#include "quernelHarness.h"

#include <algorithm>

namespace quernelTest {

kymsdr::recordTypeSpec laidOut(std::vector<kymsdr::fieldSpec> fields) {
    constexpr int slot = 48; // room for any value, links included
    int offset = 32;         // behind the record name and its NUL
    kymsdr::recordTypeSpec type;
    for (kymsdr::fieldSpec& field : fields) {
        field.offset = static_cast<int16_t>(offset);
        // A wide field takes its own size instead of the slot: sizes 29, 48 and 60 give offsets
        // 32, 80 and 128 and a recSize of 188.
        offset += std::max<int>(slot, field.size);
        type.fields.emplace_back(field);
    }
    type.recSize = static_cast<int16_t>(offset);
    return type;
}

std::vector<kymsdr::fieldSpec> commonFields() {
    return {
        {.prompt = "Record Name",
         .name = "NAME",
         .size = 29,
         .special = 1,
         .fieldType = 0,
         .accessLevel = 1},
        {.prompt = "Descriptor",
         .name = "DESC",
         .size = 29,
         .fieldType = 0,
         .promptGroup = 1,
         .accessLevel = 1},
        {.prompt = "Forward Process Link",
         .name = "FLNK",
         .fieldType = 16,
         .promptGroup = 12,
         .accessLevel = 1},
    };
}

std::vector<kymsdr::fieldSpec> withCommonFields(const std::vector<kymsdr::fieldSpec>& own) {
    std::vector<kymsdr::fieldSpec> fields = commonFields();
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

kymsdr::fileBuilder oneRecordType(const std::string& name, const kymsdr::recordTypeSpec& type,
                                  const std::optional<kymsdr::menuList>& menus) {
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, name});
    // The empty first entry here matches the one in the type names, so that name, description and
    // menus meet at index 1.
    file.recordDescriptions({std::nullopt, type});
    // Without menus the file has no menu section at all, which differs from a section with an
    // empty entry.
    if (menus) {
        file.recordTypeMenus({std::nullopt, *menus});
    }
    return file;
}

std::string recordTypeText(const std::string& name, const std::string& blocks) {
    return "recordtype(" + name + ") {\n\tinclude \"dbCommon.dbd\" \n" + blocks + "}\n";
}

} // namespace quernelTest
