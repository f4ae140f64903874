// One loaded root shared by every Python object that refers into it.
//
// The root lives as long as any object refers to it (they all hold the
// handle), or until close() releases it early; after that every use fails
// with goneError instead of touching freed memory. A record is known to
// Python through a token: removing the record through the module marks its
// token, so an object of a removed record fails cleanly too, even when a
// new record later takes the same memory.
//
// A root is used by one thread at a time: every use holds the handle's
// mutex. The mutex is only ever waited for with the interpreter's lock
// released, so a thread that holds the mutex and has let go of the
// interpreter's lock (a write) can always take that back and finish.
// While the mutex is held no Python object is made or released, so no
// Python code can run and come back to the same root.
#pragma once

#include "dbHandles.h"
#include "errors.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// A record as Python knows it; `removed` once the record is gone.
struct recordToken {
    recNode* node = nullptr;
    bool removed = false;
};

class rootHandle {
  public:
    // Takes over a root read from a file whose first root->sumPos bytes are
    // `prefix`, which dbWrite copies into every file written from it.
    rootHandle(ownedRoot root, std::vector<uint8_t> prefix);
    ~rootHandle();
    rootHandle(const rootHandle&) = delete;
    rootHandle& operator=(const rootHandle&) = delete;

    // Exclusive use of the root for the length of one call.
    class use {
      public:
        explicit use(rootHandle& handle);
        dbRoot* root() const { return handle_.root_.get(); }
        const std::vector<uint8_t>& prefix() const { return handle_.prefix_; }
        // The token of node, made on first request.
        std::shared_ptr<recordToken> token(recNode* node);
        // The node of a token, or goneError when its record was removed.
        recNode* node(const recordToken& token) const;
        // Marks the token of node, if any, as removed.
        void forget(recNode* node);

      private:
        rootHandle& handle_;
        std::unique_lock<std::mutex> lock_;
    };

    // Releases the root now; every later use fails. Closing twice does nothing.
    void close();
    bool closed();

  private:
    std::mutex mutex_;
    ownedRoot root_;
    std::vector<uint8_t> prefix_;
    std::unordered_map<recNode*, std::shared_ptr<recordToken>> tokens_;
};
