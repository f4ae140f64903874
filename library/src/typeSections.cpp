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
#include "sectionHandlers.h"
#include "sectionReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the bodies of the type name and record description sections into the tables root holds.
// Type names must come first: adj_dbRecDes refuses to run without root->recType, and it fills the
// record list slots that adj_typeNames made. Descriptions are read top down, from adj_dbRecDes
// through readTypeDes and readField to readFixedText; a null or false result travels back up until
// the handler returns reader.refuse(). Root changes only after the whole body has been read, so a
// refused section leaves it as it was.
constexpr uint32_t typeDesSize = 24;
constexpr uint32_t fldDesSize = 64;

// Copies a fixed-width text member, which must hold its NUL.
bool readFixedText(sectionReader& reader, uint32_t offset, char* out, uint32_t width,
                   const char* what, int64_t index) {
    const uint8_t* bytes = nullptr;
    if (!reader.bytes(offset, width, bytes, what, index)) {
        return false;
    }
    // The bounds check covers all width bytes; a NUL among them is what lets out be used as a C
    // string. fldName has 5 bytes, so a name of four characters passes and one of five is refused.
    if (std::memchr(bytes, '\0', width) == nullptr) {
        return reader.fail(sectionReader::label(what, index) + " is not NUL-terminated");
    }
    std::memcpy(out, bytes, width);
    return true;
}

bool readField(sectionReader& reader, uint32_t at, int64_t index, fldDes& field) {
    // Checks all 64 bytes at once, so the offsets added to at below stay inside the body. It also
    // charges 64 / 4 = 16 budget units per reference, even when several offsets name the same
    // description.
    if (!reader.array(at, 1, fldDesSize, "field description", index) ||
        !readFixedText(reader, at, field.prompt, sizeof field.prompt, "prompt of field", index) ||
        !readFixedText(reader, at + 24, field.fldName, sizeof field.fldName, "name of field",
                       index)) {
        return false;
    }
    const char* what = "field description";
    // Results are dropped from here on because the 64-byte check already covers these offsets.
    reader.i16(at + 30, field.offset, what, index);
    reader.i16(at + 32, field.size, what, index);
    reader.i16(at + 34, field.special, what, index);
    reader.i16(at + 36, field.fieldType, what, index);
    reader.i16(at + 38, field.ppFlag, what, index);
    reader.i16(at + 40, field.menuIndex, what, index);
    reader.i16(at + 42, field.hexBase, what, index);
    reader.i16(at + 44, field.promptGroup, what, index);
    reader.i16(at + 50, field.interest, what, index);
    reader.i16(at + 52, field.accessLevel, what, index);
    const uint8_t* initial = nullptr;
    reader.bytes(at + 56, sizeof field.initial, initial, what, index);
    std::memcpy(field.initial, initial, sizeof field.initial);
    return true;
}

// Returns null on failure and leaves the reason in reader for the caller's refuse(). The arrays
// are checked before any vector is sized, so a false count cannot cause a large allocation.
std::unique_ptr<typeDes> readTypeDes(sectionReader& reader, uint32_t at, int64_t slot) {
    auto des = std::make_unique<typeDes>();
    uint32_t linkFieldsAt = 0;
    uint32_t sortedNamesAt = 0;
    uint32_t sortedIndexAt = 0;
    uint32_t fieldsAt = 0;
    if (!reader.array(at, 1, typeDesSize, "record description", slot)) {
        return nullptr;
    }
    reader.i16(at, des->recSize, "record description", slot);
    reader.i16(at + 2, des->nFields, "record description", slot);
    reader.i16(at + 6, des->nLinks, "record description", slot);
    reader.u32(at + 8, linkFieldsAt, "record description", slot);
    reader.u32(at + 12, sortedNamesAt, "record description", slot);
    reader.u32(at + 16, sortedIndexAt, "record description", slot);
    reader.u32(at + 20, fieldsAt, "record description", slot);

    // des keeps the stored counts, even negative ones; sizes and loops use the clamped values, so
    // nFields -1 gives empty vectors instead of a huge size_t.
    const int nFields = std::max<int>(des->nFields, 0);
    const int nLinks = std::max<int>(des->nLinks, 0);
    // With 2 links and 10 fields these cost 2 + 10 + 10 + 10 = 32 budget units, a 2-byte index
    // counting as a whole unit. Once they pass, the element reads below need no check.
    if (!reader.array(linkFieldsAt, nLinks, 2, "link field array of record description", slot) ||
        !reader.array(sortedNamesAt, nFields, 4, "sorted name array of record description", slot) ||
        !reader.array(sortedIndexAt, nFields, 2, "sorted index array of record description",
                      slot) ||
        !reader.array(fieldsAt, nFields, 4, "field array of record description", slot)) {
        return nullptr;
    }
    des->linkFields.resize(static_cast<size_t>(nLinks));
    for (int k = 0; k < nLinks; ++k) {
        reader.i16(linkFieldsAt + 2 * k, des->linkFields[k], "link field", k);
    }
    des->sortedNames.resize(static_cast<size_t>(nFields));
    des->sortedIndex.resize(static_cast<size_t>(nFields));
    des->fields.resize(static_cast<size_t>(nFields));
    for (int k = 0; k < nFields; ++k) {
        reader.u32(sortedNamesAt + 4 * k, des->sortedNames[k], "sorted name", k);
        reader.i16(sortedIndexAt + 2 * k, des->sortedIndex[k], "sorted index", k);
        uint32_t fieldAt = 0;
        reader.u32(fieldsAt + 4 * k, fieldAt, "field offset", k);
        // Offset 0 leaves fields[k] null while k still advances, so later fields keep their
        // indices; code walking fields must expect null entries.
        if (fieldAt == 0) {
            continue;
        }
        auto field = std::make_unique<fldDes>();
        if (!readField(reader, fieldAt, k, *field)) {
            return nullptr;
        }
        des->fields[k] = std::move(field);
    }
    return des;
}

} // namespace

int32_t adj_typeNames(sectionBody body, dbRoot* root) {
    // The first section wins: a later one returns success with its body unread.
    if (root->recType) {
        return 0;
    }
    sectionReader reader(body, SDR_TYPENAMES);
    auto table = std::make_unique<recTypeTable>();
    uint32_t namesAt = 0;
    if (!reader.i32(0, table->count, "record type count") ||
        !reader.u32(4, namesAt, "record type name array offset") ||
        !reader.array(namesAt, table->count, 4, "record type name array")) {
        return reader.refuse();
    }
    const int32_t slots = std::max(table->count, 0);
    table->names.resize(static_cast<size_t>(slots));
    for (int32_t i = 0; i < slots; ++i) {
        uint32_t nameAt = 0;
        // Covered by the array check: with namesAt 16, slot 2 reads its offset at 24.
        reader.u32(namesAt + 4 * static_cast<uint32_t>(i), nameAt, "record type name offset", i);
        if (nameAt != 0 && !reader.text(nameAt, table->names[i], "record type name", i)) {
            return reader.refuse();
        }
    }
    // The names point into the body, so root must own it for as long as the table is used. Nothing
    // after this can refuse the section.
    keepBody(root, std::move(body));
    auto lists = std::make_unique<recListTable>();
    // One empty slot per type name, under the same index that adj_dbRecDes later uses to store the
    // lists.
    lists->count = table->count;
    lists->lists.resize(static_cast<size_t>(slots));
    root->recType = std::move(table);
    root->recLists = std::move(lists);
    return 0;
}

int32_t adj_dbRecDes(sectionBody body, dbRoot* root) {
    if (!root->recType) {
        errPrintf(S_sdr_noPrereq, dbStaticSource, __LINE__,
                  "dbRead: adj_dbRecDes() precType == NULL");
        return S_sdr_noPrereq;
    }
    if (root->recDes) {
        return 0;
    }
    sectionReader reader(body, SDR_RECDES);
    auto table = std::make_unique<recDesTable>();
    uint32_t descriptionsAt = 0;
    if (!reader.i32(0, table->count, "record description count") ||
        !reader.u32(4, descriptionsAt, "record description array offset") ||
        !reader.array(descriptionsAt, table->count, 4, "record description array")) {
        return reader.refuse();
    }
    // The record lists have one slot per record type: a description beyond
    // them would belong to no record type.
    if (table->count > root->recType->count) {
        reader.fail("record description count " + std::to_string(table->count) + " exceeds the " +
                    std::to_string(root->recType->count) + " record type slots");
        return reader.refuse();
    }
    const int32_t slots = std::max(table->count, 0);
    table->types.resize(static_cast<size_t>(slots));
    // Lists gather here first, so a bad description at t = 1 cannot leave the list of t = 0 behind
    // in root->recLists.
    std::vector<std::unique_ptr<recList>> lists(static_cast<size_t>(slots));
    for (int32_t t = 0; t < slots; ++t) {
        uint32_t at = 0;
        reader.u32(descriptionsAt + 4 * static_cast<uint32_t>(t), at, "record description offset",
                   t);
        if (at == 0) {
            continue;
        }
        table->types[t] = readTypeDes(reader, at, t);
        if (!table->types[t]) {
            return reader.refuse();
        }
        lists[t] = std::make_unique<recList>();
        lists[t]->recSize = table->types[t]->recSize;
        lists[t]->recTypeIndex = t;
    }
    keepBody(root, std::move(body));
    for (int32_t t = 0; t < slots; ++t) {
        // slots never exceeds the clamped record type count; a type without a description keeps
        // its slot unchanged.
        if (lists[t]) {
            root->recLists->lists[t] = std::move(lists[t]);
        }
    }
    root->recDes = std::move(table);
    return 0;
}
