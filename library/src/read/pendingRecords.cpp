#include "read/pendingRecords.h"

#include "read/nameOrder.h"
#include "read/sectionHandlers.h"

#include <algorithm>
#include <cstring>

namespace {

// A block's images are read in one piece of about a megabyte.
constexpr size_t pieceBytes = size_t{1} << 20;
constexpr uint32_t nameBytes = RECORD_NAME_MAX + 1;

} // namespace

pendingRecords::pendingRecords(uint32_t count, int32_t recSize, bool holdsData)
    : count_(count), recSize_(recSize),
      nameSpan_(std::min(static_cast<uint32_t>(recSize), nameBytes)) {
    const size_t perRecord = sizeof(recNode) + static_cast<size_t>(recSize);
    perBlock_ = static_cast<uint32_t>(std::max<size_t>(1, pieceBytes / perRecord));
    if (!holdsData) {
        perBlock_ = 0;
    }
}

bool pendingRecords::readPiece(sectionStream& body) {
    if (perBlock_ == 0) {
        // Names only: the rest of each image is read past.
        names_.resize(names_.size() + nameSpan_);
        if (!body.read(names_.data() + names_.size() - nameSpan_, nameSpan_) ||
            !body.skip(static_cast<size_t>(recSize_) - nameSpan_)) {
            return false;
        }
        ++read_;
        return true;
    }
    const uint32_t images = std::min(perBlock_, count_ - read_);
    auto block = std::make_unique<recordBlock>(images, recSize_, false);
    if (!body.read(block->data.get(), size_t{images} * static_cast<size_t>(recSize_))) {
        return false;
    }
    blocks_.push_back(std::move(block));
    read_ += images;
    return true;
}

uint8_t* pendingRecords::slotOf(uint32_t image) const {
    return blocks_[image / perBlock_]->slot(image % perBlock_);
}

recNode* pendingRecords::nodeOf(uint32_t position) const {
    return &blocks_[position / perBlock_]->nodes[position % perBlock_];
}

std::span<const uint8_t> pendingRecords::image(uint32_t k) const {
    if (perBlock_ == 0) {
        return {names_.data() + size_t{k} * nameSpan_, nameSpan_};
    }
    return {slotOf(k), static_cast<size_t>(recSize_)};
}

void pendingRecords::prefetchNode(uint32_t k) const {
    if (perBlock_ != 0 && k < rank_.size()) {
        __builtin_prefetch(nodeOf(rank_[k]), 1);
    }
}

void pendingRecords::orderNames() {
    if (perBlock_ == 0) {
        return; // nothing will be adopted
    }
    // Sized by what was read, never by what a header claims.
    rank_.assign(read_, 0);
    // The prefix every name shares (cut at the shortest name), found first.
    std::string_view first;
    size_t prefix = nameBytes;
    for (uint32_t k = 0; k < read_; ++k) {
        const std::string_view name = nameOf(k);
        if (name.empty()) {
            continue;
        }
        if (first.empty()) {
            first = name;
            prefix = name.size();
            continue;
        }
        const size_t most = std::min(prefix, name.size());
        prefix = static_cast<size_t>(
            std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(most),
                          name.begin())
                .first -
            first.begin());
    }
    std::vector<nameKey> keys;
    keys.reserve(read_);
    for (uint32_t k = 0; k < read_; ++k) {
        const std::string_view name = nameOf(k);
        if (!name.empty()) {
            keys.push_back(dbNameKey(name, prefix, k));
        }
    }
    dbSortNameKeys(keys, [&](uint32_t image) { return nameOf(image); });
    named_ = static_cast<uint32_t>(keys.size());
    for (uint32_t i = 0; i < named_; ++i) {
        rank_[keys[i].image] = i;
    }
}

std::string_view pendingRecords::nameOf(uint32_t k) const {
    const std::span<const uint8_t> bytes = image(k);
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const void* end = std::memchr(text, '\0', nameSpan_);
    return {text, end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : 0};
}

recNode* pendingRecords::nextRecord(uint32_t k, int16_t recTypeIndex) {
    // The adopted data fill the blocks from the front: image k moves down
    // to the next free slot, which held an image already passed. The node
    // is the one of the name's rank, whatever becomes of the others.
    recNode* node = nodeOf(rank_[k]);
    uint8_t* data = slotOf(adopted_);
    if (adopted_ != k) {
        std::memcpy(data, slotOf(k), static_cast<size_t>(recSize_));
    }
    node->data = data;
    node->dataSize = recSize_;
    node->recTypeIndex = recTypeIndex;
    return node;
}

recNode* pendingRecords::adopt(dbRoot* root, uint32_t k, int16_t recTypeIndex) {
    if (perBlock_ == 0) {
        return nullptr;
    }
    recNode* node = nextRecord(k, recTypeIndex);
    if (pvdInsert(root, recTypeIndex, node) == nullptr) {
        node->data = nullptr;
        errPrintf(-1, dbStaticSource, __LINE__, "Logic Err: Could not add to PVD");
        return nullptr;
    }
    ++adopted_;
    return node;
}

recNode* pendingRecords::adopt(dbRoot* root, uint32_t k, int16_t recTypeIndex,
                               const pvdPlace& place) {
    if (perBlock_ == 0) {
        return nullptr;
    }
    recNode* node = nextRecord(k, recTypeIndex);
    pvdInsertAt(root, place, recTypeIndex, node);
    ++adopted_;
    return node;
}

void pendingRecords::settle(recList* list) {
    if (adopted_ == 0) {
        return;
    }
    // The nodes stand in name order; those of images not adopted have no data.
    uint32_t position = 0;
    dbInsertInOrder(list, adopted_, [&]() -> recNode* {
        while (nodeOf(position)->data == nullptr) {
            ++position;
        }
        return nodeOf(position++);
    });

    // The list takes the blocks that hold its new records' nodes or data,
    // to go together; the others go now.
    uint32_t lastNode = 0;
    for (uint32_t p = 0; p < named_; ++p) {
        if (nodeOf(p)->data != nullptr) {
            lastNode = p;
        }
    }
    const uint32_t blocksUsed =
        std::max((adopted_ + perBlock_ - 1) / perBlock_, lastNode / perBlock_ + 1);
    recordStore& store = dbStoreOf(list);
    const auto section = std::make_shared<uint32_t>(adopted_);
    for (uint32_t b = 0; b < blocksUsed; ++b) {
        recordBlock& block = *blocks_[b];
        block.used = block.capacity;
        block.live = 0;
        block.sectionLive = section;
        store.adopt(std::move(blocks_[b]));
    }
    blocks_.clear();
}
