// Builder of binary definition files, for tests, fuzz corpora, benchmarks and
// the sample site. It has its own layout code and shares nothing with the
// library's reader, so that a misreading of the layout shows up as a failing
// test instead of passing on both sides.
//
// Usage:
//
//   kymsdr::fileBuilder file;
//   file.typeNames({std::nullopt, "ai", "bo"});          // slot 0 is never a type
//   kymsdr::recordTypeSpec ai{.recSize = 200};
//   ai.fields.push_back(kymsdr::fieldSpec{.prompt = "Record Name", .name = "NAME",
//                                         .offset = 0, .size = 29});
//   file.recordDescriptions({std::nullopt, ai, std::nullopt});
//   file.drivers({"drvVme", std::nullopt});                 // nullopt: offset 0 entry
//   file.summary("site 1");
//   file.records(1, 200, {kymsdr::recordImage(200).name("ai1").bytes()});
//
//   // corruption: the names offset of the driver table points past its body
//   file.drivers({"drvAb"});
//   file.last().body.patchU32(4, file.last().body.size());
//   file.last().length = -1;                                // header fields are plain members
//   file.trailing({1, 2, 3});                               // fragment after the last section
//   file.writeTo(path);                                     // or file.bytes()
//
// Bodies: the two or three offset words of a section come first (at body
// offsets 0, 4, 8), then the arrays, the structures and last the texts. Tests
// that want to corrupt an inner word find it by following the offsets with
// bodyBuilder::u32At, as a reader would, and patch it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kymsdr {

using byteVector = std::vector<uint8_t>;
// A list of texts in which nullopt is an empty entry (offset 0 in the file).
using textList = std::vector<std::optional<std::string>>;

// Header constants, written independently of the library's headers.
constexpr uint32_t magicValue = 0x494F4300;   // bytes 00 43 4F 49 in the file
constexpr uint32_t swappedMagic = 0x00434F49; // bytes 49 4F 43 00: the other byte order
constexpr size_t headerSize = 16;
constexpr size_t fieldDesSize = 64;
constexpr size_t linkValueSize = 48;

// A section body under construction: little-endian appends that return the
// body offset of what they wrote, and patches at any offset.
class bodyBuilder {
  public:
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    const byteVector& bytes() const { return bytes_; }
    byteVector& bytes() { return bytes_; }

    uint32_t u8(uint8_t value);
    uint32_t u16(uint16_t value);
    uint32_t i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
    uint32_t u32(uint32_t value);
    uint32_t i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    // The text and its NUL.
    uint32_t text(std::string_view text);
    // The characters only, no NUL: placed last in a body, the text runs out of it.
    uint32_t unterminated(std::string_view text);
    uint32_t raw(const void* data, size_t length);
    uint32_t raw(const byteVector& data) { return raw(data.data(), data.size()); }
    uint32_t zeros(size_t length);
    // Zero bytes up to the next multiple of alignment; returns the new size.
    uint32_t align(size_t alignment);
    // An array of 32-bit words (offsets).
    uint32_t words(const std::vector<uint32_t>& values);

    // Patches; the target must lie inside the body (a test fault aborts).
    void patchU8(uint32_t at, uint8_t value);
    void patchU16(uint32_t at, uint16_t value);
    void patchI16(uint32_t at, int16_t value) { patchU16(at, static_cast<uint16_t>(value)); }
    void patchU32(uint32_t at, uint32_t value);
    void patchI32(uint32_t at, int32_t value) { patchU32(at, static_cast<uint32_t>(value)); }
    // Replaces the NUL that ends the text at textOffset with 'X'.
    void dropNul(uint32_t textOffset);
    // Appends text without NUL at the end and points the word at wordOffset at it.
    void retargetUnterminated(uint32_t wordOffset, std::string_view text);

    uint8_t u8At(uint32_t at) const;
    uint16_t u16At(uint32_t at) const;
    uint32_t u32At(uint32_t at) const;

  private:
    byteVector bytes_;
};

// ---- Initial values of field descriptions (8 bytes, read by the field's type) ----

using initialBytes = std::array<uint8_t, 8>;
initialBytes initialChar(int8_t value);
initialBytes initialUchar(uint8_t value);
initialBytes initialShort(int16_t value);
initialBytes initialUshort(uint16_t value); // also enum, menu and device fields
initialBytes initialLong(int32_t value);
initialBytes initialUlong(uint32_t value);
initialBytes initialFloat(float value);
initialBytes initialDouble(double value);

// One field description (64 bytes). prompt: up to 23 characters get a NUL
// inside the 24 bytes; 24 or more fill them without one. name: blank-padded to
// four characters then NUL; a fifth character takes the NUL's place.
struct fieldSpec {
    std::string prompt{};
    std::string name{};
    int16_t offset = 0;
    int16_t size = 0;
    int16_t special = 0;
    int16_t fieldType = 0;
    int16_t ppFlag = 0;
    int16_t menuIndex = 0;
    int16_t hexBase = 0;
    int16_t promptGroup = 0;
    int16_t interest = 0;
    int16_t accessLevel = 0;
    initialBytes initial{};
};

// A field of the given type and place whose prompt is its name.
fieldSpec namedField(const std::string& name, int16_t fieldType, int16_t offset, int16_t size);

// The four blank-padded characters of a field name as one little-endian number.
uint32_t packedName(std::string_view name);

// One record type description. A nullopt field gives offset 0 in the fields
// array; its sortedNames entry is 0xFFFFFFFF (sorted last) with its index.
// linkFields, sortedNames and sortedIndex are computed unless given.
struct recordTypeSpec {
    int16_t recSize = 0;
    std::vector<std::optional<fieldSpec>> fields{};
    std::optional<std::vector<int16_t>> linkFields{};   // default: fields of types 14..16 in order
    std::optional<std::vector<uint32_t>> sortedNames{}; // default: ascending packed names
    std::optional<std::vector<int16_t>> sortedIndex{};  // default: parallel to sortedNames
};

// The computed link field list and sorted name index of a record type.
std::vector<int16_t> linkFieldsOf(const recordTypeSpec& type);
std::vector<uint32_t> sortedNamesOf(const recordTypeSpec& type);
std::vector<int16_t> sortedIndexOf(const recordTypeSpec& type);

// One device choice of a record type.
struct devChoiceSpec {
    int32_t linkType = 0;
    std::optional<std::string> text{}; // nullopt: text offset 0
};

// One named table with its fixed items (nullopt item: offset 0).
struct valTableSpec {
    std::string name{};
    std::vector<std::optional<byteVector>> items{};
};

// Per record type tables: index = record type index; nullopt = offset 0.
using menuList = std::vector<std::optional<textList>>;               // menus of one record type
using recordMenusTable = std::vector<std::optional<menuList>>;       // section 6
using devChoiceList = std::vector<std::optional<devChoiceSpec>>;     // device choices of one type
using deviceChoiceTable = std::vector<std::optional<devChoiceList>>; // section 7
using deviceSupportTable = std::vector<std::optional<textList>>;     // section 8

// One section: the header members are plain and may be set to anything.
struct section {
    uint32_t magic = magicValue;
    std::optional<int32_t> length{}; // nullopt: the body's size
    int16_t type = 0;
    std::array<uint8_t, 6> reserved{};
    bodyBuilder body{};
};

class fileBuilder {
  public:
    // One method per section type; each appends one section.
    fileBuilder& typeNames(const textList& names); // 0
    fileBuilder& records(int32_t recTypeIndex, int32_t recSize,
                         const std::vector<byteVector>& images);                              // 1
    fileBuilder& recordDescriptions(const std::vector<std::optional<recordTypeSpec>>& types); // 2
    fileBuilder& skipped(const byteVector& body = {0, 0, 0, 0});                              // 3
    fileBuilder& globalMenus(const menuList& menus);                                          // 4
    fileBuilder& convMenu(const textList& choices);                                           // 5
    fileBuilder& recordTypeMenus(const recordMenusTable& types);                              // 6
    fileBuilder& deviceChoices(const deviceChoiceTable& types);                               // 7
    fileBuilder& deviceSupport(const deviceSupportTable& types);                              // 8
    fileBuilder& namedTables(const std::vector<std::optional<valTableSpec>>& tables);         // 9
    fileBuilder& drivers(const textList& names);                                              // 10
    fileBuilder& recordSupport(const byteVector& body = {0, 0, 0, 0});                        // 11
    fileBuilder& summary(std::string_view text);                                              // 12
    // Any type (also -1, 13, 14...) with the given body.
    fileBuilder& raw(int16_t type, const byteVector& body);
    // Bytes after the last section (a fragment of a header, for instance).
    fileBuilder& trailing(const byteVector& bytes);

    // With misalign set, every definition section built afterwards puts one pad
    // byte after its leading offset words, so that every 16/32-bit value behind
    // them lies at an odd body offset.
    bool misalign = false;

    section& last() { return sections_.back(); }
    section& at(size_t index) { return sections_.at(index); }
    size_t sectionCount() const { return sections_.size(); }

    byteVector bytes() const;
    // Writes bytes() to path; false when the file cannot be written completely.
    bool writeTo(const std::string& path) const;

  private:
    section& begin(int16_t type);
    std::vector<section> sections_;
    byteVector trailing_;
};

// A link value of 48 bytes: the link type at 0, the address from 8.
class linkImage {
  public:
    explicit linkImage(uint32_t linkType = 0);
    linkImage& u8(size_t at, uint8_t value);
    linkImage& i16(size_t at, int16_t value);
    linkImage& u32(size_t at, uint32_t value);
    linkImage& f64(size_t at, double value);
    // The text and its NUL, cut to capacity - 1 characters.
    linkImage& text(size_t at, std::string_view text, size_t capacity);
    // Exactly the given characters, no NUL (the PV_LINK field name at 44).
    linkImage& chars(size_t at, std::string_view text);
    const std::array<uint8_t, linkValueSize>& bytes() const { return bytes_; }

  private:
    std::array<uint8_t, linkValueSize> bytes_{};
};

linkImage constantLink(double value);
linkImage pvLink(std::string_view recordName, std::string_view fieldName, int16_t processPassive,
                 int16_t maximizeSeverity);
linkImage vmeLink(int16_t card, int16_t signal, std::string_view parm);
linkImage camacLink(int16_t branch, int16_t crate, int16_t station, int16_t subaddress,
                    int16_t function, std::string_view parameter);
linkImage abLink(int16_t link, int16_t adapter, int16_t card, int16_t signal, int16_t plcFlag,
                 std::string_view parm);
linkImage gpibLink(int16_t link, int16_t addr, std::string_view parm);
linkImage instLink(std::string_view parm);

// The data image of one record, recSize zero bytes to begin with. Writes past
// the end of the image are cut off, so a test may build oversized values on purpose.
class recordImage {
  public:
    explicit recordImage(size_t recSize);
    // The record name at offset 0 with its NUL (cut to fit the image).
    recordImage& name(std::string_view name);
    recordImage& text(size_t at, std::string_view text, size_t capacity);
    recordImage& u8(size_t at, uint8_t value);
    recordImage& i16(size_t at, int16_t value);
    recordImage& u16(size_t at, uint16_t value);
    recordImage& i32(size_t at, int32_t value);
    recordImage& u32(size_t at, uint32_t value);
    recordImage& f32(size_t at, float value);
    recordImage& f64(size_t at, double value);
    recordImage& link(size_t at, const linkImage& link);
    recordImage& raw(size_t at, const void* data, size_t length);
    const byteVector& bytes() const { return bytes_; }

  private:
    byteVector bytes_;
};

} // namespace kymsdr
