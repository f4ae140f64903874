/*
 * Keeps unfinished outputs in a uniquely named folder inside the output folder and moves finished
 * ones out by renaming. The order is create, makeFolder, publish, then syncOutputFolder once the
 * renames are done; destroying the object deletes whatever was not published.
 */
#include "staging.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Call this straight after the failing call, before anything else can change errno.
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
    if (!synced) {
        error = lastError();
    }
    // A close error is reported only when fsync succeeded, so the first reason is kept.
    if (::close(fd) != 0 && synced) {
        error = lastError();
        synced = false;
    }
    return synced;
}

} // namespace

std::unique_ptr<stagingArea> stagingArea::create(const fs::path& outputFolder, std::string& error) {
    std::string pattern = (outputFolder / (std::string(namePrefix) + "XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = lastError();
        return nullptr;
    }
    return std::make_unique<stagingArea>(madeByCreate{}, outputFolder, pattern);
}

stagingArea::~stagingArea() {
    std::error_code ignored; // nothing better to do than leave the partial folder
    fs::remove_all(folder_, ignored);
}

bool stagingArea::makeFolder(const std::string& name, fs::path& folder, std::string& error) const {
    folder = folder_ / name;
    if (::mkdir(folder.c_str(), 0700) != 0) {
        error = lastError();
        return false;
    }
    return true;
}

bool stagingArea::publish(const fs::path& staged, const std::string& name,
                          std::string& error) const {
    std::string reason;
    // Syncing must come before the rename; otherwise a crash could leave the final name on a file
    // whose bytes never reached the disk.
    if (!syncPath(staged, O_RDONLY, reason)) {
        error = "cannot be made durable: " + reason;
        return false;
    }
    if (::rename(staged.c_str(), (outputFolder_ / name).c_str()) != 0) {
        error = "cannot be moved into place: " + lastError();
        return false;
    }
    return true;
}

bool stagingArea::syncOutputFolder(std::string& error) const {
    return syncPath(outputFolder_, O_RDONLY | O_DIRECTORY, error);
}
