// Sections of record type names (0) and record descriptions (2).
//
// Type names body:   0 count N (signed), 4 offset of N name offsets (0 = empty slot).
// Descriptions body: 0 count (signed, at most N), 4 offset of count typeDes offsets.
// typeDes (24 bytes): 0 recSize, 2 nFields F, 4 unused, 6 nLinks L (all signed 16-bit),
//   8 offset of L field indices (16-bit), 12 offset of F packed names (32-bit),
//   16 offset of F field indices (16-bit), 20 offset of F fldDes offsets (0 = none).
// fldDes (64 bytes): 0 prompt[24], 24 fldName[5], 30 offset, 32 size, 34 special,
//   36 fieldType, 38 ppFlag, 40 menuIndex, 42 hexBase, 44 promptGroup, 50 interest,
//   52 accessLevel (signed 16-bit each), 56 initial[8].
#include "read/sectionHandlers.h"
#include "read/sectionSteps.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t typeDesSize = 24;
constexpr uint32_t fldDesSize = 64;

// Copies a fixed-width text member, which must hold its NUL.
template <size_t Width>
std::optional<sectionProblem> copyFixedText(const sectionReader& reader,
                                            std::span<const uint8_t, Width> bytes, uint32_t offset,
                                            char (&out)[Width], const char* what, int64_t index) {
    if (std::memchr(bytes.data(), '\0', Width) == nullptr) {
        return reader.problem(offset, sectionReader::label(what, index) + " is not NUL-terminated");
    }
    std::memcpy(out, bytes.data(), Width);
    return std::nullopt;
}

decoded<std::unique_ptr<fldDes>> decodeField(sectionReader& reader, uint32_t at, int64_t index) {
    const auto view = reader.structure<fldDesSize>(at, "field description", index);
    if (!view) {
        return view.problem();
    }
    auto field = std::make_unique<fldDes>();
    if (auto found = copyFixedText(reader, view->bytes<0, 24>(), at, field->prompt,
                                   "prompt of field", index)) {
        return std::move(*found);
    }
    if (auto found = copyFixedText(reader, view->bytes<24, 5>(), at + 24, field->fldName,
                                   "name of field", index)) {
        return std::move(*found);
    }
    field->offset = view->i16<30>();
    field->size = view->i16<32>();
    field->special = view->i16<34>();
    field->fieldType = view->i16<36>();
    field->ppFlag = view->i16<38>();
    field->menuIndex = view->i16<40>();
    field->hexBase = view->i16<42>();
    field->promptGroup = view->i16<44>();
    field->interest = view->i16<50>();
    field->accessLevel = view->i16<52>();
    const auto initial = view->bytes<56, sizeof field->initial>();
    std::memcpy(field->initial, initial.data(), initial.size());
    return field;
}

template <typename Element> std::vector<Element> elementsOf(const arrayView<Element>& view) {
    return std::vector<Element>(view.begin(), view.end());
}

decoded<std::unique_ptr<typeDes>> decodeTypeDes(sectionReader& reader, uint32_t at, int64_t slot) {
    const auto view = reader.structure<typeDesSize>(at, "record description", slot);
    if (!view) {
        return view.problem();
    }
    auto des = std::make_unique<typeDes>();
    des->recSize = view->i16<0>();
    des->nFields = view->i16<2>();
    des->nLinks = view->i16<6>();
    const int nFields = std::max<int>(des->nFields, 0);
    const int nLinks = std::max<int>(des->nLinks, 0);
    const auto linkFields = reader.array<int16_t>(view->u32<8>(), nLinks,
                                                  "link field array of record description", slot);
    if (!linkFields) {
        return linkFields.problem();
    }
    const auto sortedNames = reader.array<uint32_t>(
        view->u32<12>(), nFields, "sorted name array of record description", slot);
    if (!sortedNames) {
        return sortedNames.problem();
    }
    const auto sortedIndex = reader.array<int16_t>(
        view->u32<16>(), nFields, "sorted index array of record description", slot);
    if (!sortedIndex) {
        return sortedIndex.problem();
    }
    const auto fields =
        reader.array<uint32_t>(view->u32<20>(), nFields, "field array of record description", slot);
    if (!fields) {
        return fields.problem();
    }
    des->linkFields = elementsOf(*linkFields);
    des->sortedNames = elementsOf(*sortedNames);
    des->sortedIndex = elementsOf(*sortedIndex);
    if (auto found = decodeEntries(*fields, des->fields, [&](uint32_t fieldAt, int64_t k) {
            return decodeField(reader, fieldAt, k);
        })) {
        return std::move(*found);
    }
    return des;
}

decoded<std::unique_ptr<recTypeTable>> decodeTypeNames(sectionReader& reader,
                                                       const dbRoot& /*root*/) {
    auto table = std::make_unique<recTypeTable>();
    const decoded<int32_t> count = reader.i32(0, "record type count");
    if (!count) {
        return count.problem();
    }
    table->count = *count;
    const auto names =
        reader.offsets(4, table->count, "record type name array offset", "record type name array");
    if (!names) {
        return names.problem();
    }
    decoded<std::vector<const char*>> texts = decodeTexts(reader, *names, "record type name");
    if (!texts) {
        return texts.problem();
    }
    table->names = texts.take();
    return table;
}

// The record lists come with the record type names: one empty slot per type.
void makeRecordLists(dbRoot& root) {
    auto lists = std::make_unique<recListTable>();
    lists->count = root.recType->count;
    lists->lists.resize(root.recType->names.size());
    root.recLists = std::move(lists);
}

decoded<std::unique_ptr<recDesTable>> decodeRecordDescriptions(sectionReader& reader,
                                                               const dbRoot& root) {
    auto table = std::make_unique<recDesTable>();
    const decoded<int32_t> count = reader.i32(0, "record description count");
    if (!count) {
        return count.problem();
    }
    table->count = *count;
    const auto descriptions = reader.offsets(4, table->count, "record description array offset",
                                             "record description array");
    if (!descriptions) {
        return descriptions.problem();
    }
    // The record lists have one slot per record type: a description beyond
    // them would belong to no record type.
    if (table->count > root.recType->count) {
        return reader.problem(0, "record description count " + std::to_string(table->count) +
                                     " exceeds the " + std::to_string(root.recType->count) +
                                     " record type slots");
    }
    if (auto found = decodeEntries(*descriptions, table->types, [&](uint32_t at, int64_t t) {
            return decodeTypeDes(reader, at, t);
        })) {
        return std::move(*found);
    }
    return table;
}

// Every record type with a description gets its (empty) record list.
void makeRecordListEntries(dbRoot& root) {
    const auto& types = root.recDes->types;
    for (size_t t = 0; t < types.size(); ++t) {
        if (types[t]) {
            auto list = std::make_unique<recList>();
            list->recSize = types[t]->recSize;
            list->recTypeIndex = static_cast<int32_t>(t);
            root.recLists->lists[t] = std::move(list);
        }
    }
}

} // namespace

const definitionSection<recTypeTable> typeNamesSection{SDR_TYPENAMES, &dbRoot::recType,
                                                       decodeTypeNames, makeRecordLists};
const definitionSection<recDesTable> recordDescriptionsSection{
    SDR_RECDES, &dbRoot::recDes, decodeRecordDescriptions, makeRecordListEntries};

int32_t adj_typeNames(sectionBody body, dbRoot* root) {
    return loadDefinition(typeNamesSection, body, root);
}

int32_t adj_dbRecDes(sectionBody body, dbRoot* root) {
    return loadDefinition(recordDescriptionsSection, body, root);
}
