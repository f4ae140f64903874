// Byte-level pieces of the builder: bodies, initial values, link values,
// record images and the assembly of a whole file.
#include "kymsdrBuilder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Floating-point values are copied in host order, which must be the file's.
static_assert(std::endian::native == std::endian::little);

namespace kymsdr {

namespace {

// A builder misuse is a fault of the test that made it, never of the code under test.
[[noreturn]] void builderFault(const char* what) {
    (void)std::fprintf(stderr, "kymsdrBuilder: %s\n", what);
    // Ends the whole test program, so callers need no error path and may carry on as if their
    // check had passed.
    std::abort();
}

void requireInside(size_t at, size_t width, size_t size) {
    // Comparing against size - at instead of adding at and width keeps a huge offset from wrapping
    // round to a small sum; the first test keeps that subtraction from going below zero. In a body
    // of 12 bytes, 4 bytes at 8 pass and 4 bytes at 10 fail, since 2 remain.
    if (at > size || width > size - at) {
        builderFault("patch or read outside the body");
    }
}

void putLittle(uint8_t* target, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        // The lowest byte goes first whatever the host order: 0x0102 with width 2 gives 02 01.
        // Callers cast negative values to the unsigned type of the same width first.
        target[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Copies as much of data as fits at `at` in an image of `size` bytes.
void putClipped(uint8_t* image, size_t size, size_t at, const void* data, size_t length) {
    // An offset at or past the end writes nothing, which also keeps size - at below from wrapping.
    // The length test keeps memcpy away from the null pointer that an empty string_view may hold.
    // Unlike requireInside, this cuts silently, because oversized values are allowed in images.
    if (at >= size || length == 0) {
        return;
    }
    std::memcpy(image + at, data, std::min(length, size - at));
}

// Copies the value in host order to the front of the 8 bytes and leaves the rest zero: a 16-bit -2
// gives FE FF and six zero bytes. A type wider than the array does not compile.
template <typename T> initialBytes initialOf(T value) {
    initialBytes bytes{};
    static_assert(sizeof(T) <= sizeof(bytes));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

} // namespace

// ---- bodyBuilder ----------------------------------------------------------------

uint32_t bodyBuilder::u8(uint8_t value) {
    const uint32_t at = size();
    bytes_.push_back(value);
    return at;
}

uint32_t bodyBuilder::u16(uint16_t value) {
    const uint32_t at = size();
    // Growing the vector may move its storage, so the target pointer is taken after the resize.
    bytes_.resize(at + 2u);
    putLittle(bytes_.data() + at, value, 2);
    return at;
}

uint32_t bodyBuilder::u32(uint32_t value) {
    const uint32_t at = size();
    bytes_.resize(at + 4u);
    putLittle(bytes_.data() + at, value, 4);
    return at;
}

uint32_t bodyBuilder::text(std::string_view text) {
    // The returned offset is that of the first character, ready to be stored in an offset word. An
    // empty text still takes one byte, its NUL.
    const uint32_t at = unterminated(text);
    bytes_.push_back(0);
    return at;
}

uint32_t bodyBuilder::unterminated(std::string_view text) {
    return raw(text.data(), text.size());
}

uint32_t bodyBuilder::raw(const void* data, size_t length) {
    const uint32_t at = size();
    // An empty block may come with a null pointer, so it is not touched; the offset returned is
    // then simply the current end.
    if (length > 0) {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + length);
    }
    return at;
}

uint32_t bodyBuilder::zeros(size_t length) {
    const uint32_t at = size();
    bytes_.resize(bytes_.size() + length, 0);
    return at;
}

uint32_t bodyBuilder::align(size_t alignment) {
    // Alignments 0 and 1 add nothing, and the test also keeps 0 out of the modulo. From 5 bytes,
    // align(4) adds three zeros and returns 8.
    if (alignment > 1) {
        while (bytes_.size() % alignment != 0) {
            bytes_.push_back(0);
        }
    }
    return size();
}

uint32_t bodyBuilder::words(const std::vector<uint32_t>& values) {
    // Taken before the loop, so it is the offset of the first word; word i can later be patched at
    // this offset plus 4 * i. An empty list writes nothing and returns the current end.
    const uint32_t at = size();
    for (uint32_t value : values) {
        u32(value);
    }
    return at;
}

void bodyBuilder::patchU8(uint32_t at, uint8_t value) {
    requireInside(at, 1, bytes_.size());
    bytes_[at] = value;
}

void bodyBuilder::patchU16(uint32_t at, uint16_t value) {
    requireInside(at, 2, bytes_.size());
    putLittle(bytes_.data() + at, value, 2);
}

void bodyBuilder::patchU32(uint32_t at, uint32_t value) {
    requireInside(at, 4, bytes_.size());
    putLittle(bytes_.data() + at, value, 4);
}

void bodyBuilder::dropNul(uint32_t textOffset) {
    requireInside(textOffset, 1, bytes_.size());
    // Stops at the first NUL at or after textOffset, so a text with neighbours now runs on into
    // the next one: "ab" and "cd", each with its NUL, read as "abXcd" from offset 0. The body
    // keeps its size, and other offsets stay valid.
    for (size_t i = textOffset; i < bytes_.size(); ++i) {
        if (bytes_[i] == 0) {
            bytes_[i] = 'X';
            return;
        }
    }
    builderFault("dropNul: the text has no NUL");
}

void bodyBuilder::retargetUnterminated(uint32_t wordOffset, std::string_view text) {
    // Checked before the append, which would otherwise make room for a bad offset: with 8 bytes in
    // the body, a word at 8 would seem to lie inside once four characters were added.
    requireInside(wordOffset, 4, bytes_.size());
    // The text runs out of the body just as long as it stays last; a later append would put bytes
    // behind it.
    const uint32_t at = unterminated(text);
    patchU32(wordOffset, at);
}

uint8_t bodyBuilder::u8At(uint32_t at) const {
    requireInside(at, 1, bytes_.size());
    return bytes_[at];
}

uint16_t bodyBuilder::u16At(uint32_t at) const {
    requireInside(at, 2, bytes_.size());
    return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

uint32_t bodyBuilder::u32At(uint32_t at) const {
    requireInside(at, 4, bytes_.size());
    // The bytes are widened to 32 bits before the shift, since a plain uint8_t would become a
    // signed int and a top byte of 0x80 or more would reach its sign bit.
    return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes_[at + 3]) << 24);
}

// ---- Initial values ------------------------------------------------------------------

initialBytes initialChar(int8_t value) {
    return initialOf(value);
}
initialBytes initialUchar(uint8_t value) {
    return initialOf(value);
}
initialBytes initialShort(int16_t value) {
    return initialOf(value);
}
initialBytes initialUshort(uint16_t value) {
    return initialOf(value);
}
initialBytes initialLong(int32_t value) {
    return initialOf(value);
}
initialBytes initialUlong(uint32_t value) {
    return initialOf(value);
}
initialBytes initialFloat(float value) {
    return initialOf(value);
}
initialBytes initialDouble(double value) {
    return initialOf(value);
}

// ---- File assembly ----------------------------------------------------------------------

section& fileBuilder::begin(int16_t type) {
    // Adding a section may move the earlier ones, so a reference from here, last() or at() must
    // not be used after the next section is begun.
    sections_.emplace_back();
    sections_.back().type = type;
    return sections_.back();
}

fileBuilder& fileBuilder::skipped(const byteVector& body) {
    return raw(3, body);
}
fileBuilder& fileBuilder::recordSupport(const byteVector& body) {
    return raw(11, body);
}

fileBuilder& fileBuilder::summary(std::string_view text) {
    begin(12).body.text(text);
    return *this;
}

fileBuilder& fileBuilder::raw(int16_t type, const byteVector& body) {
    begin(type).body.raw(body);
    return *this;
}

fileBuilder& fileBuilder::trailing(const byteVector& bytes) {
    // Repeated calls add up. The bytes are kept apart from the sections, so they end up behind
    // sections added later too.
    trailing_.insert(trailing_.end(), bytes.begin(), bytes.end());
    return *this;
}

fileBuilder& fileBuilder::records(int32_t recTypeIndex, int32_t recSize,
                                  const std::vector<byteVector>& images) {
    bodyBuilder& body = begin(1).body;
    // Six words, 24 bytes, stand before the first image. With a positive recSize, image i
    // therefore starts at body offset 24 + i * recSize.
    body.u32(0);
    body.u32(0);
    body.i32(recSize);
    body.i32(recTypeIndex);
    body.u32(0);
    body.u32(0);
    for (const byteVector& image : images) {
        if (recSize <= 0) {
            body.raw(image); // no size to fit the images to: take them as they are
            continue;
        }
        const size_t width = static_cast<size_t>(recSize);
        // A full slot of zeros comes first and the image is laid over it, so short images are
        // padded and long ones cut: with recSize 4, images of 2 and 6 bytes take 4 bytes each. The
        // data pointer is fetched after this growth, which may move the body.
        const uint32_t at = body.zeros(width);
        if (!image.empty()) {
            std::memcpy(body.bytes().data() + at, image.data(), std::min(width, image.size()));
        }
    }
    return *this;
}

byteVector fileBuilder::bytes() const {
    byteVector file;
    for (const section& part : sections_) {
        uint8_t header[headerSize] = {};
        putLittle(header, part.magic, 4);
        // The size is taken when the file is assembled, so changes made to the body through last()
        // or at() count. A length set by the test goes into the header as it is, while the whole
        // body still follows: -1 gives FF FF FF FF in front of an unchanged body.
        const int32_t length = part.length.value_or(static_cast<int32_t>(part.body.size()));
        putLittle(header + 4, static_cast<uint32_t>(length), 4);
        putLittle(header + 8, static_cast<uint16_t>(part.type), 2);
        // The header is filled without gaps: magic at 0, length at 4, type at 8 and the six
        // reserved bytes from 10 to 15.
        std::memcpy(header + 10, part.reserved.data(), part.reserved.size());
        file.insert(file.end(), header, header + headerSize);
        file.insert(file.end(), part.body.bytes().begin(), part.body.bytes().end());
    }
    file.insert(file.end(), trailing_.begin(), trailing_.end());
    return file;
}

bool fileBuilder::writeTo(const std::string& path) const {
    const byteVector file = bytes();
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        return false;
    }
    const bool written =
        file.empty() || std::fwrite(file.data(), 1, file.size(), stream) == file.size();
    // Closing flushes buffered bytes and can fail even after a full write, so its result counts
    // too. It has its own statement so that the stream is closed after a short write as well.
    const bool closed = std::fclose(stream) == 0;
    return written && closed;
}

// ---- Link values and record images ---------------------------------------------------------

linkImage::linkImage(uint32_t linkType) {
    // The other 44 bytes stay zero from the member's initializer, so fields that a link leaves out
    // read as zero.
    u32(0, linkType);
}

linkImage& linkImage::u8(size_t at, uint8_t value) {
    putClipped(bytes_.data(), bytes_.size(), at, &value, 1);
    return *this;
}

linkImage& linkImage::i16(size_t at, int16_t value) {
    uint8_t little[2];
    putLittle(little, static_cast<uint16_t>(value), 2);
    putClipped(bytes_.data(), bytes_.size(), at, little, 2);
    return *this;
}

linkImage& linkImage::u32(size_t at, uint32_t value) {
    uint8_t little[4];
    putLittle(little, value, 4);
    putClipped(bytes_.data(), bytes_.size(), at, little, 4);
    return *this;
}

linkImage& linkImage::f64(size_t at, double value) {
    putClipped(bytes_.data(), bytes_.size(), at, &value, sizeof value);
    return *this;
}

linkImage& linkImage::text(size_t at, std::string_view text, size_t capacity) {
    if (capacity == 0) {
        return *this;
    }
    const size_t length = std::min(text.size(), capacity - 1);
    putClipped(bytes_.data(), bytes_.size(), at, text.data(), length);
    // The NUL is clipped separately from the characters. A text that reaches the end of the 48
    // bytes loses it: at 44 with capacity 10, "abcdef" leaves "abcd" and no NUL.
    const uint8_t nul = 0;
    putClipped(bytes_.data(), bytes_.size(), at + length, &nul, 1);
    return *this;
}

linkImage& linkImage::chars(size_t at, std::string_view text) {
    putClipped(bytes_.data(), bytes_.size(), at, text.data(), text.size());
    return *this;
}

linkImage constantLink(double value) {
    return linkImage(0).f64(8, value);
}

linkImage pvLink(std::string_view recordName, std::string_view fieldName, int16_t processPassive,
                 int16_t maximizeSeverity) {
    // Brings the name to exactly four characters: "VAL" gets one blank, and a longer name is cut.
    // The record name's capacity of 32 from offset 12 ends at 43, so its NUL cannot touch the
    // field name at 44 to 47.
    std::string field(fieldName.substr(0, 4));
    field.resize(4, ' ');
    return linkImage(1)
        .i16(8, processPassive)
        .i16(10, maximizeSeverity)
        .text(12, recordName, 32)
        .chars(44, field);
}

linkImage vmeLink(int16_t card, int16_t signal, std::string_view parm) {
    return linkImage(2).i16(8, card).i16(10, signal).text(12, parm, 32);
}

linkImage camacLink(int16_t branch, int16_t crate, int16_t station, int16_t subaddress,
                    int16_t function, std::string_view parameter) {
    // Five 16-bit numbers fill offsets 8 to 17, so the text starts at 18; capacity 26 ends it at
    // 43, where the 32 bytes from 12 end in the links with two numbers.
    return linkImage(3)
        .i16(8, branch)
        .i16(10, crate)
        .i16(12, station)
        .i16(14, subaddress)
        .i16(16, function)
        .text(18, parameter, 26);
}

linkImage abLink(int16_t link, int16_t adapter, int16_t card, int16_t signal, int16_t plcFlag,
                 std::string_view parm) {
    return linkImage(4)
        .i16(8, link)
        .i16(10, adapter)
        .i16(12, card)
        .i16(14, signal)
        .i16(16, plcFlag)
        .text(18, parm, 26);
}

linkImage gpibLink(int16_t link, int16_t addr, std::string_view parm) {
    return linkImage(5).i16(8, link).i16(10, addr).text(12, parm, 32);
}

linkImage instLink(std::string_view parm) {
    return linkImage(12).text(8, parm, 36);
}

recordImage::recordImage(size_t recSize) : bytes_(recSize, 0) {}

recordImage& recordImage::name(std::string_view name) {
    // The capacity follows the image when that is under 29 bytes, so the NUL survives the cut: an
    // image of 10 bytes keeps 9 characters. An empty image gives capacity 0, and nothing is
    // written.
    return text(0, name, std::min<size_t>(29, bytes_.size()));
}

recordImage& recordImage::text(size_t at, std::string_view text, size_t capacity) {
    if (capacity == 0) {
        return *this;
    }
    const size_t length = std::min(text.size(), capacity - 1);
    putClipped(bytes_.data(), bytes_.size(), at, text.data(), length);
    const uint8_t nul = 0;
    putClipped(bytes_.data(), bytes_.size(), at + length, &nul, 1);
    return *this;
}

recordImage& recordImage::u8(size_t at, uint8_t value) {
    return raw(at, &value, 1);
}

recordImage& recordImage::i16(size_t at, int16_t value) {
    return u16(at, static_cast<uint16_t>(value));
}

recordImage& recordImage::u16(size_t at, uint16_t value) {
    uint8_t little[2];
    putLittle(little, value, 2);
    return raw(at, little, 2);
}

recordImage& recordImage::i32(size_t at, int32_t value) {
    return u32(at, static_cast<uint32_t>(value));
}

recordImage& recordImage::u32(size_t at, uint32_t value) {
    uint8_t little[4];
    putLittle(little, value, 4);
    return raw(at, little, 4);
}

recordImage& recordImage::f32(size_t at, float value) {
    return raw(at, &value, sizeof value);
}
recordImage& recordImage::f64(size_t at, double value) {
    return raw(at, &value, sizeof value);
}

recordImage& recordImage::link(size_t at, const linkImage& link) {
    // Copies the full 48 bytes, zeros included, so whatever the image held there is overwritten.
    // In an image of 80 bytes, a link at 40 is cut to its first 40 bytes.
    return raw(at, link.bytes().data(), link.bytes().size());
}

recordImage& recordImage::raw(size_t at, const void* data, size_t length) {
    // The numeric setters and link() end up here, so clipping works by bytes: a 32-bit value two
    // bytes before the end keeps its two low bytes.
    putClipped(bytes_.data(), bytes_.size(), at, data, length);
    return *this;
}

} // namespace kymsdr
