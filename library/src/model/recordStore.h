// Internal: how the records of a root are stored and found, and what the
// record, field and record section code share.
//
// Records are made in blocks: one allocation of nodes and one of their data,
// back to back. A record section's records come in blocks of about a
// megabyte, read straight from the file, their data in file order and their
// nodes in name order, so that a walk of the list reads its nodes in turn;
// such blocks go together, with the section's last record. Records made one
// at a time share small blocks that grow with the list, node i holding the
// data of slot i; such a block goes when its last record is removed. Every
// block goes with the list. Beside each list's nodes sits its ordered index,
// which holds nodes only (pointers, or runs of a block's nodes): every name
// is read from its record's data. Each node holds its own directory entry.
#pragma once

#include "dbStaticLib.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Releases every record of every record type, removing each from the directory
// first, then the record lists. The directory itself stays.
void dbReleaseRecords(dbRoot* root);

// The description of record type index, or null when the index is not a
// record type with a description.
typeDes* dbRecordTypeDes(const dbRoot* root, int recTypeIndex);

// The record list of record type index, or null when it has none.
recList* dbRecordList(const dbRoot* root, int recTypeIndex);

// The directory entry of exactly this name (whole, NUL-ended), or null.
pvdEntry* pvdFind(const dbRoot* root, const char* name);

// The full hash of a name, by which the directory's index finds it.
uint32_t pvdNameHash(std::string_view name);

// Where a name stands in the directory's index, found by one probe: its
// entry, or the free slot a new entry of that name takes.
struct pvdPlace {
    pvdEntry* existing; // null when the directory lacks the name
    uint32_t hash;      // the name's full hash
    size_t slot;        // without existing: the free slot
    size_t length;      // the name's
    int bucket;         // the name's pvdHash
};
// The root must have a directory; hash is pvdNameHash(name), bucket its pvdHash.
pvdPlace pvdProbe(const dbRoot* root, std::string_view name, uint32_t hash, int bucket);
// Starts fetching the index slot where a probe for a name of this hash
// begins and the last entry of its bucket, for a probe and an insertion a
// little later: records taken in file order probe the index at random and
// append to the buckets at random.
void pvdPrefetch(const dbRoot* root, uint32_t hash, int bucket);
// Makes room in the index for more entries at once.
void pvdReserve(dbRoot* root, size_t more);
// pvdInsert of a node whose name place, probed since the last change to the
// directory, found absent.
pvdEntry* pvdInsertAt(dbRoot* root, const pvdPlace& place, int16_t recTypeIndex, recNode* node);

// What dbCreateRecord does before it makes a record of recTypeIndex named
// name (length characters): the same checks in the same order, with the
// list header made on first use, up to the last one, which the caller makes:
// that no record has exactly this name (one holding a period is not found by
// a lookup). 0 when the record can be made; otherwise the status
// dbCreateRecord returns, the cursor left as it leaves it.
int32_t dbPrepareNewRecord(dbCursor* cursor, int16_t recTypeIndex, const char* name, size_t length);

// ---- Storage ------------------------------------------------------------------------

// Records made together: capacity nodes and their data, recSize bytes each.
struct recordBlock {
    // zeroed: whether the data starts zero-filled (records made one at a
    // time) or is to be read into (a record section's images).
    recordBlock(uint32_t capacity, int32_t recSize, bool zeroed);

    uint8_t* slot(uint32_t i) const { return data.get() + static_cast<size_t>(i) * recSize; }
    bool holds(const recNode* node) const;

    // Releases data from dbAllocZero or dbAllocRaw.
    struct dataDeleter {
        void operator()(uint8_t* block) const { dbFree(block); }
    };

    std::unique_ptr<recNode[]> nodes; // node i points at its data in slot i
    // capacity * recSize bytes, the records' data: it goes with the block,
    // never with a node.
    std::unique_ptr<uint8_t[], dataDeleter> data;
    uint32_t capacity = 0; // nodes
    int32_t recSize = 0;   // bytes of one record's data
    uint32_t used = 0;     // nodes handed out, from the front; never reused
    uint32_t live = 0;     // of those, records not yet removed
    // The records of a section's blocks, which go together: a node there may
    // point at data in another of them. Null for a block of its own.
    std::shared_ptr<uint32_t> sectionLive;
};

// The records of one list in name order, found without walking the list:
// chunks of nodes, each chunk in order and holding at least one. A chunk is
// node pointers, or a run of nodes that lie one after the other in one block
// (as a record section lays out its records), held as its first and count:
// a section's records then cost the index no pointer each.
class recordIndex {
  public:
    size_t size() const { return size_; }
    // The first record whose name is above name, or null.
    recNode* firstAbove(std::string_view name) const;
    bool contains(const recNode* node) const;
    // node's name must not be indexed yet.
    void insert(recNode* node);
    // Removes node, found by its name; nothing when it is not indexed.
    void erase(const recNode* node);
    // Adds count records that next() gives in ascending name order, none of
    // whose names is indexed yet, in one pass over the index; follows() says
    // whether the node next() gave last lies just after the one it gave
    // before, in the same block.
    template <typename Next, typename Follows> void merge(size_t count, Next next, Follows follows);
    // visit(node) for every record in name order.
    template <typename Visit> void forEach(Visit visit) const {
        for (const chunk& records : chunks_) {
            for (size_t i = 0; i < records.size(); ++i) {
                visit(records.at(i));
            }
        }
    }

  private:
    static constexpr size_t chunkLimit = 512; // a fuller chunk is split in two
    static constexpr size_t chunkFill = 256;  // records per chunk when built in one pass

    struct chunk {
        std::vector<recNode*> nodes; // empty for a run
        recNode* runFirst = nullptr; // a run's first node, else null
        size_t runCount = 0;

        size_t size() const { return runFirst != nullptr ? runCount : nodes.size(); }
        recNode* at(size_t i) const { return runFirst != nullptr ? runFirst + i : nodes[i]; }
        recNode* back() const { return at(size() - 1); }
        // A run becomes node pointers, to take or lose a node.
        void spell();
    };

    // The chunk and place of the first record whose name is not below name
    // (above: whose name is above name); chunks_.size() when there is none.
    struct position {
        size_t chunk;
        size_t place;
    };
    position find(std::string_view name, bool above) const;

    std::vector<chunk> chunks_;
    size_t size_ = 0;
};

// A list's records: the blocks that hold them and the index that orders them.
struct recordStore {
    recordIndex index;
    std::vector<std::unique_ptr<recordBlock>> blocks; // ordered by the address of their nodes
    recordBlock* open = nullptr; // the block that takes records made one at a time

    // A node with recSize zeroed bytes of data, in no list yet.
    recNode* makeRecord(int32_t recSize);
    // Takes over a block of records made together.
    void adopt(std::unique_ptr<recordBlock> block);
    // Forgets a removed record (already out of its list, the index and the
    // directory); its block goes with its last record.
    void release(recNode* node);
};

// The store of list, made on first use.
recordStore& dbStoreOf(recList* list);

// Puts records into list at their places by name: one by one through the
// index when they are few beside the list, else merged in one pass and the
// list relinked in index order. next() gives the count records in ascending
// name order; follows() says whether the node it gave last lies just after
// the one it gave before, in the same block.
template <typename Next, typename Follows>
void dbInsertInOrder(recList* list, size_t count, Next next, Follows follows);
template <typename Next> void dbInsertInOrder(recList* list, size_t count, Next next) {
    dbInsertInOrder(list, count, next, [] { return false; });
}

// ---- Template definitions ---------------------------------------------------------

// Orders record names byte by byte as unsigned characters.
inline bool dbNameBelow(const recNode* node, std::string_view name) {
    return recordName(node) < name;
}

template <typename Next, typename Follows>
void recordIndex::merge(size_t count, Next next, Follows follows) {
    std::vector<chunk> merged;
    merged.reserve((size_ + count) / chunkFill + 1);
    // adjacent: node lies just after the last one emitted, in its block.
    auto emit = [&](recNode* node, bool adjacent) {
        if (merged.empty() || merged.back().size() == chunkFill) {
            merged.push_back(chunk{{}, node, 1});
            return;
        }
        chunk& last = merged.back();
        if (adjacent && last.runFirst != nullptr) {
            ++last.runCount;
            return;
        }
        last.spell();
        last.nodes.push_back(node);
    };
    const recNode* emitted = nullptr; // the last node emitted
    recNode* incoming = nullptr;
    bool incomingFollows = false; // incoming lies just after the incoming node before it
    const recNode* lastIncoming = nullptr;
    size_t left = count;
    auto take = [&] {
        if (left == 0) {
            incoming = nullptr;
            return;
        }
        --left;
        lastIncoming = incoming;
        incoming = next();
        incomingFollows = lastIncoming != nullptr && follows();
    };
    auto emitIncoming = [&] {
        emit(incoming, incomingFollows && emitted == lastIncoming);
        emitted = incoming;
        take();
    };
    take();
    for (const chunk& records : chunks_) {
        for (size_t i = 0; i < records.size(); ++i) {
            recNode* node = records.at(i);
            while (incoming != nullptr && dbNameBelow(incoming, recordName(node))) {
                emitIncoming();
            }
            emit(node, records.runFirst != nullptr && i > 0 && emitted == records.at(i - 1));
            emitted = node;
        }
    }
    while (incoming != nullptr) {
        emitIncoming();
    }
    chunks_ = std::move(merged);
    size_ += count;
}

template <typename Next, typename Follows>
void dbInsertInOrder(recList* list, size_t count, Next next, Follows follows) {
    recordStore& store = dbStoreOf(list);
    if (!list->records) {
        list->records = std::make_unique<ellList>();
    }
    // One by one costs a search each; one pass costs a walk of the whole list.
    if (count * 16 < store.index.size()) {
        for (size_t i = 0; i < count; ++i) {
            recNode* node = next();
            store.index.insert(node);
            recNode* after = store.index.firstAbove(recordName(node));
            if (after == nullptr) {
                ellAdd(list->records.get(), &node->links);
            } else {
                ellInsert(list->records.get(), after->links.previous, &node->links);
            }
        }
        return;
    }
    store.index.merge(count, next, follows);
    *list->records = ellList{};
    store.index.forEach([&](recNode* node) { ellAdd(list->records.get(), &node->links); });
}
