// Internal: ranking the names of a record section's images.
//
// The names are ordered as the lists order them, byte by byte as unsigned
// characters, a shorter name before its extensions; equal names by image.
// A comparison sort of a million names is bound by mispredicted branches,
// so the names are sorted by their bytes instead (in place, most significant
// byte first). A large site's names share a long prefix ("site:area..."):
// that is dropped, and each key holds the next 12 bytes, which in practice
// tell the names apart; names equal there are compared whole.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

// 12 bytes of a name from the common prefix on, zero-padded, and its image.
struct nameKey {
    uint64_t head; // bytes 0-7 after the prefix, big-endian
    uint32_t tail; // bytes 8-11
    uint32_t image;

    static constexpr size_t keyBytes = 12;
    unsigned byteAt(size_t i) const {
        return i < 8 ? static_cast<unsigned>(head >> (56 - 8 * i)) & 0xffu
                     : (tail >> (24 - 8 * (i - 8))) & 0xffu;
    }
};

// The key of name, from byte prefix on (name holds at least prefix bytes).
inline nameKey dbNameKey(std::string_view name, size_t prefix, uint32_t image) {
    std::array<uint8_t, nameKey::keyBytes> bytes{};
    const size_t rest = name.size() - prefix;
    std::memcpy(bytes.data(), name.data() + prefix, std::min(rest, bytes.size()));
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i) {
        head = head << 8 | bytes[i];
    }
    uint32_t tail = 0;
    for (size_t i = 8; i < nameKey::keyBytes; ++i) {
        tail = tail << 8 | bytes[i];
    }
    return {head, tail, image};
}

// Sorts keys made with one prefix; nameOf(image) gives the whole name of an
// image, read only where two keys are equal.
template <typename NameOf> void dbSortNameKeys(std::span<nameKey> keys, NameOf nameOf) {
    const auto below = [&](const nameKey& a, const nameKey& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        if (a.tail != b.tail) {
            return a.tail < b.tail;
        }
        const std::string_view x = nameOf(a.image);
        const std::string_view y = nameOf(b.image);
        // string_view compares chars as unsigned bytes (char_traits<char>).
        return x != y ? x < y : a.image < b.image;
    };
    constexpr size_t smallRange = 48; // below this the comparison sort wins
    struct range {
        size_t first;
        size_t last;
        size_t byte;
    };
    std::vector<range> todo{{0, keys.size(), 0}};
    while (!todo.empty()) {
        const range r = todo.back();
        todo.pop_back();
        const std::span<nameKey> part = keys.subspan(r.first, r.last - r.first);
        if (part.size() < smallRange || r.byte == nameKey::keyBytes) {
            std::sort(part.begin(), part.end(), below);
            continue;
        }
        std::array<size_t, 256> count{};
        for (const nameKey& key : part) {
            ++count[key.byteAt(r.byte)];
        }
        if (count[part.front().byteAt(r.byte)] == part.size()) {
            todo.push_back({r.first, r.last, r.byte + 1}); // one byte for all: the next
            continue;
        }
        // Every key to its byte's bucket, by swapping.
        std::array<size_t, 256> next{};
        std::array<size_t, 256> end{};
        size_t at = 0;
        for (size_t b = 0; b < 256; ++b) {
            next[b] = at;
            at += count[b];
            end[b] = at;
        }
        for (size_t b = 0; b < 256; ++b) {
            while (next[b] < end[b]) {
                const unsigned to = part[next[b]].byteAt(r.byte);
                if (to == b) {
                    ++next[b];
                } else {
                    std::swap(part[next[b]], part[next[to]++]);
                }
            }
        }
        for (size_t b = 0, from = 0; b < 256; from = end[b], ++b) {
            if (end[b] - from > 1) {
                todo.push_back({r.first + from, r.first + end[b], r.byte + 1});
            }
        }
    }
}
