/*
 * Turns the bytes of a section body into checked values, and delivers a body piece by piece from a
 * file or from memory. On the reader's side a value is decoded only once outside has found its
 * full extent within the body; structures and arrays pass through checkArray, which also draws on
 * one budget that lasts as long as the reader. On the stream's side done_ counts the bytes
 * delivered, and the first failed read makes later ones fail too.
 */
#include "read/sectionReader.h"

#include "errSymbols.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::optional<sectionProblem> sectionReader::outside(uint32_t offset, uint64_t length,
                                                     const char* what, int64_t index) const {
    // The sum is taken in 64 bits so that it cannot wrap: offset 4294967294 with length 4 gives
    // 4294967298, not 2. A length of 0 passes even at the very end of the body.
    if (static_cast<uint64_t>(offset) + length <= body_.size()) {
        return std::nullopt;
    }
    char text[200];
    (void)std::snprintf(
        text, sizeof text, "%s (%llu bytes at offset %u) lies outside the %zu-byte body",
        label(what, index).c_str(), static_cast<unsigned long long>(length), offset, body_.size());
    return problem(offset, text);
}

decoded<uint16_t> sectionReader::u16(uint32_t offset, const char* what, int64_t index) const {
    if (auto found = outside(offset, 2, what, index)) {
        return std::move(*found);
    }
    return littleEndian::u16(body_.data() + offset);
}

decoded<uint32_t> sectionReader::u32(uint32_t offset, const char* what, int64_t index) const {
    if (auto found = outside(offset, 4, what, index)) {
        return std::move(*found);
    }
    return littleEndian::u32(body_.data() + offset);
}

decoded<int32_t> sectionReader::i32(uint32_t offset, const char* what, int64_t index) const {
    decoded<uint32_t> raw = u32(offset, what, index);
    if (!raw) {
        return raw.problem();
    }
    return static_cast<int32_t>(*raw);
}

decoded<const char*> sectionReader::text(uint32_t offset, const char* what, int64_t index) const {
    // Asking for one byte first keeps the subtraction below from wrapping and refuses an offset at
    // the body's end, where even an empty text would lack its NUL.
    if (auto found = outside(offset, 1, what, index)) {
        return std::move(*found);
    }
    const void* end = std::memchr(body_.data() + offset, '\0', body_.size() - offset);
    if (end == nullptr) {
        char message[200];
        (void)std::snprintf(message, sizeof message,
                            "%s at offset %u has no terminating NUL inside the %zu-byte body",
                            label(what, index).c_str(), offset, body_.size());
        return problem(offset, message);
    }
    // Points into the body itself, so it is valid only while the body's bytes are.
    return reinterpret_cast<const char*>(body_.data() + offset);
}

decoded<std::span<const uint8_t>> sectionReader::bytes(uint32_t offset, uint32_t length,
                                                       const char* what, int64_t index) const {
    if (auto found = outside(offset, length, what, index)) {
        return std::move(*found);
    }
    return body_.subspan(offset, length);
}

std::optional<sectionProblem> sectionReader::checkArray(uint32_t offset, int64_t count,
                                                        uint32_t elementSize, const char* what,
                                                        int64_t index) {
    // An empty array passes whatever its offset is, and costs nothing.
    if (count <= 0) {
        return std::nullopt;
    }
    if (auto found = outside(offset, static_cast<uint64_t>(count) * elementSize, what, index)) {
        return found;
    }
    // Elements under four bytes still cost one unit. With a 100-byte body, a 24-byte structure
    // costs 6: sixteen reads of it use 96 units, and the seventeenth is refused with 4 left.
    const uint64_t cost = static_cast<uint64_t>(count) * std::max<uint32_t>(1, elementSize / 4);
    if (cost > budget_) {
        return problem(offset, label(what, index) + " is shared too often: the body of " +
                                   std::to_string(body_.size()) +
                                   " bytes cannot describe so many entries");
    }
    budget_ -= cost;
    return std::nullopt;
}

decoded<arrayView<uint32_t>> sectionReader::offsets(uint32_t offset, int64_t count,
                                                    const char* offsetWhat, const char* arrayWhat,
                                                    int64_t index) {
    // This word must lie inside the body even when count is 0; it is not charged to the budget,
    // only the array is.
    const decoded<uint32_t> arrayAt = u32(offset, offsetWhat, index);
    if (!arrayAt) {
        return arrayAt.problem();
    }
    return array<uint32_t>(*arrayAt, count, arrayWhat, index);
}

std::string sectionReader::label(const char* what, int64_t index) {
    std::string text = what;
    if (index >= 0) {
        text += ' ';
        text += std::to_string(index);
    }
    return text;
}

sectionProblem sectionReader::problem(uint32_t offset, const std::string& what) const {
    char message[300];
    (void)std::snprintf(message, sizeof message, "dbRead: section type %d refused: %s",
                        sectionType_, what.c_str());
    return sectionProblem{S_sdr_outOfBounds, sectionType_, offset, message};
}

bool sectionStream::read(void* into, size_t bytes) {
    if (failed_ || bytes > remaining()) {
        failed_ = true;
        return false;
    }
    // An empty body in memory may have a null pointer and then takes the other branch, where the
    // test for bytes > 0 keeps fread from a null stream.
    if (memory_ != nullptr) {
        std::memcpy(into, memory_ + done_, bytes);
    } else if (bytes > 0 && std::fread(into, 1, bytes, stream_) != bytes) {
        failed_ = true;
        return false;
    }
    done_ += static_cast<uint32_t>(bytes);
    return true;
}

// Goes through read so that done_ stays right: 10000 bytes go as 4096, 4096 and 1808. Skipping 0
// bytes succeeds even after a failure.
bool sectionStream::skip(size_t bytes) {
    uint8_t scratch[4096];
    while (bytes > 0) {
        const size_t piece = std::min(bytes, sizeof scratch);
        if (!read(scratch, piece)) {
            return false;
        }
        bytes -= piece;
    }
    return true;
}
