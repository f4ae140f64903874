// The root of a loaded definition: allocation helpers, creation and release.
#include "dbStaticLib.h"
#include "model/recordStore.h"
#include "read/sectionHandlers.h"

#include <cstdlib>

void* dbAllocZero(int32_t count, int32_t size) {
    if (count < 0 || size < 0) {
        std::abort();
    }
    void* block = std::calloc(count == 0 ? 1 : static_cast<size_t>(count),
                              size == 0 ? 1 : static_cast<size_t>(size));
    if (block == nullptr) {
        std::abort();
    }
    return block;
}

void* dbAllocRaw(int32_t size) {
    if (size < 0) {
        std::abort();
    }
    void* block = std::malloc(size == 0 ? 1 : static_cast<size_t>(size));
    if (block == nullptr) {
        std::abort();
    }
    return block;
}

void dbFree(void* block) {
    std::free(block);
}

const uint8_t* keepBody(dbRoot* root, sectionBody&& body) {
    root->sectionBodies.push_back(std::move(body));
    return root->sectionBodies.back().data();
}

dbRoot::dbRoot() = default;

dbRoot::~dbRoot() {
    // Records leave the directory before the directory goes, and the directory
    // before the section bodies whose texts the model points into.
    dbReleaseRecords(this);
    pvdDestroy(this);
}

dbRoot* dbNewRoot() {
    auto root = std::make_unique<dbRoot>();
    pvdCreate(root.get());
    dbInitLinkPrompts();
    return root.release();
}

void dbDeleteRoot(dbRoot* root) {
    std::unique_ptr<dbRoot> owned(root);
}
