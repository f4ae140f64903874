#include "runLock.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string lastError() {
    return std::generic_category().message(errno);
}

// A dry run looks at the lock by taking it shared for an instant; a run that
// finds it taken looks again for a while before it names a holder.
constexpr int lockAttempts = 20;
constexpr std::chrono::milliseconds betweenAttempts{5};

// The refusal naming the holder the lock file names.
std::string heldBy(int fd, const fs::path& outputFolder) {
    std::array<char, 512> text{};
    const ssize_t got = ::pread(fd, text.data(), text.size() - 1, 0);
    std::string holder = got > 0 ? std::string(text.data(), static_cast<size_t>(got)) : "";
    if (const size_t end = holder.find('\n'); end != std::string::npos) {
        holder.resize(end);
    }
    const size_t blank = holder.find(' ');
    std::string who = "another run";
    if (blank != std::string::npos && blank > 0 && blank + 1 < holder.size()) {
        // A holder that has the lock but has not yet written its name is
        // "another run".
        who = "process " + holder.substr(0, blank) + " on " + holder.substr(blank + 1);
    }
    return "the output folder " + outputFolder.string() + " is being written by " + who +
           " (lock " + lockName + ")";
}

// Takes the lock on fd in `mode` (LOCK_EX or LOCK_SH), looking again for a
// while when another run holds it; false with the refusal in error.
bool lockWithin(int fd, int mode, const fs::path& outputFolder, std::string& error) {
    for (int attempt = 1;; ++attempt) {
        if (::flock(fd, mode | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK || attempt == lockAttempts) {
            error = errno == EWOULDBLOCK
                        ? heldBy(fd, outputFolder)
                        : "cannot lock " + (outputFolder / lockName).string() + ": " + lastError();
            return false;
        }
        std::this_thread::sleep_for(betweenAttempts);
    }
}

bool writeHolder(int fd, std::string& error) {
    std::array<char, HOST_NAME_MAX + 1> host{};
    if (::gethostname(host.data(), host.size() - 1) != 0) {
        host = {'?'};
    }
    const std::string text = std::to_string(::getpid()) + " " + host.data() + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0) {
        error = lastError();
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<runLock> runLock::take(const fs::path& outputFolder, std::string& error) {
    const fs::path path = outputFolder / lockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        error = "cannot write in the output folder " + outputFolder.string() +
                ": cannot make the lock " + lockName + ": " + lastError();
        return nullptr;
    }
    if (!lockWithin(fd, LOCK_EX, outputFolder, error)) {
        (void)::close(fd);
        return nullptr;
    }
    std::string reason;
    if (!writeHolder(fd, reason)) {
        error = "cannot write the lock " + path.string() + ": " + reason;
        (void)::close(fd);
        return nullptr;
    }
    return std::make_unique<runLock>(madeByTake{}, fd);
}

std::unique_ptr<runLock> runLock::share(const fs::path& outputFolder, std::string& error,
                                        bool& readOnly) {
    readOnly = false;
    const fs::path path = outputFolder / lockName;
    // Made when missing, so that a run starting to write while this one
    // reads finds the lock taken.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        readOnly = true;
        return nullptr;
    }
    if (!lockWithin(fd, LOCK_SH, outputFolder, error)) {
        (void)::close(fd);
        return nullptr;
    }
    return std::make_unique<runLock>(madeByTake{}, fd);
}

runLock::~runLock() {
    (void)::close(fd_); // releases the lock; the holder's name stays, out of date
}

bool lockIsHeld(const fs::path& outputFolder, std::string& holder) {
    const int fd = ::open((outputFolder / lockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false; // no lock file: no run has ever held it
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (held) {
        holder = heldBy(fd, outputFolder);
    }
    (void)::close(fd); // releases the shared lock at once
    return held;
}
