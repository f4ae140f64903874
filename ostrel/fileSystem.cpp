/*
 * Makes the system calls behind the output file system interface, turning a failure into false and
 * the system's message for errno. The one class holds no state, and a single shared instance
 * serves every caller.
 */
#include "fileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Must be called right after the call that failed, since any later one may change errno.
std::string lastError() {
    return std::generic_category().message(errno);
}

// fsync of a file or folder by its path.
bool syncPath(const fs::path& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    // The reason is saved before the close below, which could overwrite errno. A failed close is
    // reported only when the sync succeeded, so the first error is the one kept.
    if (!synced) {
        error = lastError();
    }
    if (::close(fd) != 0 && synced) {
        error = lastError();
        synced = false;
    }
    return synced;
}

class posixFileSystem final : public outputFileSystem {
  public:
    bool syncFile(const fs::path& path, std::string& error) const override {
        return syncPath(path, O_RDONLY, error);
    }
    bool syncFolder(const fs::path& path, std::string& error) const override {
        return syncPath(path, O_RDONLY | O_DIRECTORY, error);
    }
    bool rename(const fs::path& from, const fs::path& to, std::string& error) const override {
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            error = lastError();
            return false;
        }
        return true;
    }
    bool remove(const fs::path& path, std::string& error) const override {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = lastError();
            return false;
        }
        return true;
    }
    void startWriting(const fs::path& path) const override {
#ifdef __linux__
        // Offset 0 with length 0 covers the file to its end, and the flag starts the writing
        // without waiting for it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return; // the sync that follows finds out why
        }
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        (void)::close(fd);
#else
        (void)path;
#endif
    }
};

} // namespace

const outputFileSystem& systemFileSystem() {
    // Made on the first call and kept until the program ends, so callers may hold the reference.
    static const posixFileSystem real;
    return real;
}
