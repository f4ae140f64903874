/*
 * Gives locked access to one root and keeps one token per record address in tokens_. A use takes
 * the mutex before it looks at root_, so an open root stays open until that use ends. forget() and
 * close() mark tokens that callers may still share, and node() turns the mark into goneError.
 */
#include "rootHandle.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

// The mutex, waited for with the interpreter's lock released (see rootHandle.h).
std::unique_lock<std::mutex> lockReleasingInterpreter(std::mutex& mutex) {
    // A free mutex is taken at once, without giving up the interpreter's lock.
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        const py::gil_scoped_release release;
        lock.lock();
    }
    return lock;
}

} // namespace

rootHandle::rootHandle(ownedRoot root, std::vector<uint8_t> prefix)
    : root_(std::move(root)), prefix_(std::move(prefix)) {}

rootHandle::~rootHandle() {
    // The last reference is gone: nothing else can hold the mutex.
    for (auto& entry : tokens_) {
        entry.second->removed = true;
    }
}

rootHandle::use::use(rootHandle& handle)
    : handle_(handle), lock_(lockReleasingInterpreter(handle.mutex_)) {
    // Throwing here still unlocks the mutex: lock_ is already built, so unwinding destroys it.
    if (!handle_.root_) {
        throw goneError("the root is closed");
    }
}

std::shared_ptr<recordToken> rootHandle::use::token(recNode* node) {
    std::shared_ptr<recordToken>& token = handle_.tokens_[node];
    if (!token) {
        token = std::make_shared<recordToken>();
        token->node = node;
    }
    return token;
}

recNode* rootHandle::use::node(const recordToken& token) const {
    if (token.removed) {
        throw goneError("the record was removed");
    }
    return token.node;
}

void rootHandle::use::forget(recNode* node) {
    const auto found = handle_.tokens_.find(node);
    if (found != handle_.tokens_.end()) {
        found->second->removed = true;
        // Erasing as well as marking lets a later record at the same address get a fresh token,
        // while holders of the old one keep seeing it as removed.
        handle_.tokens_.erase(found);
    }
}

void rootHandle::close() {
    const std::unique_lock<std::mutex> lock = lockReleasingInterpreter(mutex_);
    for (auto& entry : tokens_) {
        entry.second->removed = true;
    }
    tokens_.clear();
    root_.reset();
    prefix_.clear();
}

bool rootHandle::closed() {
    const std::unique_lock<std::mutex> lock = lockReleasingInterpreter(mutex_);
    return !root_;
}
