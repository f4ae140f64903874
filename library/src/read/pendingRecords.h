// Internal: the images of one record section on their way to becoming records.
//
// The images are read in pieces straight into blocks of the records they may
// become (recordStore.h); nothing of the body is kept besides. While they
// are pending, no image is in a list or the directory. Once the whole
// section has been read and checked, the names are ranked, and the section's
// handler walks the images in file order and adopts each that makes a new
// record: its data moves to the front of the blocks, so that the adopted
// data fill them without gaps, its node is the one at its name's rank, and
// the record enters the directory. settle() then puts every adopted record
// into its list at once, walking the nodes in turn, and hands the list the
// blocks that hold them; whatever was not adopted goes with the object.
//
// For a record type without description no record can be made: then only
// each image's name is kept.
#pragma once

#include "model/recordStore.h"
#include "read/nameOrder.h"
#include "read/sectionReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class pendingRecords {
  public:
    // count images of recSize bytes each, of which only the names are kept
    // unless holdsData.
    pendingRecords(uint32_t count, int32_t recSize, bool holdsData);
    pendingRecords(const pendingRecords&) = delete;
    pendingRecords& operator=(const pendingRecords&) = delete;

    uint32_t count() const { return count_; }
    // Images read so far.
    uint32_t read() const { return read_; }
    // Reads the next piece of images from body; false when the body cannot
    // deliver them.
    [[nodiscard]] bool readPiece(sectionStream& body);
    // What is held of image k (read, not yet passed by adopt): all its
    // bytes, or with names only its first min(recSize, 29).
    std::span<const uint8_t> image(uint32_t k) const;
    // The name of image k, read and checked (empty for an empty slot).
    std::string_view nameOf(uint32_t k) const;
    // Starts fetching the node image k would take, for an adopt a little later.
    void prefetchNode(uint32_t k) const;

    // Once every image has been read and checked, before the first adopt:
    // ranks the images by name.
    void orderNames();
    // Image k, whose name no record has, becomes the next record of record
    // type recTypeIndex and enters the directory. Null when the directory
    // refuses it (reported) or only names are held.
    recNode* adopt(dbRoot* root, uint32_t k, int16_t recTypeIndex);
    // The same, the directory probed already for the name: place found it
    // absent, with no change to the directory since.
    recNode* adopt(dbRoot* root, uint32_t k, int16_t recTypeIndex, const pvdPlace& place);
    // Puts the adopted records into list (their record type's) in name order.
    void settle(recList* list);

  private:
    recNode* nodeOf(uint32_t position) const;
    // Moves image k's data to the next free slot and fills the node of its rank.
    recNode* nextRecord(uint32_t k, int16_t recTypeIndex);
    uint8_t* slotOf(uint32_t image) const;
    // Makes the keys of images first to end, just read.
    void keyNames(uint32_t first, uint32_t end);
    // Image k's place among the named images by name, once ranked.
    void setRank(uint32_t k, uint32_t rank);
    uint32_t rankOf(uint32_t k) const;

    uint32_t count_;
    int32_t recSize_;
    uint32_t nameSpan_; // bytes of an image that hold its name
    uint32_t perBlock_; // images per block; the last block may hold fewer
    uint32_t read_ = 0; // images read
    uint32_t adopted_ = 0;
    std::vector<std::unique_ptr<recordBlock>> blocks_; // with data
    std::vector<uint8_t> names_;                       // nameSpan_ bytes per image, without data
    // While reading, each named image's key, made with the prefix that every
    // name read so far shares: of keys_ below exactFrom_ the prefix was longer.
    std::vector<nameKey> keys_;
    std::string_view firstName_;
    size_t prefix_ = 0;
    size_t exactFrom_ = 0;
    bool ranked_ = false; // once orderNames() has given each named image its rank
    uint32_t named_ = 0;  // images with a name
};
