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

// One slot of the directory's index; a null entry is a free slot.
struct pvdIndexSlot {
    uint32_t nameHash = 0;           // full hash of the entry's name
    std::unique_ptr<pvdEntry> entry; // the entry, owned here
};

// Every entry of the buckets, open-addressed by its full name hash: a name
// is found without walking its bucket, however full the buckets grow.
struct pvdIndex {
    std::vector<pvdIndexSlot> slots; // a power of two of slots, at most half used
    size_t indexed = 0;              // entries in slots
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

// The full hash of a name (32-bit FNV-1a, its bits mixed so that the low
// ones serve as a slot number); unrelated to the bucket number.
uint32_t fullHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    return hash;
}

int bucketOf(std::string_view name) {
    return pvdHash(name.data(), static_cast<int>(name.size()));
}

constexpr size_t notIndexed = static_cast<size_t>(-1);
constexpr size_t firstIndexSize = 1024;

// The index slot of the entry named name, or notIndexed. Linear probing:
// a free slot ends the search, and the table is never more than half full.
size_t findSlot(const pvdTable& table, uint32_t hash, std::string_view name) {
    if (table.index->slots.empty()) {
        return notIndexed;
    }
    const size_t mask = table.index->slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const pvdIndexSlot& slot = table.index->slots[i];
        if (!slot.entry) {
            return notIndexed;
        }
        if (slot.nameHash == hash && recordName(slot.entry->node) == name) {
            return i;
        }
    }
}

void placeSlot(pvdTable& table, pvdIndexSlot&& slot) {
    const size_t mask = table.index->slots.size() - 1;
    size_t i = slot.nameHash & mask;
    while (table.index->slots[i].entry) {
        i = (i + 1) & mask;
    }
    table.index->slots[i] = std::move(slot);
}

void addToIndex(pvdTable& table, std::unique_ptr<pvdEntry> entry) {
    if (2 * (table.index->indexed + 1) > table.index->slots.size()) {
        std::vector<pvdIndexSlot> old(std::max(firstIndexSize, 2 * table.index->slots.size()));
        old.swap(table.index->slots);
        for (pvdIndexSlot& slot : old) {
            if (slot.entry) {
                placeSlot(table, std::move(slot));
            }
        }
    }
    const uint32_t hash = entry->nameHash;
    placeSlot(table, pvdIndexSlot{hash, std::move(entry)});
    ++table.index->indexed;
}

// Frees the entry of slot i and closes the gap, so that no probe sequence
// that passed it is broken.
void eraseSlot(pvdTable& table, size_t i) {
    const size_t mask = table.index->slots.size() - 1;
    table.index->slots[i] = pvdIndexSlot{};
    for (size_t j = (i + 1) & mask; table.index->slots[j].entry; j = (j + 1) & mask) {
        const size_t home = table.index->slots[j].nameHash & mask;
        // The entry at j may move back to i unless its home lies in (i, j].
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            table.index->slots[i] = std::move(table.index->slots[j]);
            table.index->slots[j] = pvdIndexSlot{};
            i = j;
        }
    }
    --table.index->indexed;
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
    const size_t slot = findSlot(*root->pvd, fullHash(whole), whole);
    return slot == notIndexed ? nullptr : root->pvd->index->slots[slot].entry.get();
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
    pvdTable& table = *root->pvd;
    const std::string_view name = recordName(node);
    auto& bucket = table.buckets[bucketOf(name)];
    if (!bucket) {
        bucket = std::make_unique<ellList>();
    }
    const uint32_t hash = fullHash(name);
    if (findSlot(table, hash, name) != notIndexed) {
        return nullptr;
    }
    auto owned = std::make_unique<pvdEntry>();
    pvdEntry* entry = owned.get();
    entry->recTypeIndex = recTypeIndex;
    entry->node = node;
    entry->nameHash = hash;
    addToIndex(table, std::move(owned));
    ellAdd(bucket.get(), &entry->links);
    return entry;
}

void pvdRemove(dbRoot* root, recNode* node) {
    if (!root->pvd) {
        return;
    }
    pvdTable& table = *root->pvd;
    const std::string_view name = recordName(node);
    ellList* bucket = table.buckets[bucketOf(name)].get();
    if (bucket == nullptr) {
        return;
    }
    const size_t slot = findSlot(table, fullHash(name), name);
    if (slot == notIndexed) {
        return;
    }
    ellDelete(bucket, &table.index->slots[slot].entry->links);
    eraseSlot(table, slot);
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
