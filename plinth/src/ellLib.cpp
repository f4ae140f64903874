/*
 * Links caller-owned nodes into a chain and keeps the header's first, last and count in step with
 * it, in constant time and without allocating. Membership is not checked, so ellDelete must be
 * given a node of that very list.
 */
#include "ellLib.h"

void ellAdd(ellList* list, ellNode* node) {
    node->next = nullptr;
    node->previous = list->last;
    if (list->last != nullptr) {
        list->last->next = node;
    } else {
        list->first = node;
    }
    list->last = node;
    list->count++;
}

void ellInsert(ellList* list, ellNode* previous, ellNode* node) {
    node->previous = previous;
    if (previous != nullptr) {
        // The old successor is read before the next line overwrites it.
        node->next = previous->next;
        previous->next = node;
    } else {
        node->next = list->first;
        list->first = node;
    }
    if (node->next != nullptr) {
        node->next->previous = node;
    } else {
        list->last = node;
    }
    list->count++;
}

void ellDelete(ellList* list, ellNode* node) {
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        list->first = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    } else {
        list->last = node->previous;
    }
    node->next = nullptr;
    node->previous = nullptr;
    list->count--;
}
