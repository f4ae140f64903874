#include "programChecks.h"

#include "dbToolInput.h"
#include "errSymbols.h"
#include "extractorRefusals.h"
#include "recordTypeChoice.h"
#include "toolIo.h"

#include <cstdio>
#include <memory>
#include <unordered_set>

namespace {

struct streamCloser {
    void operator()(FILE* stream) const { (void)std::fclose(stream); }
};

// quernel for the common fields and for each record type the file names,
// once per name, each on the root as the run would find it.
programCheck checkQuernel(dbRoot& root) {
    // A scratch record that cannot be made is reported by the library as
    // well; the refusal says it, so those reports are not shown.
    const std::unique_ptr<FILE, streamCloser> discard(std::fopen("/dev/null", "w"));
    const errStreamScope reports(discard.get());
    programCheck check;
    check.program = "quernel";
    std::vector<std::string> names = {"dbCommon"};
    if (root.recType) {
        std::unordered_set<std::string> seen;
        for (const char* name : root.recType->names) {
            if (name != nullptr && seen.insert(name).second) {
                names.emplace_back(name);
            }
        }
    }
    for (const std::string& name : names) {
        std::string refusal = quernelRefusal(root, name);
        if (!refusal.empty()) {
            std::string reason = "quernel ";
            reason += name;
            reason += ": ";
            reason += refusal;
            check.reasons.push_back(std::move(reason));
        }
        check.recordTypes.push_back({name, std::move(refusal)});
    }
    return check;
}

// The programs' report line when the reader refuses their file, after its
// source and line, as errPrintf words it.
std::string readerRefusal(int32_t status) {
    if (status == 0 || status == -1) {
        return "dbRead";
    }
    if (const char* name = errStatusName(status)) {
        return std::string(name) + " (" + std::to_string(status) + "): dbRead";
    }
    return "status " + std::to_string(status) + ": dbRead";
}

} // namespace

std::vector<programCheck> checkPrograms(const std::string& path, const std::vector<uint8_t>& bytes,
                                        const dbFileWalk& walk) {
    std::vector<programCheck> checks;
    int32_t status = walk.readerStatus;
    // A root of its own, as each program reads one: quernel's checks make
    // and remove a record in it.
    const ownedRoot root = status == 0 ? readDefinitionBytes(bytes, status) : nullptr;
    if (root == nullptr) {
        const std::string reason = readerRefusal(status);
        for (const char* program : {"darrow", "tobrin", "mevask", "quernel"}) {
            checks.push_back({.program = program, .reasons = {reason}, .recordTypes = {}});
        }
        return checks;
    }
    for (extractorRefusal& extractor : extractorRefusals(*root, path.c_str())) {
        checks.push_back({.program = extractor.program,
                          .reasons = std::move(extractor.refusal.reasons),
                          .recordTypes = {}});
    }
    checks.push_back(checkQuernel(*root));
    return checks;
}
