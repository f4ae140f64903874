// Random sites for property tests; see kymsdrSite.h.
#include "kymsdrSite.h"

#include <algorithm>
#include <set>

namespace kymsdr {

namespace {

// Pairs a field type code with the bytes its value takes; randomRecordType draws from the table
// below and fieldWidth looks widths up in it.
struct fieldKind {
    int16_t fieldType;
    int16_t width; // 0: a text of random capacity
};

// One of each width a value can have: text, 1, 2, 4 and 8 bytes, choices, links.
constexpr fieldKind fieldKinds[] = {
    {siteString, 0},
    {1, 1},
    {3, 2},
    {4, 2},
    {5, 4},
    {7, 4},
    {siteDouble, 8},
    {9, 2},
    {siteMenuGlobal, 2},
    {12, 2},
    {siteDevice, 2},
    {siteInlink, 48},
    {15, 48},
    {siteFwdlink, 48},
    {17, 0},
};

// Both limits are included: 1 and 4 give lengths 1 to 4. The shortest length must not exceed the
// longest, as the unsigned difference would wrap, and the alphabet must not be empty.
std::string randomText(std::mt19937& random, size_t shortest, size_t longest,
                       std::string_view alphabet) {
    const size_t length = shortest + below(random, static_cast<uint32_t>(longest - shortest + 1));
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += alphabet[below(random, static_cast<uint32_t>(alphabet.size()))];
    }
    return text;
}

constexpr std::string_view upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Lays the fields out one after another behind the 29-byte NAME, starting at 32. At most 12 fields
// of up to 48 bytes, each with up to 7 bytes of padding, end by 692, so the casts to int16_t
// cannot overflow.
siteRecordType randomRecordType(std::mt19937& random, const std::string& name) {
    siteRecordType type{.name = name};
    type.layout.fields.push_back(
        fieldSpec{.prompt = "Record Name", .name = "NAME", .offset = 0, .size = 29});
    std::set<std::string> names{"NAME"};
    int offset = 32;
    const uint32_t fields = 1 + below(random, 12);
    for (uint32_t k = 0; k < fields; ++k) {
        const fieldKind& kind = fieldKinds[below(random, std::size(fieldKinds))];
        std::string fieldName = randomText(random, 1, 4, upper);
        // A name already taken, NAME included, drops the field instead of being drawn again, so a
        // type can end up with fewer fields than the count drawn.
        if (!names.insert(fieldName).second) {
            continue;
        }
        const int16_t size =
            kind.width != 0 ? kind.width : static_cast<int16_t>(2 + below(random, 40));
        // Widths of 48 align to 8 and texts to 1. The next line rounds up: offset 33 with a 4-byte
        // value gives (33 + 3) / 4 * 4 = 36.
        const int alignment = std::min<int>(kind.width != 0 ? kind.width : 1, 8);
        offset = (offset + alignment - 1) / alignment * alignment;
        fieldSpec field{.prompt = "Prompt " + fieldName,
                        .name = fieldName,
                        .offset = static_cast<int16_t>(offset),
                        .size = size,
                        .fieldType = kind.fieldType,
                        .menuIndex = static_cast<int16_t>(below(random, 3)),
                        .promptGroup = static_cast<int16_t>(below(random, 4))};
        for (uint8_t& byte : field.initial) {
            byte = static_cast<uint8_t>(below(random, 256));
        }
        type.layout.fields.push_back(field);
        offset += size;
    }
    // Adds 0 to 16 bytes after the last field, so the record can be longer than its fields.
    type.layout.recSize = static_cast<int16_t>(offset + below(random, 17));
    return type;
}

// Gives 0 to 4 choices, so an empty list is possible and so are repeated texts.
textList randomChoices(std::mt19937& random) {
    textList choices;
    const uint32_t count = below(random, 5);
    for (uint32_t i = 0; i < count; ++i) {
        choices.emplace_back(randomText(random, 1, 12, upper));
    }
    return choices;
}

} // namespace

// Returns 0 to n - 1; n must not be zero. Plain modulo on mt19937 gives the same sequence for a
// seed with any standard library, which the standard distributions do not promise.
uint32_t below(std::mt19937& random, uint32_t n) {
    return static_cast<uint32_t>(random() % n);
}

// The table width wins over the size in the spec: type 15 gives 48 whatever field.size says. Texts
// and type codes outside the table fall back to field.size.
int fieldWidth(const fieldSpec& field) {
    for (const fieldKind& kind : fieldKinds) {
        if (kind.fieldType == field.fieldType && kind.width != 0) {
            return kind.width;
        }
    }
    return field.size;
}

// At most 28 characters, which with the closing zero just fill the 29 bytes of NAME.
std::string randomRecordName(std::mt19937& random) {
    return randomText(random, 1, 28,
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:-");
}

// The name must be shorter than the record, because the zero goes right behind it. Types from
// randomRecordType have at least 32 bytes, enough for names from randomRecordName. Bytes after
// that zero stay random, even within NAME.
byteVector randomImage(const siteRecordType& type, std::string_view name, std::mt19937& random) {
    byteVector image(static_cast<size_t>(type.layout.recSize));
    for (uint8_t& byte : image) {
        byte = static_cast<uint8_t>(below(random, 256));
    }
    std::copy(name.begin(), name.end(), image.begin());
    image[name.size()] = 0;
    return image;
}

site randomSite(std::mt19937& random) {
    site made;
    const uint32_t slots = 2 + below(random, 4); // one to four record types
    made.types.resize(slots);
    for (uint32_t t = 1; t < slots; ++t) {
        // Slot 0 is never filled and slot 1 always is, so a site has at least one type. Later
        // slots stay empty one time in six.
        if (below(random, 6) != 0 || t == 1) {
            made.types[t] = randomRecordType(random, "type" + std::to_string(t));
        }
    }
    const uint32_t globalMenus = below(random, 4);
    for (uint32_t i = 0; i < globalMenus; ++i) {
        made.globalMenus.emplace_back(randomChoices(random));
    }
    made.convMenu = randomChoices(random);
    made.recordMenus.resize(slots);
    made.deviceChoices.resize(slots);
    made.deviceSupport.resize(slots);
    for (uint32_t t = 1; t < slots; ++t) {
        // Absent types get no menus or devices, and about a third of the present ones are left
        // without them too.
        if (!made.types[t] || below(random, 3) == 0) {
            continue;
        }
        made.recordMenus[t] = menuList{randomChoices(random), randomChoices(random)};
        devChoiceList devices;
        textList support;
        // Devices and support names grow together, so entry j of one list matches entry j of the
        // other. Both can be empty.
        const uint32_t count = below(random, 4);
        for (uint32_t j = 0; j < count; ++j) {
            devices.emplace_back(devChoiceSpec{static_cast<int32_t>(below(random, 16)),
                                               randomText(random, 1, 10, upper)});
            support.emplace_back("dev" + randomText(random, 1, 10, upper));
        }
        made.deviceChoices[t] = devices;
        made.deviceSupport[t] = support;
    }
    const uint32_t drivers = below(random, 4);
    for (uint32_t i = 0; i < drivers; ++i) {
        made.drivers.emplace_back("drv" + randomText(random, 1, 10, upper));
    }
    made.summary = "site " + randomText(random, 1, 20, upper);
    return made;
}

// Names and descriptions get one entry per slot, absent ones included, so their positions match
// the menu and device tables, which randomSite sizes to the same slots.
void addDefinitions(fileBuilder& file, const site& site) {
    textList names;
    std::vector<std::optional<recordTypeSpec>> descriptions;
    for (const auto& type : site.types) {
        names.push_back(type ? std::optional<std::string>(type->name) : std::nullopt);
        descriptions.push_back(type ? std::optional<recordTypeSpec>(type->layout) : std::nullopt);
    }
    file.typeNames(names);
    file.recordDescriptions(descriptions);
    file.globalMenus(site.globalMenus);
    file.convMenu(site.convMenu);
    file.recordTypeMenus(site.recordMenus);
    file.deviceChoices(site.deviceChoices);
    file.deviceSupport(site.deviceSupport);
    file.drivers(site.drivers);
    file.summary(site.summary);
}

// Writes one section per record type number. A number that is out of range or has no type still
// gets its section, with a record size of 0.
void addRecordSections(fileBuilder& file, const site& site, const siteRecords& records) {
    for (const auto& [recTypeIndex, images] : records) {
        const bool described = recTypeIndex >= 0 &&
                               static_cast<size_t>(recTypeIndex) < site.types.size() &&
                               site.types[static_cast<size_t>(recTypeIndex)].has_value();
        const int32_t recSize =
            described ? site.types[static_cast<size_t>(recTypeIndex)]->layout.recSize : 0;
        std::vector<byteVector> ordered;
        for (const auto& [name, image] : images) { // a map: names ascending, byte by byte
            // The name is not passed on separately; an image from randomImage already carries it
            // in its first bytes.
            ordered.push_back(image);
        }
        file.records(recTypeIndex, recSize, ordered);
    }
}

} // namespace kymsdr
