/*
 * Turns a path into a verdict: inspectFile loads the bytes, hands them to dbWalkFile and keeps
 * both in one inspection, and the two verdict functions then judge the finished walk. They need
 * nothing but the walk, so they can run at any time after inspectFile has returned true. Failures
 * before the walk come back as false plus a message; what the walk finds wrong does not make
 * inspectFile fail.
 */
#include "inspection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct fileCloser {
    void operator()(FILE* stream) const { (void)std::fclose(stream); }
};

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool readWholeFile(const std::string& path, inspection* target, std::string* error) {
    std::unique_ptr<FILE, fileCloser> stream(std::fopen(path.c_str(), "rb"));
    if (!stream) {
        *error = systemError("cannot open", path);
        return false;
    }
    target->bytes.clear();
    uint8_t piece[1 << 16];
    for (;;) {
        const size_t got = std::fread(piece, 1, sizeof piece, stream.get());
        target->bytes.insert(target->bytes.end(), piece, piece + got);
        // A short count means end of file or an error, and ferror below tells them apart. A file
        // of exactly 65536 bytes takes a second fread that returns 0.
        if (got < sizeof piece) {
            break;
        }
    }
    if (std::ferror(stream.get()) != 0) {
        *error = systemError("cannot read", path);
        return false;
    }
    return true;
}

bool inspectFile(const std::string& path, inspection* target, std::string* error) {
    target->path = path;
    if (!readWholeFile(path, target, error)) {
        return false;
    }
    (void)dbWalkFile(target->bytes.data(), target->bytes.size(), &target->walk);
    return true;
}

int verdictOf(const dbFileWalk& walk) {
    // Tested first, because a walk stopped at byte 0 is unreadable whatever status or problems it
    // also carries.
    if (walk.stoppedAt == 0) {
        return inspectUnreadable;
    }
    if (walk.readerStatus != 0 || !walk.problems.empty()) {
        return inspectProblems;
    }
    return inspectClean;
}

std::string verdictText(const dbFileWalk& walk) {
    std::string text;
    const size_t problems = walk.problems.size();
    if (walk.stoppedAt == 0) {
        text = "not a definition file: its first header cannot be trusted";
    } else if (walk.readerStatus == 0) {
        text = "dbRead accepts the file";
    } else {
        text = "dbRead refuses the file";
    }
    if (problems == 0) {
        text += ", no problems";
    } else {
        text += ", " + std::to_string(problems) + (problems == 1 ? " problem" : " problems");
    }
    if (!walk.notes.empty()) {
        text += ", " + std::to_string(walk.notes.size()) +
                (walk.notes.size() == 1 ? " note" : " notes");
    }
    return text;
}
