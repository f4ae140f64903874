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

// Gives the staged file the permission bits and the group of the regular
// file it will replace. Setting the group fails with EPERM where the user is
// not in it; the file then keeps the user's own group.
bool keepModeAndGroup(const fs::path& staged, const fs::path& replaced, std::string& error) {
    struct stat old = {};
    if (::lstat(replaced.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        return true; // nothing to keep: a new output, or a link replaced
    }
    const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    bool kept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 || errno == EPERM;
    // The set-id bits are left: on a file of this user they would mean
    // something the old file's owner never granted.
    kept = kept && ::fchmod(fd, old.st_mode & 0777) == 0;
    if (!kept) {
        error = lastError();
    }
    (void)::close(fd); // only its metadata changed, synced with it below
    return kept;
}

} // namespace

std::unique_ptr<stagingArea> stagingArea::create(const fs::path& outputFolder, std::string& error,
                                                 const outputFileSystem& files) {
    std::string pattern = (outputFolder / (std::string(namePrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = lastError();
        return nullptr;
    }
    return std::make_unique<stagingArea>(madeByCreate{}, outputFolder, pattern, files);
}

std::unique_ptr<stagingArea> stagingArea::createForCheck(const fs::path& outputFolder,
                                                         std::string& error) {
    std::error_code code;
    const fs::path temporary = fs::temp_directory_path(code);
    if (code) {
        error = code.message();
        return nullptr;
    }
    std::string pattern = (temporary / "ostrel-check-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = pattern + ": " + lastError();
        return nullptr;
    }
    return std::make_unique<stagingArea>(madeByCreate{}, outputFolder, pattern, systemFileSystem(),
                                         true);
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

bool stagingArea::replaceable(const std::string& name, std::string& error) const {
    const fs::path path = outputFolder_ / name;
    struct stat existing = {};
    if (::lstat(path.c_str(), &existing) != 0 || S_ISLNK(existing.st_mode)) {
        return true;
    }
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        error = lastError();
        return false;
    }
    return true;
}

bool stagingArea::publish(const fs::path& staged, const std::string& name,
                          std::string& error) const {
    if (checkOnly_) {
        return true;
    }
    std::string reason;
    if (!keepModeAndGroup(staged, outputFolder_ / name, reason)) {
        error = "cannot take the mode of the file it replaces: " + reason;
        return false;
    }
    if (!files_.syncFile(staged, reason)) {
        error = "cannot be made durable: " + reason;
        return false;
    }
    if (!files_.rename(staged, outputFolder_ / name, reason)) {
        error = "cannot be moved into place: " + reason;
        return false;
    }
    return true;
}

void stagingArea::startWriting(const fs::path& staged) const {
    if (!checkOnly_) {
        files_.startWriting(staged);
    }
}

bool stagingArea::removeDurably(const std::string& name, std::string& error) const {
    return files_.remove(outputFolder_ / name, error) && files_.syncFolder(outputFolder_, error);
}

bool stagingArea::syncOutputFolder(std::string& error) const {
    return files_.syncFolder(outputFolder_, error);
}
