// Owning handles over the library's C-shaped objects, for callers in C++: a
// root released by dbDeleteRoot and a cursor finished by dbFinishCursor when
// their owner goes out of scope, on every path out of it.
#pragma once

#include "dbStaticLib.h"

#include <memory>

// Releases a root and everything it owns through dbDeleteRoot.
struct dbRootDeleter {
    void operator()(dbRoot* root) const { dbDeleteRoot(root); }
};

// The one owner of a root; get() lends it to the library's operations.
using ownedRoot = std::unique_ptr<dbRoot, dbRootDeleter>;

// A new, empty root (dbNewRoot) owned by the caller.
inline ownedRoot newOwnedRoot() {
    return ownedRoot(dbNewRoot());
}

// An entry cursor on one root, made with dbInitCursor and finished with
// dbFinishCursor when it goes out of scope, so its scratch is never left
// behind. It lives where it is declared: copy a position with dbCopyCursor.
class ownedCursor {
  public:
    explicit ownedCursor(dbRoot* root) { dbInitCursor(root, &cursor_); }
    ~ownedCursor() { dbFinishCursor(&cursor_); }
    ownedCursor(const ownedCursor&) = delete;
    ownedCursor& operator=(const ownedCursor&) = delete;

    // The cursor, for the operations that take one.
    dbCursor* get() { return &cursor_; }
    // Its position members, read and set directly.
    dbCursor* operator->() { return &cursor_; }
    const dbCursor* operator->() const { return &cursor_; }

  private:
    dbCursor cursor_;
};
