// The record-name directory: every record name of a root, whatever its type.
//
// The 2048 buckets are what tools and pvdPrint see: bucket n lists, in
// insertion order, the names whose pvdHash is n. That 11-bit hash spreads a
// large site over few buckets (a million records put about five hundred names
// in each), so the table also keeps every entry in an open-addressed index
// under a full 32-bit hash of its name, and finds a name there instead of
// walking its bucket.
#include "dbStaticLib.h"
#include "model/recordStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// One slot of the directory's index: a name's full hash and its entry's
// number; entry 0 marks a free slot.
struct pvdIndexSlot {
    uint32_t nameHash = 0;
    uint32_t entry = 0; // entry number + 1
};

// Every entry of the buckets, open-addressed by its full name hash: a name
// is found without walking its bucket, however full the buckets grow. The
// entries are the index's, made in chunks and known by number, so that a
// slot takes 8 bytes and an entry no allocation of its own.
struct pvdIndex {
    static constexpr uint32_t chunkShift = 12; // entries per chunk: 4096

    std::vector<pvdIndexSlot> slots; // a power of two of slots, at most half used
    size_t indexed = 0;              // entries in slots
    std::vector<std::unique_ptr<pvdEntry[]>> chunks;
    uint32_t made = 0;           // entry numbers handed out, from 0
    std::vector<uint32_t> freed; // numbers of removed entries, to be handed out again

    pvdEntry& entry(uint32_t number) const {
        return chunks[number >> chunkShift][number & ((1u << chunkShift) - 1)];
    }
    uint32_t newEntry() {
        uint32_t number = 0;
        if (!freed.empty()) {
            number = freed.back();
            freed.pop_back();
        } else {
            if (made == chunks.size() << chunkShift) {
                chunks.push_back(std::make_unique<pvdEntry[]>(size_t{1} << chunkShift));
            }
            number = made++;
        }
        entry(number) = pvdEntry{};
        return number;
    }
};

pvdTable::pvdTable() : index(std::make_unique<pvdIndex>()) {}
pvdTable::~pvdTable() = default;

namespace {

// A permutation of 0..255 that drives both byte chains of pvdHash.
constexpr uint8_t hashTable[256] = {
    39,  159, 180, 252, 71,  6,   13,  164, 232, 35,  226, 155, 98,  120, 154, 69,  157, 24,  137,
    29,  147, 78,  121, 85,  112, 8,   248, 130, 55,  117, 190, 160, 176, 131, 228, 64,  211, 106,
    38,  27,  140, 30,  88,  210, 227, 104, 84,  77,  75,  107, 169, 138, 195, 184, 70,  90,  61,
    166, 7,   244, 165, 108, 219, 51,  9,   139, 209, 40,  31,  202, 58,  179, 116, 33,  207, 146,
    76,  60,  242, 124, 254, 197, 80,  167, 153, 145, 129, 233, 132, 48,  246, 86,  156, 177, 36,
    187, 45,  1,   96,  18,  19,  62,  185, 234, 99,  16,  218, 95,  128, 224, 123, 253, 42,  109,
    4,   247, 72,  5,   151, 136, 0,   152, 148, 127, 204, 133, 17,  14,  182, 217, 54,  199, 119,
    174, 82,  57,  215, 41,  114, 208, 206, 110, 239, 23,  189, 15,  3,   22,  188, 79,  113, 172,
    28,  2,   222, 21,  251, 225, 237, 105, 102, 32,  56,  181, 126, 83,  230, 53,  158, 52,  59,
    213, 118, 100, 67,  142, 220, 170, 144, 115, 205, 26,  125, 168, 249, 66,  175, 97,  255, 92,
    229, 91,  214, 236, 178, 243, 46,  44,  201, 250, 135, 186, 150, 221, 163, 216, 162, 43,  11,
    101, 34,  37,  194, 25,  50,  12,  87,  198, 173, 240, 193, 171, 143, 231, 111, 141, 191, 103,
    74,  245, 223, 20,  161, 235, 122, 63,  89,  149, 73,  238, 134, 68,  93,  183, 241, 81,  196,
    49,  192, 65,  212, 94,  203, 10,  200, 47};

// The full hash of a name, a word at a time, its bits mixed so that the low
// ones serve as a slot number; unrelated to the bucket number.
uint32_t fullHash(std::string_view name) {
    constexpr uint64_t multiplier = 0x9e3779b97f4a7c15u;
    uint64_t hash = name.size() * multiplier;
    auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    };
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + at, 8);
        mix(word);
    }
    if (at < name.size()) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        mix(word);
    }
    hash ^= hash >> 32;
    hash *= 0xbf58476d1ce4e5b9u;
    return static_cast<uint32_t>(hash >> 32);
}

int bucketOf(std::string_view name) {
    return pvdHash(name.data(), static_cast<int>(name.size()));
}

constexpr size_t firstIndexSize = 1024;

// Where name is in the index, or the free slot that ends its probe sequence.
// Linear probing: the table is never more than half full.
struct slotSearch {
    size_t slot;
    bool found;
};

slotSearch probe(const pvdIndex& index, uint32_t hash, std::string_view name) {
    const size_t mask = index.slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const pvdIndexSlot& slot = index.slots[i];
        if (slot.entry == 0) {
            return {i, false};
        }
        if (slot.nameHash == hash && recordName(index.entry(slot.entry - 1).node) == name) {
            return {i, true};
        }
    }
}

// Room for more entries, the index staying at most half full.
void growFor(pvdIndex& index, size_t more) {
    size_t size = std::max(firstIndexSize, index.slots.size());
    while (2 * (index.indexed + more) > size) {
        size *= 2;
    }
    if (size == index.slots.size()) {
        return;
    }
    std::vector<pvdIndexSlot> old(size);
    old.swap(index.slots);
    const size_t mask = size - 1;
    for (const pvdIndexSlot& slot : old) {
        if (slot.entry != 0) {
            size_t i = slot.nameHash & mask;
            while (index.slots[i].entry != 0) {
                i = (i + 1) & mask;
            }
            index.slots[i] = slot;
        }
    }
}

// Frees the entry of slot i and closes the gap, so that no probe sequence
// that passed it is broken.
void eraseSlot(pvdIndex& index, size_t i) {
    const size_t mask = index.slots.size() - 1;
    index.freed.push_back(index.slots[i].entry - 1);
    index.slots[i] = pvdIndexSlot{};
    for (size_t j = (i + 1) & mask; index.slots[j].entry != 0; j = (j + 1) & mask) {
        const size_t home = index.slots[j].nameHash & mask;
        // The entry at j may move back to i unless its home lies in (i, j].
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            index.slots[i] = index.slots[j];
            index.slots[j] = pvdIndexSlot{};
            i = j;
        }
    }
    --index.indexed;
}

} // namespace

void pvdCreate(dbRoot* root) {
    root->pvd = std::make_unique<pvdTable>();
}

int pvdHash(const char* name, int length) {
    uint8_t even = 0;
    uint8_t odd = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (i % 2 == 0) {
            even = hashTable[even ^ c];
        } else {
            odd = hashTable[odd ^ c];
        }
    }
    return (odd << 3) ^ even;
}

pvdEntry* pvdFind(const dbRoot* root, const char* name) {
    if (!root->pvd || name == nullptr) {
        return nullptr;
    }
    const std::string_view whole(name);
    return pvdProbe(root, whole, fullHash(whole)).existing;
}

uint32_t pvdNameHash(std::string_view name) {
    return fullHash(name);
}

pvdPlace pvdProbe(const dbRoot* root, std::string_view name, uint32_t hash) {
    const pvdIndex& index = *root->pvd->index;
    if (index.slots.empty()) {
        return {nullptr, hash, 0, name.size()};
    }
    const slotSearch at = probe(index, hash, name);
    return {at.found ? &index.entry(index.slots[at.slot].entry - 1) : nullptr, hash, at.slot,
            name.size()};
}

void pvdPrefetch(const dbRoot* root, uint32_t hash) {
    const pvdIndex& index = *root->pvd->index;
    if (!index.slots.empty()) {
        __builtin_prefetch(&index.slots[hash & (index.slots.size() - 1)]);
    }
}

void pvdReserve(dbRoot* root, size_t more) {
    if (root->pvd) {
        growFor(*root->pvd->index, more);
    }
}

pvdEntry* pvdInsertAt(dbRoot* root, const pvdPlace& place, int16_t recTypeIndex, recNode* node) {
    pvdTable& table = *root->pvd;
    pvdIndex& index = *table.index;
    const std::string_view name(reinterpret_cast<const char*>(node->data), place.length);
    auto& bucket = table.buckets[bucketOf(name)];
    if (!bucket) {
        bucket = std::make_unique<ellList>();
    }
    size_t slot = place.slot;
    if (2 * (index.indexed + 1) > index.slots.size()) {
        growFor(index, 1); // the probe's slot is gone with the old table
        slot = probe(index, place.hash, name).slot;
    }
    const uint32_t number = index.newEntry();
    pvdEntry* entry = &index.entry(number);
    entry->recTypeIndex = recTypeIndex;
    entry->node = node;
    index.slots[slot] = pvdIndexSlot{place.hash, number + 1};
    ++index.indexed;
    ellAdd(bucket.get(), &entry->links);
    return entry;
}

pvdEntry* pvdLookup(dbRoot* root, const char* name, int length) {
    if (!root->pvd || name == nullptr) {
        return nullptr;
    }
    const int bucket = pvdHash(name, length);
    if (!root->pvd->buckets[bucket]) {
        return nullptr;
    }
    pvdEntry* entry = pvdFind(root, name);
    // An entry lives in the bucket of its whole name: a length that hashes to
    // another bucket misses it, as a walk of that bucket would.
    if (entry != nullptr && static_cast<size_t>(length) != std::strlen(name) &&
        bucketOf(name) != bucket) {
        return nullptr;
    }
    return entry;
}

pvdEntry* pvdInsert(dbRoot* root, int16_t recTypeIndex, recNode* node) {
    if (!root->pvd) {
        return nullptr;
    }
    const std::string_view name = recordName(node);
    const pvdPlace place = pvdProbe(root, name, fullHash(name));
    if (place.existing != nullptr) {
        // The bucket is made even for a refused name.
        auto& bucket = root->pvd->buckets[bucketOf(name)];
        if (!bucket) {
            bucket = std::make_unique<ellList>();
        }
        return nullptr;
    }
    return pvdInsertAt(root, place, recTypeIndex, node);
}

void pvdRemove(dbRoot* root, recNode* node) {
    if (!root->pvd) {
        return;
    }
    pvdTable& table = *root->pvd;
    pvdIndex& index = *table.index;
    const std::string_view name = recordName(node);
    ellList* bucket = table.buckets[bucketOf(name)].get();
    if (bucket == nullptr || index.slots.empty()) {
        return;
    }
    const slotSearch at = probe(index, fullHash(name), name);
    if (!at.found) {
        return;
    }
    ellDelete(bucket, &index.entry(index.slots[at.slot].entry - 1).links);
    eraseSlot(index, at.slot);
}

void pvdDestroy(dbRoot* root) {
    if (!root->pvd) {
        return;
    }
    for (auto& bucket : root->pvd->buckets) {
        if (!bucket) {
            continue;
        }
        while (bucket->first != nullptr) {
            ellDelete(bucket.get(), bucket->first);
        }
        bucket.reset();
    }
    root->pvd->index.reset(); // the entries themselves
    root->pvd.reset();
}

void pvdPrint(dbRoot* root) {
    if (!root->pvd) {
        return;
    }
    std::printf("Process Variable Directory\n");
    for (int n = 0; n < PVD_BUCKETS; ++n) {
        const ellList* bucket = root->pvd->buckets[n].get();
        if (bucket == nullptr) {
            continue;
        }
        std::printf(" %3.3hd=%3.3d\n", static_cast<short>(n), bucket->count);
        int printed = 0;
        for (const ellNode* link = bucket->first; link != nullptr; link = link->next) {
            const auto* entry = reinterpret_cast<const pvdEntry*>(link);
            const std::string_view name = recordName(entry->node);
            std::printf(" %.*s", static_cast<int>(name.size()), name.data());
            if (++printed % 3 == 0) {
                std::printf("\n        ");
            }
        }
    }
    std::printf("\nEnd of Process Variable Directory\n");
}
