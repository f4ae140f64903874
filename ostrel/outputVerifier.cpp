#include "outputVerifier.h"

#include "captureStream.h"
#include "dbToolInput.h"
#include "toolIo.h"
#include "wholeFile.h"

#include <filesystem>
#include <system_error>

namespace {

// The bytes of a source file read again; false, with why in note, when it
// cannot be: a pipe was used up by the conversion.
bool readSource(const std::string& path, std::vector<uint8_t>& bytes, std::string& note) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        note = "not verified: " + path + " is not a regular file, so it cannot be read again";
        return false;
    }
    wholeFileError error;
    if (!readWholeFile(path, bytes, error)) {
        note = "not verified: cannot read " + path + " again: " + error.reason;
        return false;
    }
    return true;
}

} // namespace

ownedRoot outputVerifier::borrowRoot() const {
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        if (!idleRoots_.empty()) {
            ownedRoot root = std::move(idleRoots_.back());
            idleRoots_.pop_back();
            return root;
        }
    }
    // The run's first reading accepted these bytes and reported what it
    // found in them; reading them again on a worker says nothing more, so
    // that the messages of a run do not depend on how many workers verify.
    const captureStream dropped;
    const errStreamScope reports(dropped.get());
    int32_t status = 0;
    return readDefinitionBytes(definitionBytes_, status);
}

void outputVerifier::returnRoot(ownedRoot root) const {
    const std::lock_guard<std::mutex> guard(mutex_);
    idleRoots_.push_back(std::move(root));
}

std::optional<verify::verification> outputVerifier::check(const conversionJob& job,
                                                          const std::string& name,
                                                          std::string_view text,
                                                          std::string& note) const {
    if (job.tool == toolKind::pellum) {
        std::vector<uint8_t> report;
        if (!readSource(job.inputs.front(), report, note)) {
            return std::nullopt;
        }
        return verify::verifyDatabaseFile(textOf(report), text, name);
    }
    std::vector<uint8_t> header;
    if (job.tool == toolKind::quernel && !readSource(job.arguments.at(2), header, note)) {
        return std::nullopt;
    }
    ownedRoot root = borrowRoot();
    if (root == nullptr) {
        note = "not verified: the definition file cannot be loaded again";
        return std::nullopt;
    }
    std::optional<verify::verification> found;
    switch (job.tool) {
    case toolKind::darrow:
        found = verify::verifyDriverFile(*root, text, name);
        break;
    case toolKind::tobrin:
        found = verify::verifyDeviceFile(*root, text, name);
        break;
    case toolKind::mevask:
        found = verify::verifyMenuFile(*root, verify::globalMenuOfFile(name), text, name);
        break;
    case toolKind::quernel:
        found =
            verify::verifyRecordTypeFile(*root, job.arguments.at(1), textOf(header), text, name);
        break;
    case toolKind::pellum:
        break;
    }
    returnRoot(std::move(root));
    return found;
}
