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

// Every entry of the buckets, open-addressed by its name's full hash: a name
// is found without walking its bucket, however full the buckets grow. A slot
// holds the address of the record node (whose node holds the entry) and,
// in the 16 bits that user addresses leave free, 16 bits of the hash, which
// spare most probes a look at a name; zero marks a free slot.
struct pvdIndex {
    std::vector<uint64_t> slots; // at most half used
    size_t indexed = 0;          // nodes in slots
    // Whether slots hold hash bits: given up, once for all, if a node's
    // address ever needs them.
    bool tagged = true;

    static constexpr unsigned tagShift = 48;
    static constexpr uint64_t addressMask = (uint64_t{1} << tagShift) - 1;

    // The slot a probe for hash begins at.
    size_t home(uint32_t hash) const { return (uint64_t{hash} * slots.size()) >> 32; }
    size_t after(size_t i) const { return i + 1 == slots.size() ? 0 : i + 1; }
    uint64_t tagOf(uint32_t hash) const {
        return tagged ? uint64_t{hash & 0xffffu} << tagShift : 0;
    }
    // Whether slot may hold a name of this hash.
    bool mayHold(uint64_t slot, uint32_t hash) const {
        return !tagged || (slot & ~addressMask) == tagOf(hash);
    }
    recNode* nodeIn(uint64_t slot) const {
        // An address beside hash bits, which no pointer can hold.
        const auto address = static_cast<uintptr_t>(tagged ? slot & addressMask : slot);
        return reinterpret_cast<recNode*>(address); // NOLINT(performance-no-int-to-ptr)
    }
    uint64_t slotFor(const recNode* node, uint32_t hash) const {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) | tagOf(hash);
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
    for (size_t i = index.home(hash);; i = index.after(i)) {
        const uint64_t slot = index.slots[i];
        if (slot == 0) {
            return {i, false};
        }
        if (index.mayHold(slot, hash) && recordName(index.nodeIn(slot)) == name) {
            return {i, true};
        }
    }
}

uint32_t hashOf(const recNode* node) {
    return fullHash(recordName(node));
}

// Slots of size, every node of the index put in again.
void rebuild(pvdIndex& index, size_t size) {
    std::vector<uint64_t> old(size);
    old.swap(index.slots);
    for (const uint64_t slot : old) {
        if (slot != 0) {
            const recNode* node = index.nodeIn(slot);
            const uint32_t hash = hashOf(node);
            size_t i = index.home(hash);
            while (index.slots[i] != 0) {
                i = index.after(i);
            }
            index.slots[i] = index.slotFor(node, hash);
        }
    }
}

// Room for more entries, the index staying at most half full: a section's
// entries at once (exactly), one at a time by doubling.
void growFor(pvdIndex& index, size_t more) {
    const size_t needed = 2 * (index.indexed + more);
    if (needed <= index.slots.size()) {
        return;
    }
    rebuild(index, std::max({firstIndexSize, needed, 2 * index.slots.size()}));
}

// A node whose address needs the bits that hold the hash: slots hold
// addresses only from now on.
void untagFor(pvdIndex& index, const recNode* node) {
    if (index.tagged && (reinterpret_cast<uintptr_t>(node) >> pvdIndex::tagShift) != 0) {
        for (uint64_t& slot : index.slots) {
            slot &= pvdIndex::addressMask;
        }
        index.tagged = false;
    }
}

// Empties slot i and closes the gap, so that no probe sequence that passed
// it is broken.
void eraseSlot(pvdIndex& index, size_t i) {
    index.slots[i] = 0;
    for (size_t j = index.after(i); index.slots[j] != 0; j = index.after(j)) {
        const size_t home = index.home(hashOf(index.nodeIn(index.slots[j])));
        // The entry at j may move back to i unless its home lies in (i, j].
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            index.slots[i] = index.slots[j];
            index.slots[j] = 0;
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
    return pvdProbe(root, whole, fullHash(whole), bucketOf(whole)).existing;
}

uint32_t pvdNameHash(std::string_view name) {
    return fullHash(name);
}

pvdPlace pvdProbe(const dbRoot* root, std::string_view name, uint32_t hash, int bucket) {
    const pvdIndex& index = *root->pvd->index;
    if (index.slots.empty()) {
        return {nullptr, hash, 0, name.size(), bucket};
    }
    const slotSearch at = probe(index, hash, name);
    return {at.found ? &index.nodeIn(index.slots[at.slot])->entry : nullptr, hash, at.slot,
            name.size(), bucket};
}

void pvdPrefetch(const dbRoot* root, uint32_t hash, int bucket) {
    const pvdIndex& index = *root->pvd->index;
    if (!index.slots.empty()) {
        __builtin_prefetch(&index.slots[index.home(hash)]);
    }
    if (const ellList* list = root->pvd->buckets[bucket].get(); list && list->last) {
        __builtin_prefetch(list->last, 1);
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
    auto& bucket = table.buckets[place.bucket];
    if (!bucket) {
        bucket = std::make_unique<ellList>();
    }
    size_t slot = place.slot;
    untagFor(index, node); // moves no slot
    if (2 * (index.indexed + 1) > index.slots.size()) {
        growFor(index, 1); // the probe's slot is gone with the old table
        slot = probe(index, place.hash, name).slot;
    }
    node->recTypeIndex = recTypeIndex;
    index.slots[slot] = index.slotFor(node, place.hash);
    ++index.indexed;
    ellAdd(bucket.get(), &node->entry.links);
    return &node->entry;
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
    const pvdPlace place = pvdProbe(root, name, fullHash(name), bucketOf(name));
    if (place.existing != nullptr) {
        // The bucket is made even for a refused name.
        auto& bucket = root->pvd->buckets[place.bucket];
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
    recNode* listed = index.nodeIn(index.slots[at.slot]);
    ellDelete(bucket, &listed->entry.links);
    eraseSlot(index, at.slot);
}

void pvdDestroy(dbRoot* root) {
    // The entries are their nodes': none is read, the nodes may be gone.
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
            const std::string_view name = recordName(entry->node());
            std::printf(" %.*s", static_cast<int>(name.size()), name.data());
            if (++printed % 3 == 0) {
                std::printf("\n        ");
            }
        }
    }
    std::printf("\nEnd of Process Variable Directory\n");
}
