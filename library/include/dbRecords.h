// Record instances and the record-name directory.
#pragma once

#include "dbModel.h"

// One record instance. The links come first so that a list node is the record's node.
struct recNode {
    ellNode links;  // place in its record type's list
    uint8_t* data;  // recSize bytes of record data, owned by the node; begins with the name
};

// The records of one record type.
struct recList {
    int32_t recSize = 0;              // record data size, from the record type's description
    int32_t recTypeIndex = 0;         // record type index
    std::unique_ptr<ellList> records; // recNode list in ascending name order; made with the first record
};

struct recListTable {
    int32_t count = 0;                          // equals the recType count
    std::vector<std::unique_ptr<recList>> lists; // by record type index; entry 0 never used
};

// One directory entry.
struct pvdEntry {
    ellNode links;        // place in its bucket
    int16_t recTypeIndex; // record type index of the record
    recNode* node;        // the record; its name is read through it, never copied
};

// The record-name directory: PVD_BUCKETS buckets of entries, made on first use.
struct pvdTable {
    std::array<std::unique_ptr<ellList>, PVD_BUCKETS> buckets;
};
