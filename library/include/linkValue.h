// The 48-byte value of a link field.
//
// Record data is held as the raw images that definition files carry, so this
// is a file layout too: little-endian, offsets from the start of the value.
//
//   offset  size  member
//        0     4  type      link type code (CONSTANT .. VXI_IO), unsigned
//        4     4  spare     not interpreted; cleared when a device choice changes the type
//        8    40  address   overlaid by the members of each link type below
//
// Every member is described once here as an offset and a width; the checks at
// the bottom keep each link type's members inside the value and apart. A link
// lies at any offset of a record's data, so it is only ever read and written
// through the memcpy accessors, never through a cast.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Raw images are copied unchanged between files and memory.
static_assert(std::endian::native == std::endian::little,
              "record data and link values are little-endian images");

inline constexpr int linkValueSize = 48;

// The storage of one link value, as held in a record's data.
struct linkValue {
    uint8_t bytes[linkValueSize];
};
static_assert(sizeof(linkValue) == linkValueSize);

// A number member: its offset, its width given by T.
template <typename T> struct linkNumber {
    int offset;
    static constexpr int width = static_cast<int>(sizeof(T));
};

// A text member: its offset and its capacity in bytes.
struct linkText {
    int offset;
    int width;
};

namespace linkLayout {

inline constexpr linkNumber<uint32_t> type{0};
inline constexpr linkNumber<uint32_t> spare{4};
inline constexpr int addressOffset = 8;
inline constexpr int addressWidth = 40;
// Hardware addresses stay inside the first 36 bytes of the address.
inline constexpr int hardwareEnd = addressOffset + 36;

namespace constant {
inline constexpr linkNumber<double> value{8};
}
namespace pv {
inline constexpr linkNumber<int16_t> processPassive{8};    // 0 NPP, 1 PP
inline constexpr linkNumber<int16_t> maximizeSeverity{10}; // 0 NMS, 1 MS
inline constexpr linkText pvName{12, 32};                  // record name, NUL-terminated
inline constexpr linkText pvField{44, 4};                  // four blank-padded characters, no NUL
} // namespace pv
namespace vme {
inline constexpr linkNumber<int16_t> card{8};
inline constexpr linkNumber<int16_t> signal{10};
inline constexpr linkText parm{12, 32};
} // namespace vme
namespace camac {
inline constexpr linkNumber<int16_t> branch{8};
inline constexpr linkNumber<int16_t> crate{10};
inline constexpr linkNumber<int16_t> station{12};
inline constexpr linkNumber<int16_t> subaddress{14};
inline constexpr linkNumber<int16_t> function{16};
inline constexpr linkText parameter{18, 26};
} // namespace camac
namespace ab {
inline constexpr linkNumber<int16_t> link{8};
inline constexpr linkNumber<int16_t> adapter{10};
inline constexpr linkNumber<int16_t> card{12};
inline constexpr linkNumber<int16_t> signal{14};
inline constexpr linkNumber<int16_t> plc_flag{16};
inline constexpr linkText parm{18, 26};
} // namespace ab
namespace gpib {
inline constexpr linkNumber<int16_t> link{8};
inline constexpr linkNumber<int16_t> addr{10};
inline constexpr linkText parm{12, 32};
} // namespace gpib
namespace bitbus {
inline constexpr linkNumber<uint8_t> link{8};
inline constexpr linkNumber<uint8_t> node{9};
inline constexpr linkNumber<uint8_t> port{10};
inline constexpr linkNumber<uint8_t> signal{11};
inline constexpr linkText parm{12, 32};
} // namespace bitbus
namespace inst {
inline constexpr linkText parm{8, 36};
}
namespace bbgpib {
inline constexpr linkNumber<uint8_t> link{8};
inline constexpr linkNumber<uint8_t> bbaddr{9};
inline constexpr linkNumber<uint8_t> gpibaddr{10};
inline constexpr linkNumber<uint8_t> spare{11};
inline constexpr linkText parm{12, 32};
} // namespace bbgpib
namespace rf {
inline constexpr linkNumber<int16_t> spare{8}; // not interpreted
inline constexpr linkNumber<int16_t> cryo{10};
inline constexpr linkNumber<int16_t> micro{12};
inline constexpr linkNumber<int16_t> dataset{14};
inline constexpr linkNumber<int16_t> element{16};
} // namespace rf
namespace vxi {
inline constexpr linkNumber<int16_t> addressing{8}; // 0 dynamic (frame, slot), 1 static (la)
inline constexpr linkNumber<int16_t> frame{10};
inline constexpr linkNumber<int16_t> slot{12};
inline constexpr linkNumber<int16_t> la{14};
inline constexpr linkNumber<int16_t> signal{16};
inline constexpr linkText parm{18, 26};
} // namespace vxi

// ---- Checks of the layout ----

// Where one member lies in the value: its offset and its width.
struct span {
    int offset;
    int width;
};
// The place of a number or a text member.
template <typename T> constexpr span spanOf(linkNumber<T> member) {
    return {member.offset, member.width};
}
constexpr span spanOf(linkText member) {
    return {member.offset, member.width};
}

// The members of one link type, in address order, lie inside [begin, end)
// one after the other without overlapping.
constexpr bool laidOut(std::initializer_list<span> members, int begin, int end) {
    int next = begin;
    for (const span& member : members) {
        if (member.width <= 0 || member.offset < next || member.offset + member.width > end) {
            return false;
        }
        next = member.offset + member.width;
    }
    return true;
}

static_assert(laidOut({spanOf(type), spanOf(spare)}, 0, addressOffset));
static_assert(addressOffset + addressWidth == linkValueSize);
static_assert(laidOut({spanOf(constant::value)}, addressOffset, linkValueSize));
static_assert(laidOut({spanOf(pv::processPassive), spanOf(pv::maximizeSeverity), spanOf(pv::pvName),
                       spanOf(pv::pvField)},
                      addressOffset, linkValueSize));
static_assert(pv::pvField.offset + pv::pvField.width == linkValueSize);
static_assert(laidOut({spanOf(vme::card), spanOf(vme::signal), spanOf(vme::parm)}, addressOffset,
                      hardwareEnd));
static_assert(laidOut({spanOf(camac::branch), spanOf(camac::crate), spanOf(camac::station),
                       spanOf(camac::subaddress), spanOf(camac::function),
                       spanOf(camac::parameter)},
                      addressOffset, hardwareEnd));
static_assert(laidOut({spanOf(ab::link), spanOf(ab::adapter), spanOf(ab::card), spanOf(ab::signal),
                       spanOf(ab::plc_flag), spanOf(ab::parm)},
                      addressOffset, hardwareEnd));
static_assert(laidOut({spanOf(gpib::link), spanOf(gpib::addr), spanOf(gpib::parm)}, addressOffset,
                      hardwareEnd));
static_assert(laidOut({spanOf(bitbus::link), spanOf(bitbus::node), spanOf(bitbus::port),
                       spanOf(bitbus::signal), spanOf(bitbus::parm)},
                      addressOffset, hardwareEnd));
static_assert(laidOut({spanOf(inst::parm)}, addressOffset, hardwareEnd));
static_assert(laidOut({spanOf(bbgpib::link), spanOf(bbgpib::bbaddr), spanOf(bbgpib::gpibaddr),
                       spanOf(bbgpib::spare), spanOf(bbgpib::parm)},
                      addressOffset, hardwareEnd));
static_assert(laidOut({spanOf(rf::spare), spanOf(rf::cryo), spanOf(rf::micro), spanOf(rf::dataset),
                       spanOf(rf::element)},
                      addressOffset, hardwareEnd));
static_assert(laidOut({spanOf(vxi::addressing), spanOf(vxi::frame), spanOf(vxi::slot),
                       spanOf(vxi::la), spanOf(vxi::signal), spanOf(vxi::parm)},
                      addressOffset, hardwareEnd));

} // namespace linkLayout

// ---- Access to a link value at any address (a record's data plus an offset) ----

// The value of a number member of the link value at link.
template <typename T> inline T linkGet(const uint8_t* link, linkNumber<T> member) {
    T value;
    std::memcpy(&value, link + member.offset, sizeof value);
    return value;
}

// Stores value in a number member of the link value at link.
template <typename T> inline void linkSet(uint8_t* link, linkNumber<T> member, T value) {
    std::memcpy(link + member.offset, &value, sizeof value);
}

// The bytes of a text member; it holds member.width bytes and may lack a NUL
// (pvField never has one), so readers bound themselves by the width.
inline char* linkTextOf(uint8_t* link, linkText member) {
    return reinterpret_cast<char*>(link + member.offset);
}
inline const char* linkTextOf(const uint8_t* link, linkText member) {
    return reinterpret_cast<const char*>(link + member.offset);
}

// Stores text in a NUL-terminated text member, cut to width - 1 characters, and
// clears the rest of the member.
inline void linkSetText(uint8_t* link, linkText member, const char* text) {
    char* out = linkTextOf(link, member);
    std::memset(out, 0, static_cast<size_t>(member.width));
    const auto capacity = static_cast<size_t>(member.width - 1);
    size_t length = 0;
    while (length < capacity && text[length] != '\0') {
        ++length;
    }
    std::memcpy(out, text, length);
}

// Makes the value a CONSTANT link of 0, as record creation does.
inline void linkSetConstantZero(uint8_t* link) {
    linkSet(link, linkLayout::type, uint32_t{0});
    linkSet(link, linkLayout::constant::value, 0.0);
}
