/*
 * Loads a definition file into memory, walks its bytes, and turns the outcome into an exit status
 * and a line of text. inspectFile fills the inspection; verdictOf and verdictText then need only
 * its walk. Both test stoppedAt for 0 first, so an unreadable first header outranks whatever else
 * the walk recorded.
 */
#include "inspection.h"

#include "wholeFile.h"

bool inspectFile(const std::string& path, inspection* target, std::string* error) {
    target->path = path;
    wholeFileError failure;
    int64_t fileSize = 0;
    if (!readDefinitionFile(path, target->bytes, dbCopyAsWalk, failure, &fileSize)) {
        *error = (failure.opening ? "cannot open " : "cannot read ") + path + ": " + failure.reason;
        return false;
    }
    (void)dbWalkFile(target->bytes.data(), target->bytes.size(), &target->walk);
    // The copy ends at a header the walk stops at too; the view gives the
    // size of the whole file all the same.
    target->walk.size = fileSize;
    return true;
}

// Notes don't count here: a walk with notes but no problems, and a reader status of 0, is still
// inspectClean.
int verdictOf(const dbFileWalk& walk) {
    if (walk.stoppedAt == 0) {
        return inspectUnreadable;
    }
    if (walk.readerStatus != 0 || !walk.problems.empty()) {
        return inspectProblems;
    }
    return inspectClean;
}

// Reader status and problems are worded separately: status 0 with one problem and two notes gives
// "dbRead accepts the file, 1 problem, 2 notes", while verdictOf returns inspectProblems.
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
