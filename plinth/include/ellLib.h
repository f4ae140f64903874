// Doubly linked lists whose headers and nodes callers also read directly.
#pragma once

#include <cstdint>

// The links of one list member; always the first member of a record kept in a list.
struct ellNode {
    ellNode* next = nullptr;     // following node, null at the tail
    ellNode* previous = nullptr; // preceding node, null at the head
};

// A list header.
struct ellList {
    ellNode* first = nullptr; // head node, null when empty
    ellNode* last = nullptr;  // tail node, null when empty
    int32_t count = 0;        // number of nodes
};

// Appends node at the end of list.
void ellAdd(ellList* list, ellNode* node);
// Inserts node after previous; a null previous inserts at the head.
void ellInsert(ellList* list, ellNode* previous, ellNode* node);
// Unlinks node from list; the node's memory stays with the caller.
void ellDelete(ellList* list, ellNode* node);
