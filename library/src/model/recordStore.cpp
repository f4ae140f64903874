// Record storage: the blocks that hold records' nodes and data, and each
// list's ordered index of node pointers.
#include "model/recordStore.h"

#include <algorithm>
#include <functional>

// ---- Blocks -------------------------------------------------------------------------

recordBlock::recordBlock(uint32_t capacity, int32_t recSize, bool zeroed)
    : nodes(std::make_unique<recNode[]>(capacity)), capacity(capacity), recSize(recSize) {
    const auto count = static_cast<int32_t>(capacity);
    data.reset(
        static_cast<uint8_t*>(zeroed ? dbAllocZero(count, recSize) : dbAllocRaw(count * recSize)));
}

bool recordBlock::holds(const recNode* node) const {
    // std::less orders pointers into unrelated arrays, which the built-in < does not promise.
    const std::less<const recNode*> below;
    return !below(node, nodes.get()) && below(node, nodes.get() + capacity);
}

namespace {

// Records made one at a time share blocks that grow with the list, up to
// about a megabyte.
constexpr uint32_t firstOpenBlock = 16;
constexpr size_t openBlockBytes = size_t{1} << 20;

// The block whose nodes are at or below node, by address.
auto blockAtOrBelow(std::vector<std::unique_ptr<recordBlock>>& blocks, const recNode* node) {
    const std::less<const recNode*> below;
    // The result is the first block that starts above node, so the candidate is the one before it,
    // and begin() means there is none. With blocks starting at 100, 200 and 300, node 250 yields
    // the block at 300.
    return std::upper_bound(blocks.begin(), blocks.end(), node,
                            [&](const recNode* n, const std::unique_ptr<recordBlock>& block) {
                                return below(n, block->nodes.get());
                            });
}

} // namespace

// Calls on one store must pass the same recSize, because an open block spaces its slots by the
// size it was made with.
recNode* recordStore::makeRecord(int32_t recSize) {
    if (open == nullptr || open->used == open->capacity) {
        const size_t perRecord = sizeof(recNode) + static_cast<size_t>(recSize);
        // At least one, so that a record larger than openBlockBytes still gets a block. If 1048
        // records fit, capacities run 16, 32 and so on to 1024, then stay at 1048.
        const size_t most = std::max<size_t>(1, openBlockBytes / perRecord);
        const size_t grown = open == nullptr ? firstOpenBlock : 2 * size_t{open->capacity};
        const auto capacity = static_cast<uint32_t>(std::min(most, grown));
        auto block = std::make_unique<recordBlock>(capacity, recSize, true);
        open = block.get();
        adopt(std::move(block));
    }
    recNode* node = &open->nodes[open->used];
    node->data = open->slot(open->used);
    node->dataSize = recSize;
    ++open->used;
    ++open->live;
    return node;
}

void recordStore::adopt(std::unique_ptr<recordBlock> block) {
    // Blocks must stay sorted by node address, since release finds a node's block by binary
    // search.
    const recNode* first = block->nodes.get();
    blocks.insert(blockAtOrBelow(blocks, first), std::move(block));
}

void recordStore::release(recNode* node) {
    auto after = blockAtOrBelow(blocks, node);
    // The address search only narrows the choice to one block; holds rejects a node that lies past
    // its end.
    if (after == blocks.begin() || !(*(after - 1))->holds(node)) {
        return; // not one of this store's records
    }
    recordBlock& block = **(after - 1);
    node->data = nullptr;
    node->dataSize = 0;
    if (block.sectionLive) {
        if (--*block.sectionLive == 0) {
            // This copy keeps the counter alive while the blocks that share it, including the one
            // block refers to, are destroyed.
            const std::shared_ptr<uint32_t> section = block.sectionLive;
            std::erase_if(blocks, [&](const std::unique_ptr<recordBlock>& b) {
                return b->sectionLive == section;
            });
        }
        return;
    }
    // An emptied open block stays while it has unused nodes: with 3 of 16 handed out and all
    // removed, the next record takes node 3.
    if (--block.live == 0 && (&block != open || block.used == block.capacity)) {
        if (&block == open) {
            // Otherwise makeRecord would read a destroyed block; the next block starts again at
            // firstOpenBlock.
            open = nullptr;
        }
        blocks.erase(after - 1);
    }
}

recordStore& dbStoreOf(recList* list) {
    if (!list->store) {
        list->store = std::make_unique<recordStore>();
    }
    return *list->store;
}

// Defined where recordStore is a complete type, which destroying a list's store requires.
recList::recList() = default;
recList::~recList() = default;

// ---- The ordered index --------------------------------------------------------------

void recordIndex::chunk::spell() {
    // Chunks already held as pointers are left alone, so callers need not check first.
    if (runFirst == nullptr) {
        return;
    }
    nodes.reserve(std::max(runCount, chunkFill));
    for (size_t i = 0; i < runCount; ++i) {
        nodes.push_back(runFirst + i);
    }
    // Cleared only after the copy, because a non-null runFirst is what makes size() and at() read
    // the run.
    runFirst = nullptr;
    runCount = 0;
}

// Two binary searches: by each chunk's last name, then inside that chunk. With chunks [A, C] and
// [E, G], C is found at {0, 1}, but looking above C gives {1, 0}, and H gives {2, 0}.
recordIndex::position recordIndex::find(std::string_view name, bool above) const {
    // Before name: a name below it, or also an equal one when looking above it.
    auto before = [&](const recNode* node) {
        const std::string_view own = recordName(node);
        return above ? own <= name : own < name;
    };
    const auto in = std::partition_point(chunks_.begin(), chunks_.end(),
                                         [&](const chunk& c) { return before(c.back()); });
    if (in == chunks_.end()) {
        return {chunks_.size(), 0};
    }
    // The first place in the chunk whose record is not before name.
    size_t low = 0;
    // The chunk's last record is known not to be before name, so the place found is always a valid
    // one.
    size_t high = in->size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(in->at(middle))) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return {static_cast<size_t>(in - chunks_.begin()), low};
}

recNode* recordIndex::firstAbove(std::string_view name) const {
    const position at = find(name, true);
    return at.chunk < chunks_.size() ? chunks_[at.chunk].at(at.place) : nullptr;
}

bool recordIndex::contains(const recNode* node) const {
    const position at = find(recordName(node), false);
    // Compares addresses, so another node with the same name does not count.
    return at.chunk < chunks_.size() && chunks_[at.chunk].at(at.place) == node;
}

void recordIndex::insert(recNode* node) {
    position at = find(recordName(node), false);
    if (at.chunk == chunks_.size()) {
        // Above every name: at the end of the last chunk.
        if (chunks_.empty()) {
            chunks_.emplace_back();
        }
        at = {chunks_.size() - 1, chunks_.back().size()};
    }
    std::vector<recNode*>& records = chunks_[at.chunk].nodes;
    // Keeps the order and count, so at.place still holds, and fills the same vector that records
    // refers to.
    chunks_[at.chunk].spell();
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at.place), node);
    ++size_;
    if (records.size() > chunkLimit) {
        // The upper part is copied out before the resize drops it: 513 records become chunks of
        // 256 and 257. Inserting the new chunk may move the others, so records must not be used
        // afterwards.
        chunk upper{{records.begin() + chunkLimit / 2, records.end()}};
        records.resize(chunkLimit / 2);
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk) + 1,
                       std::move(upper));
    }
}

// The search reads the name from the node's data, so this must run before release clears the data
// pointer.
void recordIndex::erase(const recNode* node) {
    const position at = find(recordName(node), false);
    if (at.chunk == chunks_.size() || chunks_[at.chunk].at(at.place) != node) {
        return;
    }
    chunks_[at.chunk].spell();
    std::vector<recNode*>& records = chunks_[at.chunk].nodes;
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(at.place));
    --size_;
    // An empty chunk cannot stay, because find reads the last record of the chunks it tests.
    if (records.empty()) {
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk));
    }
}
