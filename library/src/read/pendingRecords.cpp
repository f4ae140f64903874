#include "read/pendingRecords.h"

#include "read/nameOrder.h"
#include "read/sectionHandlers.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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
    keyNames(read_ - images, read_); // while the piece is at hand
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
    if (perBlock_ != 0 && ranked_ && k < read_) {
        // Both lines the node may straddle.
        const recNode* node = nodeOf(rankOf(k));
        __builtin_prefetch(node, 1);
        __builtin_prefetch(reinterpret_cast<const uint8_t*>(node) + sizeof(recNode) - 1, 1);
    }
}

void pendingRecords::keyNames(uint32_t first, uint32_t end) {
    for (uint32_t k = first; k < end; ++k) {
        const std::string_view name = nameOf(k);
        if (name.empty()) {
            continue;
        }
        if (firstName_.empty()) {
            firstName_ = name;
            prefix_ = name.size();
            exactFrom_ = keys_.size();
        } else if (name.compare(0, prefix_, firstName_, 0, prefix_) != 0 || name.size() < prefix_) {
            const size_t most = std::min(prefix_, name.size());
            prefix_ = static_cast<size_t>(
                std::mismatch(firstName_.begin(),
                              firstName_.begin() + static_cast<std::ptrdiff_t>(most), name.begin())
                    .first -
                firstName_.begin());
            exactFrom_ = keys_.size();
        }
        if (keys_.size() == keys_.capacity()) {
            // Grown by what was read, never past what the header claims.
            keys_.reserve(std::min<size_t>(count_, std::max<size_t>(1024, 2 * keys_.capacity())));
        }
        keys_.push_back(dbNameKey(name, prefix_, k));
    }
}

void pendingRecords::orderNames() {
    if (perBlock_ == 0) {
        return; // nothing will be adopted
    }
    // Keys made before the shared prefix last shrank hold too little of their names.
    for (size_t i = 0; i < exactFrom_; ++i) {
        keys_[i] = dbNameKey(nameOf(keys_[i].image), prefix_, keys_[i].image);
    }
    dbSortNameKeys(keys_, [&](uint32_t image) { return nameOf(image); });
    named_ = static_cast<uint32_t>(keys_.size());
    for (uint32_t i = 0; i < named_; ++i) {
        setRank(keys_[i].image, i);
    }
    keys_ = std::vector<nameKey>();
    ranked_ = true;
}

// Until settle() links the nodes, the links of the node at position k hold
// image k's rank: adopting an image fills its node's data and directory
// entry, never its links, so no rank is lost and none takes room of its own.
static_assert(std::is_trivially_copyable_v<ellNode> && sizeof(ellNode) >= sizeof(uint32_t));

void pendingRecords::setRank(uint32_t k, uint32_t rank) {
    std::memcpy(static_cast<void*>(&nodeOf(k)->links), &rank, sizeof rank);
}

uint32_t pendingRecords::rankOf(uint32_t k) const {
    uint32_t rank = 0;
    std::memcpy(&rank, static_cast<const void*>(&nodeOf(k)->links), sizeof rank);
    return rank;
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
    recNode* node = nodeOf(rankOf(k));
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
    uint32_t given = 0;  // the position of the node given last
    uint32_t before = 0; // and of the one given before it
    dbInsertInOrder(
        list, adopted_,
        [&]() -> recNode* {
            while (nodeOf(position)->data == nullptr) {
                ++position;
            }
            before = given;
            given = position++;
            return nodeOf(given);
        },
        [&] { return given == before + 1 && given / perBlock_ == before / perBlock_; });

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
