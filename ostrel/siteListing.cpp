/*
 * Gathers from the disk what planning depends on and, once a plan exists, compares its outputs
 * with its inputs. listHeaders and listReports share unusableReason and fill one siteListing: the
 * first divides the folder's entries into usable names and reasons, the second keeps one slot per
 * report. findOutputOverInput needs the finished plan, since the jobs hold the names it compares.
 */
#include "siteListing.h"

#include "fileNames.h"
#include "manifest.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Why the file at path cannot be read as an input, or nothing when it can;
// a pipe is accepted where pipes are.
std::optional<std::string> unusableReason(const fs::path& path, bool pipeAllowed) {
    std::error_code code;
    const fs::file_status target = fs::status(path, code);
    // status() follows links, so not_found covers both a missing file and a link that leads
    // nowhere. It is tested before code, which can be set in these cases too and would give a
    // vaguer reason.
    if (target.type() == fs::file_type::not_found) {
        std::error_code ignored;
        if (fs::is_symlink(fs::symlink_status(path, ignored))) {
            return "is a dangling symbolic link";
        }
        return std::nullopt; // opening it says so
    }
    if (code) {
        return "cannot be looked up: " + code.message();
    }
    if (fs::is_regular_file(target) || (pipeAllowed && fs::is_fifo(target))) {
        return std::nullopt;
    }
    return std::string("is not a regular file");
}

} // namespace

bool listHeaders(const std::string& folder, siteListing& listing, std::string& error) {
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
        const std::string name = entries->path().filename().string();
        const std::optional<std::string> reason = unusableReason(entries->path(), false);
        if (!reason) {
            listing.headers.push_back(name);
        } else {
            listing.unusableHeaders[name] = *reason;
        }
    }
    // A failed increment ends the loop just as the end of the folder does, so code tells the two
    // apart; an empty folder succeeds with no headers.
    if (code) {
        error = code.message();
        return false;
    }
    std::sort(listing.headers.begin(), listing.headers.end());
    return true;
}

void listReports(const std::vector<std::string>& reportFiles, siteListing& listing) {
    for (const std::string& report : reportFiles) {
        std::error_code code;
        const std::uintmax_t size = fs::file_size(report, code);
        // Both vectors get an entry for each report, even a failing one, because planSite pairs
        // them with the reports by index.
        listing.reportSizes.push_back(code ? 0 : size);
        listing.reportProblems.push_back(unusableReason(report, true));
    }
}

std::string findOutputOverInput(const sitePlan& plan, const std::string& definitionFile,
                                const std::string& outputFolder) {
    struct input {
        std::string path;
        struct stat file;
    };
    std::vector<input> inputs;
    const auto addInput = [&inputs](const std::string& path) {
        struct stat file = {};
        if (::stat(path.c_str(), &file) == 0) {
            inputs.push_back({path, file});
        }
    };
    addInput(definitionFile);
    // planSite gives no job the manifest as an output, so it is added here.
    std::vector<std::string> outputs{manifestName};
    for (const conversionJob& job : plan.jobs) {
        for (const std::string& path : job.inputs) {
            addInput(path);
        }
        outputs.insert(outputs.end(), job.outputs.begin(), job.outputs.end());
    }
    for (const std::string& name : outputs) {
        const std::string output = (fs::path(outputFolder) / name).string();
        struct stat file = {};
        if (::lstat(output.c_str(), &file) != 0) {
            continue; // not there yet: nothing to replace
        }
        for (const input& in : inputs) {
            // Comparing device and inode rather than paths also catches a hard link or another
            // spelling of the same path.
            if (in.file.st_dev == file.st_dev && in.file.st_ino == file.st_ino) {
                return "the output " + printableName(output) + " is the input " +
                       printableName(in.path) + ": the run would replace what it reads";
            }
        }
    }
    return {};
}
