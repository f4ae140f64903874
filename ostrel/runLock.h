// The lock that keeps two runs out of one output folder: an exclusive flock
// on the file .ostrel-lock in it, held for the whole run. The file is never
// removed (a run that removed it would let a third run lock a new file while
// a second still holds the old one), and holds "<pid> <host>\n" of the run
// that holds it, so that a refused run can name it. The kernel releases the
// lock when its holder ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

// The name of the lock file in the output folder.
constexpr const char* lockName = ".ostrel-lock";

class runLock {
  public:
    // Takes the lock of `outputFolder`, making the lock file when missing,
    // without waiting for another holder; null, with the reason in `error`,
    // when another run holds it or the file cannot be made.
    static std::unique_ptr<runLock> take(const std::filesystem::path& outputFolder,
                                         std::string& error);
    // Takes the lock of `outputFolder` shared, as a run that only reads the
    // folder: such runs hold it together, and none while a run writes. Null
    // with the reason in `error` when a writing run holds it; null with
    // `readOnly` set, and nothing in `error`, when the lock file can be
    // neither opened nor made (a read-only folder): reading goes on without.
    static std::unique_ptr<runLock> share(const std::filesystem::path& outputFolder,
                                          std::string& error, bool& readOnly);
    // Releases the lock; the file stays.
    ~runLock();
    runLock(const runLock&) = delete;
    runLock& operator=(const runLock&) = delete;

    // Made through take() only; the token keeps it so.
    struct madeByTake {};
    runLock(madeByTake, int fd) : fd_(fd) {}

  private:
    int fd_; // the open lock file, which holds the lock
};

// Whether a run holds the lock of `outputFolder` now, found without making
// or changing anything; the message a run would be refused with in `holder`.
bool lockIsHeld(const std::filesystem::path& outputFolder, std::string& holder);
