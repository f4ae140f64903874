/*
 * Finds what earlier runs left in the output folder and removes the part that can be shown to be
 * the program's own. outputsKnownFrom reads the digests an earlier manifest recorded, findStale
 * compares them with the files there now, and pruneStale acts on the resulting entries. The digest
 * comparison is what keeps a file edited since, or never written by the program, from being
 * removed.
 */
#include "staleOutputs.h"

#include "jsonText.h"
#include "sha256.h"
#include "staging.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

bool namedLikeAnOutput(const std::string& name) {
    return name.ends_with(".dbd") || name.ends_with(".db");
}

// Adds the file of a manifest entry with the digest it had when written
// (member `digestName`), when it has both.
void noteKnown(const json& entry, const char* digestName,
               std::map<std::string, std::string>& known) {
    std::string file;
    const auto digest = entry.find(digestName);
    if (!entry.is_object() || !entry.contains("file") || !bytesOfJsonText(entry["file"], file) ||
        digest == entry.end() || !digest->is_string()) {
        return;
    }
    // A later entry for the same file overwrites an earlier one, so the "stale" list, read second,
    // wins over "outputs".
    known[file] = digest->get<std::string>();
}

} // namespace

std::map<std::string, std::string> outputsKnownFrom(const std::string& manifestText) {
    std::map<std::string, std::string> known;
    // With exceptions turned off, text that does not parse gives a discarded value, which is no
    // object; the result is then an empty map and no file counts as known.
    const json manifest = json::parse(manifestText, nullptr, false);
    if (!manifest.is_object()) {
        return known;
    }
    if (const auto outputs = manifest.find("outputs");
        outputs != manifest.end() && outputs->is_array()) {
        for (const json& entry : *outputs) {
            if (entry.is_object() && entry.value("status", "") == "written") {
                noteKnown(entry, "sha256", known);
            }
        }
    }
    // Carried forward: an earlier run's files that the run before this one
    // found and left, with the digest they had when written.
    if (const auto stale = manifest.find("stale"); stale != manifest.end() && stale->is_array()) {
        for (const json& entry : *stale) {
            // An entry without "removed" counts as still there. The object test comes first
            // because value() throws on anything else.
            if (entry.is_object() && !entry.value("removed", false)) {
                noteKnown(entry, "writtenSha256", known);
            }
        }
    }
    return known;
}

std::vector<staleEntry> findStale(const fs::path& folder, const std::set<std::string>& tried,
                                  const std::string& ownPartialFolder,
                                  const std::map<std::string, std::string>& known) {
    std::vector<staleEntry> stale;
    std::error_code code;
    for (fs::directory_iterator entries(folder, code); !code && entries != fs::directory_iterator();
         entries.increment(code)) {
        const std::string name = entries->path().filename().string();
        std::error_code ignored; // an entry that vanished is not stale
        const fs::file_status status = entries->symlink_status(ignored);
        staleEntry entry;
        entry.name = name;
        // The status is that of the entry itself, so a symbolic link to a folder does not count as
        // a partial folder.
        if (name.starts_with(stagingArea::namePrefix) && fs::is_directory(status)) {
            // This run's own staging folder is still in use.
            if (name == ownPartialFolder) {
                continue;
            }
            entry.partialFolder = true;
        } else if (namedLikeAnOutput(name) && !tried.contains(name) &&
                   (fs::is_regular_file(status) || fs::is_symlink(status))) {
            std::string error;
            // A link gets no digest, so it can be listed as stale but never as unchanged, and
            // pruneStale leaves it.
            if (fs::is_regular_file(status)) {
                (void)sha256OfFile(entries->path().string(), entry.sha256, error);
            }
            const auto earlier = known.find(name);
            entry.knownToProgram = earlier != known.end();
            if (entry.knownToProgram) {
                entry.writtenSha256 = earlier->second;
            }
            // The test for an empty digest keeps a link or an unhashed file from matching an empty
            // recorded one.
            entry.unchanged =
                entry.knownToProgram && !entry.sha256.empty() && earlier->second == entry.sha256;
        } else {
            continue;
        }
        stale.push_back(std::move(entry));
    }
    // A directory gives its entries in no set order; sorting makes the result repeatable.
    std::sort(stale.begin(), stale.end(), [](const staleEntry& left, const staleEntry& right) {
        return left.name < right.name;
    });
    return stale;
}

// Removes partial folders and unchanged files only; other entries stay with removed as it was. A
// failure adds to problems and the loop goes on, so one stuck entry does not keep the rest.
void pruneStale(const fs::path& folder, std::vector<staleEntry>& stale,
                const outputFileSystem& files, std::vector<std::string>& problems) {
    for (staleEntry& entry : stale) {
        std::string error;
        if (entry.partialFolder) {
            std::error_code code;
            fs::remove_all(folder / entry.name, code);
            // remove_all reports no error for a folder that is already gone, so that counts as
            // removed.
            entry.removed = !code;
            error = code.message();
        } else if (entry.unchanged) {
            entry.removed = files.remove(folder / entry.name, error);
        } else {
            continue;
        }
        if (!entry.removed) {
            problems.push_back("cannot remove " + entry.name + ": " + error);
        }
    }
}
