// The record-name directory.
#include "dbStaticLib.h"

void pvdCreate(dbRoot* root) { root->pvd = std::make_unique<pvdTable>(); }

void pvdDestroy(dbRoot* root) {
    if (!root->pvd) {
        return;
    }
    for (auto& bucket : root->pvd->buckets) {
        if (!bucket) {
            continue;
        }
        // Each entry is unlinked before it is freed, because ellDelete works through its links;
        // this also moves first on, so the loop ends once the bucket is empty.
        while (bucket->first != nullptr) {
            auto* entry = reinterpret_cast<pvdEntry*>(bucket->first);
            ellDelete(bucket.get(), &entry->links);
            delete entry;
        }
    }
    root->pvd.reset();
}
