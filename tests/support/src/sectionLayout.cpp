// The bodies of the definition sections. Each starts with its offset words at
// 0, 4 (and 8); arrays and structures follow and the texts come last, every
// offset patched in once the thing it points at has been placed.
#include "kymsdrBuilder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kymsdr {

namespace {

// One body being laid out, with the texts whose offset words wait for them.
class layout {
  public:
    // With misalign set, the shift of 1 moves all aligned data after the head to offsets of the
    // form 4n + 1. The head words themselves stay at 0, 4 and 8.
    layout(bodyBuilder& body, bool misalign) : body_(body), shift_(misalign ? 1 : 0) {}

    bodyBuilder& body() { return body_; }

    // Ends the leading offset words: a pad byte when misaligned.
    void endHead() {
        // Without this byte the body would be at 8 after a two-word head; with it the size is 9,
        // which align(4) accepts as it stands because (9 - 1) % 4 is 0.
        if (shift_ != 0) {
            body_.u8(0);
        }
    }
    // Pads so that the next value lies at an aligned offset (plus the shift).
    void align(size_t alignment) {
        while ((body_.size() - shift_) % alignment != 0) {
            body_.u8(0);
        }
    }
    // An array of count zero words; returns its offset.
    uint32_t wordArray(size_t count) {
        // The words start as zero, and an entry that is never patched stays zero. Zero can stand
        // for "absent" because offset 0 lies in the section head and is never the start of a
        // placed array, structure or text.
        align(4);
        return body_.zeros(4 * count);
    }
    void point(uint32_t wordOffset, uint32_t target) { body_.patchU32(wordOffset, target); }
    // Only notes the text and copies it, so the caller's string need not outlive the call. An
    // absent text adds nothing and leaves its offset word at zero.
    void textAt(uint32_t wordOffset, const std::optional<std::string>& text) {
        if (text) {
            texts_.emplace_back(wordOffset, *text);
        }
    }
    // Call once all arrays and structures are in place. A section that uses textAt but leaves this
    // out would keep zero offsets for its texts, as if they were absent.
    void placeTexts() {
        for (const auto& [wordOffset, text] : texts_) {
            point(wordOffset, body_.text(text));
        }
        texts_.clear();
    }

  private:
    bodyBuilder& body_;
    size_t shift_;
    std::vector<std::pair<uint32_t, std::string>> texts_;
};

// count, offset of an array of text offsets, then the array.
uint32_t choiceListAt(layout& out, const textList& choices) {
    out.align(4);
    const uint32_t list = out.body().u32(static_cast<uint32_t>(choices.size()));
    out.body().u32(0);
    const uint32_t array = out.wordArray(choices.size());
    out.point(list + 4, array);
    for (size_t i = 0; i < choices.size(); ++i) {
        out.textAt(array + 4 * static_cast<uint32_t>(i), choices[i]);
    }
    return list;
}

// The common head of most sections: count and the offset of a per-entry array.
uint32_t countedHead(layout& out, size_t count) {
    out.body().u32(static_cast<uint32_t>(count));
    out.body().u32(0);
    out.endHead();
    const uint32_t array = out.wordArray(count);
    out.point(4, array);
    return array;
}

uint32_t slot(uint32_t array, size_t index) {
    return array + 4 * static_cast<uint32_t>(index);
}

// Writes one fixed-size description in place, starting from zeros, so bytes that no member covers
// stay zero. Prompt and name are stored inside it rather than as offsets, so no text is queued.
void putFieldDescription(layout& out, const fieldSpec& field) {
    out.align(4);
    bodyBuilder& body = out.body();
    const uint32_t at = body.zeros(fieldDesSize);
    // This pointer holds only while the body does not grow, so it is taken after the zeros are
    // added and used for the copies right below. The later memcpy fetches the address again.
    uint8_t* des = body.bytes().data() + at;
    // Fixed-width members: the prompt is zero-filled, the name blank-padded.
    std::copy_n(field.prompt.begin(), std::min<size_t>(field.prompt.size(), 24), des);
    // Four blanks and a closing zero go in first and the name is laid over them: "INP" becomes I,
    // N, P, blank, zero. A fifth name character would replace that zero; further ones are cut off.
    const uint8_t blanks[5] = {' ', ' ', ' ', ' ', 0};
    std::copy_n(blanks, 5, des + 24);
    std::copy_n(field.name.begin(), std::min<size_t>(field.name.size(), 5), des + 24);
    const std::pair<uint32_t, int16_t> members[] = {
        {30, field.offset},   {32, field.size},        {34, field.special}, {36, field.fieldType},
        {38, field.ppFlag},   {40, field.menuIndex},   {42, field.hexBase}, {44, field.promptGroup},
        {50, field.interest}, {52, field.accessLevel},
    };
    for (const auto& [memberOffset, value] : members) {
        body.patchI16(at + memberOffset, value);
    }
    std::memcpy(body.bytes().data() + at + 56, field.initial.data(), field.initial.size());
}

uint32_t putRecordType(layout& out, const recordTypeSpec& type) {
    bodyBuilder& body = out.body();
    // Each of the three tables is taken from the spec if it is set there and derived from the
    // fields otherwise. A test can thus write tables that do not match the fields.
    const std::vector<int16_t> links = type.linkFields.value_or(linkFieldsOf(type));
    const std::vector<uint32_t> names = type.sortedNames.value_or(sortedNamesOf(type));
    const std::vector<int16_t> index = type.sortedIndex.value_or(sortedIndexOf(type));

    out.align(4);
    // The head takes 24 bytes: record size at 0, field count at 2, a zero at 4, link count at 6,
    // then four offset words at 8, 12, 16 and 20. Those words are patched below as each array is
    // placed.
    const uint32_t des = body.i16(type.recSize);
    body.i16(static_cast<int16_t>(type.fields.size()));
    body.i16(0);
    body.i16(static_cast<int16_t>(links.size()));
    body.zeros(16); // linkFields, sortedNames, sortedIndex, fields

    const auto shortArray = [&](const std::vector<int16_t>& values) {
        out.align(2);
        const uint32_t at = body.size();
        for (int16_t value : values) {
            body.i16(value);
        }
        return at;
    };
    out.point(des + 8, shortArray(links));
    // The link array is made of 2-byte values, so an odd count leaves the body halfway through a
    // word; the name words need this padding.
    out.align(4);
    out.point(des + 12, body.words(names));
    out.point(des + 16, shortArray(index));
    const uint32_t fields = out.wordArray(type.fields.size());
    out.point(des + 20, fields);
    for (size_t k = 0; k < type.fields.size(); ++k) {
        if (type.fields[k]) {
            // The offset is read from the body size on the next line, so the padding has to come
            // first. If it were left to putFieldDescription, the stored offset could point at pad
            // bytes.
            out.align(4);
            out.point(slot(fields, k), body.size());
            putFieldDescription(out, *type.fields[k]);
        }
    }
    return des;
}

} // namespace

// Short form for tests: one text serves as both prompt and name, and members not given here keep
// their defaults.
fieldSpec namedField(const std::string& name, int16_t fieldType, int16_t offset, int16_t size) {
    return fieldSpec{
        .prompt = name, .name = name, .offset = offset, .size = size, .fieldType = fieldType};
}

// The first character goes into the lowest byte, so "INP" gives 0x20504E49, with the padding blank
// on top. Names longer than four characters are cut, and two that share the first four get the
// same value.
uint32_t packedName(std::string_view name) {
    uint32_t packed = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast to an unsigned byte keeps a character above 0x7F from being sign-extended into
        // the higher bytes.
        const uint8_t c = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
        packed |= static_cast<uint32_t>(c) << (8 * i);
    }
    return packed;
}

// Collects the positions of fields with type codes 14 to 16. Absent fields are passed over but
// still counted, so the results index type.fields directly.
std::vector<int16_t> linkFieldsOf(const recordTypeSpec& type) {
    std::vector<int16_t> links;
    for (size_t k = 0; k < type.fields.size(); ++k) {
        const auto& field = type.fields[k];
        if (field && field->fieldType >= 14 && field->fieldType <= 16) {
            links.push_back(static_cast<int16_t>(k));
        }
    }
    return links;
}

namespace {

// (packed name, field index), present fields ascending, absent ones last.
std::vector<std::pair<uint32_t, int16_t>> sortedKeys(const recordTypeSpec& type) {
    std::vector<std::pair<uint32_t, int16_t>> present;
    std::vector<std::pair<uint32_t, int16_t>> absent;
    for (size_t k = 0; k < type.fields.size(); ++k) {
        const auto index = static_cast<int16_t>(k);
        if (type.fields[k]) {
            present.emplace_back(packedName(type.fields[k]->name), index);
        } else {
            absent.emplace_back(0xFFFFFFFFu, index);
        }
    }
    // Stable, so fields with equal packed names keep their field order. Absent fields stay out of
    // the sort and are appended afterwards.
    std::stable_sort(present.begin(), present.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    present.insert(present.end(), absent.begin(), absent.end());
    return present;
}

} // namespace

// Entry i belongs to entry i of sortedIndexOf, because both walk the same sortedKeys result. A
// change to the order must go through that function or the pair falls apart.
std::vector<uint32_t> sortedNamesOf(const recordTypeSpec& type) {
    std::vector<uint32_t> names;
    for (const auto& key : sortedKeys(type)) {
        names.push_back(key.first);
    }
    return names;
}

// Maps a sorted position back to the field index. The bo fixture gives {2, 0, 3, 1}, for OUT,
// NAME, FLNK and DTYP.
std::vector<int16_t> sortedIndexOf(const recordTypeSpec& type) {
    std::vector<int16_t> index;
    for (const auto& key : sortedKeys(type)) {
        index.push_back(key.second);
    }
    return index;
}

fileBuilder& fileBuilder::typeNames(const textList& names) {
    layout out(begin(0).body, misalign);
    const uint32_t array = countedHead(out, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        out.textAt(slot(array, i), names[i]);
    }
    out.placeTexts();
    return *this;
}

fileBuilder&
fileBuilder::recordDescriptions(const std::vector<std::optional<recordTypeSpec>>& types) {
    layout out(begin(2).body, misalign);
    const uint32_t array = countedHead(out, types.size());
    for (size_t t = 0; t < types.size(); ++t) {
        if (types[t]) {
            out.point(slot(array, t), putRecordType(out, *types[t]));
        }
    }
    return *this;
}

fileBuilder& fileBuilder::globalMenus(const menuList& menus) {
    layout out(begin(4).body, misalign);
    const uint32_t array = countedHead(out, menus.size());
    for (size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]) {
            out.point(slot(array, i), choiceListAt(out, *menus[i]));
        }
    }
    out.placeTexts();
    return *this;
}

fileBuilder& fileBuilder::convMenu(const textList& choices) {
    layout out(begin(5).body, misalign);
    const uint32_t array = countedHead(out, choices.size());
    for (size_t i = 0; i < choices.size(); ++i) {
        out.textAt(slot(array, i), choices[i]);
    }
    out.placeTexts();
    return *this;
}

fileBuilder& fileBuilder::recordTypeMenus(const recordMenusTable& types) {
    // Three levels of offsets: the type array leads to a menu list, its array to a choice list,
    // and that one to texts. A type or menu that is absent leaves a zero word at its own level.
    layout out(begin(6).body, misalign);
    const uint32_t array = countedHead(out, types.size());
    for (size_t t = 0; t < types.size(); ++t) {
        if (!types[t]) {
            continue;
        }
        const menuList& menus = *types[t];
        out.align(4);
        const uint32_t list = out.body().u32(static_cast<uint32_t>(menus.size()));
        out.body().u32(0);
        out.point(slot(array, t), list);
        const uint32_t menuArray = out.wordArray(menus.size());
        out.point(list + 4, menuArray);
        for (size_t m = 0; m < menus.size(); ++m) {
            if (menus[m]) {
                out.point(slot(menuArray, m), choiceListAt(out, *menus[m]));
            }
        }
    }
    out.placeTexts();
    return *this;
}

fileBuilder& fileBuilder::deviceChoices(const deviceChoiceTable& types) {
    layout out(begin(7).body, misalign);
    const uint32_t array = countedHead(out, types.size());
    for (size_t t = 0; t < types.size(); ++t) {
        if (!types[t]) {
            continue;
        }
        const devChoiceList& options = *types[t];
        out.align(4);
        // The head of each type is three words, with the option array offset at 4. Each option is
        // two words, the link type and then the text offset at 4.
        const uint32_t menu = out.body().u32(static_cast<uint32_t>(options.size()));
        out.body().u32(0);
        out.body().u32(0); // texts: reserved, filled in memory at end of file
        out.point(slot(array, t), menu);
        const uint32_t optionArray = out.wordArray(options.size());
        out.point(menu + 4, optionArray);
        for (size_t j = 0; j < options.size(); ++j) {
            if (!options[j]) {
                continue;
            }
            out.align(4);
            const uint32_t option = out.body().i32(options[j]->linkType);
            out.body().u32(0);
            out.point(slot(optionArray, j), option);
            out.textAt(option + 4, options[j]->text);
        }
    }
    out.placeTexts();
    return *this;
}

fileBuilder& fileBuilder::deviceSupport(const deviceSupportTable& types) {
    layout out(begin(8).body, misalign);
    const uint32_t array = countedHead(out, types.size());
    for (size_t t = 0; t < types.size(); ++t) {
        if (!types[t]) {
            continue;
        }
        const textList& names = *types[t];
        out.align(4);
        const uint32_t list = out.body().u32(static_cast<uint32_t>(names.size()));
        out.body().u32(0);
        out.body().u32(0);
        out.point(slot(array, t), list);
        const uint32_t nameArray = out.wordArray(names.size());
        out.point(list + 4, nameArray);
        out.point(list + 8, out.wordArray(2)); // the further block nobody reads
        for (size_t j = 0; j < names.size(); ++j) {
            out.textAt(slot(nameArray, j), names[j]);
        }
    }
    out.placeTexts();
    return *this;
}

fileBuilder& fileBuilder::namedTables(const std::vector<std::optional<valTableSpec>>& tables) {
    layout out(begin(9).body, misalign);
    const uint32_t array = countedHead(out, tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i]) {
            continue;
        }
        const valTableSpec& table = *tables[i];
        out.align(4);
        // Head of 20 bytes: name offset at 0, item count at 4, eight zero bytes, and the item
        // array offset at 16.
        const uint32_t head = out.body().u32(0);
        out.body().i32(static_cast<int32_t>(table.items.size()));
        out.body().zeros(8);
        out.body().u32(0);
        out.point(slot(array, i), head);
        out.textAt(head, table.name);
        const uint32_t itemArray = out.wordArray(table.items.size());
        out.point(head + 16, itemArray);
        for (size_t k = 0; k < table.items.size(); ++k) {
            if (table.items[k]) {
                // Items can have any length, so each start is aligned again. No item length is
                // written here; the table holds only the count and the offsets.
                out.align(4);
                out.point(slot(itemArray, k), out.body().raw(*table.items[k]));
            }
        }
    }
    out.placeTexts();
    return *this;
}

fileBuilder& fileBuilder::drivers(const textList& names) {
    layout out(begin(10).body, misalign);
    // The head has three words here, one more than countedHead writes, so it is written out by
    // hand. endHead must follow the third word, or the pad byte would push that word off offset 8.
    out.body().u32(static_cast<uint32_t>(names.size()));
    out.body().u32(0);
    out.body().u32(0);
    out.endHead();
    const uint32_t array = out.wordArray(names.size());
    out.point(4, array);
    out.point(8, out.wordArray(2)); // the further block nobody reads
    for (size_t i = 0; i < names.size(); ++i) {
        out.textAt(slot(array, i), names[i]);
    }
    out.placeTexts();
    return *this;
}

} // namespace kymsdr
