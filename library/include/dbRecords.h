// Record instances and the record-name directory.
//
// Tools walk the record lists and the directory's buckets directly, so both
// keep their plain list form. Beside each sits an index that the library uses
// to find a place or a name without walking: a site may hold hundreds of
// thousands of records, many of one record type.
//
// A record's node and data are the library's: they are made and released
// only through the record operations (and dbRead), in blocks shared by
// records made together. The block owns the data; a node only points into
// it, and a node made by other code points at data its maker keeps.
#pragma once

#include "dbModel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

struct recNode;

// One directory entry: a record's place in its bucket. Every record node
// holds its own entry, so that the directory costs a record no allocation
// and no copy of its node's address or record type.
struct pvdEntry {
    ellNode links; // place in its bucket

    recNode* node() const;        // the record, whose node holds the entry
    int16_t recTypeIndex() const; // record type index of the record
};
static_assert(std::is_standard_layout_v<pvdEntry> && offsetof(pvdEntry, links) == 0,
              "a bucket node must be its entry");

// One record instance. The links come first so that a list node is the record's node.
struct recNode {
    ellNode links; // place in its record type's list
    // recSize bytes of record data, held by the node's block; begins with the name.
    uint8_t* data = nullptr;
    int32_t dataSize = 0;     // bytes of data
    int16_t recTypeIndex = 0; // record type whose list holds the node
    pvdEntry entry;           // in a bucket of the directory while the record is in it

    recNode() = default;
    recNode(const recNode&) = delete;
    recNode& operator=(const recNode&) = delete;
};
static_assert(std::is_standard_layout_v<recNode> && offsetof(recNode, links) == 0,
              "a list node must be its record's node");

inline recNode* pvdEntry::node() const {
    const auto* holder = reinterpret_cast<const unsigned char*>(this) - offsetof(recNode, entry);
    return const_cast<recNode*>(reinterpret_cast<const recNode*>(holder));
}

inline int16_t pvdEntry::recTypeIndex() const {
    return node()->recTypeIndex;
}

// The record's name: the start of its data up to its NUL, never beyond the data.
inline std::string_view recordName(const recNode* node) {
    const auto* text = reinterpret_cast<const char*>(node->data);
    size_t length = 0;
    const auto size = static_cast<size_t>(node->dataSize > 0 ? node->dataSize : 0);
    while (length < size && text[length] != '\0') {
        ++length;
    }
    return {text, length};
}

struct recordStore; // the nodes, data and ordered index of one list (internal)

// The records of one record type.
struct recList {
    recList();
    ~recList(); // releases the list's records
    recList(const recList&) = delete;
    recList& operator=(const recList&) = delete;

    int32_t recSize = 0;      // record data size, from the record type's description
    int32_t recTypeIndex = 0; // record type index
    // recNode list in ascending name order; made with the first record.
    std::unique_ptr<ellList> records;
    // Where the list's records live, and the index that finds the place of
    // a new name in logarithmic time; made with the first record.
    std::unique_ptr<recordStore> store;
};

// The record lists of a root, one per record type.
struct recListTable {
    int32_t count = 0;                           // equals the recType count
    std::vector<std::unique_ptr<recList>> lists; // by record type index; entry 0 never used
};

struct pvdIndex; // every entry by its full name hash (internal)

// The record-name directory: PVD_BUCKETS buckets of entries, made on first use.
struct pvdTable {
    pvdTable();
    ~pvdTable(); // reads no entry: the nodes that hold them may be gone
    pvdTable(const pvdTable&) = delete;
    pvdTable& operator=(const pvdTable&) = delete;

    std::array<std::unique_ptr<ellList>, PVD_BUCKETS> buckets;
    // Finds a name without walking its bucket, however full the buckets grow.
    std::unique_ptr<pvdIndex> index;
};

// ---- Field values inside record data ----

// Width in bytes of a field's value: the size for texts (and fields without
// access), the type's width for numbers and choices, 48 for links.
int32_t dbFieldValueWidth(const fldDes* field);
// The address of field's value in the record's data, or null when the value
// does not lie wholly inside the data.
uint8_t* dbFieldValueAddress(const recNode* node, const fldDes* field);
// The same for dataSize bytes of record data at data.
uint8_t* dbFieldValueIn(uint8_t* data, int32_t dataSize, const fldDes* field);
