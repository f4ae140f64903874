#include "staging.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string lastError() {
    return std::generic_category().message(errno);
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

bool stagingArea::removeDurably(const std::string& name, std::string& error) const {
    return files_.remove(outputFolder_ / name, error) && files_.syncFolder(outputFolder_, error);
}

bool stagingArea::syncOutputFolder(std::string& error) const {
    return files_.syncFolder(outputFolder_, error);
}
