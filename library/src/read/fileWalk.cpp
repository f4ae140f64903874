// The diagnostic walk: dbRead's loop, going on where dbRead stops.
//
// Every check is the one dbRead and its handlers make (fileSteps.h,
// sectionSteps.h); what differs is what happens after a problem. A refused
// section is recorded and the walk goes on with the next one, the root
// holding what it held before; the first refusal is what dbRead returns. Only
// a header that cannot be trusted about where the next section starts (a
// wrong magic, a length below 0 or beyond the end of the file) ends the walk.
//
// A later section of a definition type, which dbRead lets go unread, is
// decoded here on its own all the same, so that what it holds can be shown
// and any problem in it found; it changes nothing in the root.
#include "dbFileWalk.h"
#include "dbNames.h"
#include "dbStaticLib.h"
#include "read/fileSteps.h"
#include "read/sectionKinds.h"
#include "read/sectionSteps.h"

#include <cstring>
#include <string>

// What one discarded section holds, with the body its texts point into.
struct dbSetAside {
    virtual ~dbSetAside() = default;
};

namespace {

template <typename Member> struct setAsideMember : dbSetAside {
    sectionBody body;
    std::unique_ptr<Member> member;
};

struct setAsideText : dbSetAside {
    std::string text;
};

// The words for a section type in messages.
std::string sectionWords(int16_t type) {
    const char* name = sectionTypeName(type);
    return name != nullptr ? std::string(name) : "type " + std::to_string(type);
}

class fileWalker {
  public:
    fileWalker(const uint8_t* bytes, size_t size, dbFileWalk& walk)
        : bytes_(bytes), size_(static_cast<int64_t>(size)), walk_(walk), root_(*walk.root) {}

    void run();

  private:
    // Records a problem of the current section that dbRead goes on after.
    void problem(int64_t fileOffset, const std::string& message);
    // Records a refusal of the current section, at a body offset unless the
    // problem lies in its header.
    // readerStatus is what dbRead returns for it, the problem's status but
    // for record support.
    void refuse(const sectionProblem& found, int64_t fileOffset, int32_t readerStatus);
    void refuse(const sectionProblem& found, int64_t fileOffset) {
        refuse(found, fileOffset, found.status);
    }
    // The first refusal is what dbRead returns.
    void readerStops(int32_t status) {
        if (walk_.readerStatus == 0) {
            walk_.readerStatus = status;
        }
    }
    void refuseBody(const sectionProblem& found) { refuse(found, inBody(found)); }
    // The byte of the file a body problem names: a place that lies outside
    // the body is named by the body's start, from which its offset counts.
    int64_t inBody(const sectionProblem& found) const {
        return found.bodyOffset < bodyLength_ ? bodyStart_ + found.bodyOffset : bodyStart_;
    }

    // Each takes the current section into the root as dbRead would and
    // records in the walk what it holds and what became of it.
    void walkSection(const sectionKind& kind, sectionBody& body);
    template <typename Member>
    void walkDefinitionSection(const definitionSection<Member>& section, sectionBody& body);
    // Record sections are read as they arrive, here straight from the file's bytes.
    void walkRecordSection();
    void walkSummarySection(sectionBody& body);

    // " (section i)" for the section that filled type, or nothing when none did.
    std::string firstSectionWords(int16_t type) const {
        const int first = firstOfType_[type] - 1;
        return first >= 0 ? " (section " + std::to_string(first) + ")" : "";
    }

    dbSectionReport& current() { return walk_.sections.back(); }
    int currentIndex() const { return static_cast<int>(walk_.sections.size()) - 1; }

    const uint8_t* bytes_;
    int64_t size_;
    dbFileWalk& walk_;
    dbRoot& root_;
    int64_t bodyStart_ = 0;            // file offset of the current body
    uint32_t bodyLength_ = 0;          // its length
    int firstOfType_[SDR_NTYPES] = {}; // 1 + index of the section that filled each type
};

void fileWalker::problem(int64_t fileOffset, const std::string& message) {
    walk_.problems.push_back(dbFileProblem{currentIndex(), fileOffset, 0, false, message});
}

void fileWalker::refuse(const sectionProblem& found, int64_t fileOffset, int32_t readerStatus) {
    current().fate = dbSectionFate::refused;
    readerStops(readerStatus);
    walk_.problems.push_back(
        dbFileProblem{currentIndex(), fileOffset, readerStatus, true, found.message});
}

void fileWalker::run() {
    int64_t offset = 0;
    while (size_ - offset >= sectionHeaderSize) {
        const sectionHeader header = decodeSectionHeader(
            std::span<const uint8_t, sectionHeaderSize>(bytes_ + offset, sectionHeaderSize));
        bodyStart_ = offset + sectionHeaderSize;
        if (header.magic != DBMAGIC) {
            // Nothing of this header can be believed, not even that it is one.
            const sectionProblem found = *headerProblem(header);
            readerStops(found.status);
            walk_.problems.push_back(dbFileProblem{-1, offset, found.status, true, found.message});
            walk_.stoppedAt = offset;
            return;
        }
        walk_.sections.push_back(dbSectionReport{
            offset, header.length, header.type, dbSectionFate::loaded, {}, nullptr});
        if (const auto found = headerProblem(header)) {
            refuse(*found, offset + headerTypeAt);
        }
        if (header.length <= 0 || header.length > size_ - bodyStart_) {
            if (current().fate != dbSectionFate::refused) {
                refuse(bodyReadProblem(header), offset + headerLengthAt);
            }
            if (header.length != 0) {
                walk_.stoppedAt = offset; // where the next header lies is unknown
                return;
            }
            offset = bodyStart_; // an empty body: the next header follows at once
            continue;
        }
        const int64_t end = bodyStart_ + header.length;
        bodyLength_ = static_cast<uint32_t>(header.length);
        if (current().fate != dbSectionFate::refused) {
            if (const auto found = handlerProblem(header)) {
                refuse(*found, offset + headerTypeAt);
            } else {
                const sectionKind& kind = sectionKindOf(header.type);
                sectionBody body;
                if (kind.takenWhole()) {
                    body.assign(bytes_ + bodyStart_, bytes_ + end);
                }
                current().typeNames = root_.recType.get();
                walkSection(kind, body);
                if (header.type == SDR_ALLSUMS && current().fate == dbSectionFate::loaded) {
                    if (auto found = summaryPosition(root_, end)) {
                        found->message += ": this summary ends at byte " + std::to_string(end) +
                                          ", the first one at byte " + std::to_string(root_.sumPos);
                        refuse(*found, offset);
                    }
                }
            }
        }
        offset = end;
    }
    if (offset < size_) {
        walk_.notes.push_back(
            dbFileNote{offset, std::to_string(size_ - offset) +
                                   " bytes after the last section are too few for a header; dbRead "
                                   "ignores them"});
    }
    adj_endOfFile(&root_);
}

void fileWalker::walkSection(const sectionKind& kind, sectionBody& body) {
    std::visit(overloads{
                   [](walkNothing) {},
                   [&](walkRecords) { walkRecordSection(); },
                   [&](walkSummary) { walkSummarySection(body); },
                   [&](walkRecordSupport) {
                       refuse(recordSupportRefusal(), current().offset + headerTypeAt,
                              recordSupportStatus);
                   },
                   [&](const auto* definition) { walkDefinitionSection(*definition, body); },
               },
               kind.walk);
}

template <typename Member>
void fileWalker::walkDefinitionSection(const definitionSection<Member>& section,
                                       sectionBody& body) {
    const bool filled = root_.*section.member != nullptr;
    if (const auto found = takeDefinition(section, body, root_)) {
        return refuseBody(*found);
    }
    if (!filled) {
        firstOfType_[section.type] = currentIndex() + 1;
        current().contents = static_cast<const Member*>((root_.*section.member).get());
        return;
    }
    // dbRead lets this one go unread; decode it on its own to show it.
    current().fate = dbSectionFate::discarded;
    problem(current().offset, "a second " + sectionWords(section.type) +
                                  " section: dbRead discards it unread, the first one" +
                                  firstSectionWords(section.type) + " wins");
    auto aside = std::make_unique<setAsideMember<Member>>();
    aside->body = std::move(body);
    sectionReader reader(aside->body, section.type);
    decoded<std::unique_ptr<Member>> member = section.decode(reader, root_);
    if (!member) {
        problem(inBody(member.problem()), "in this discarded section: " + member.problem().message);
        return;
    }
    aside->member = member.take();
    current().contents = static_cast<const Member*>(aside->member.get());
    walk_.setAside.push_back(std::move(aside));
}

void fileWalker::walkRecordSection() {
    recordSectionOutcome outcome;
    sectionStream stream(std::span<const uint8_t>(bytes_ + bodyStart_, bodyLength_));
    const auto found = takeRecordSection(stream, root_, &outcome);
    current().contents = dbRecordSectionFacts{outcome.recSize, outcome.recTypeIndex, outcome.images,
                                              outcome.records};
    if (found) {
        return refuseBody(*found);
    }
    for (const sectionProblem& report : outcome.imageReports) {
        problem(inBody(report), report.message);
    }
}

void fileWalker::walkSummarySection(sectionBody& body) {
    const char* first = root_.sdrSum;
    if (first == nullptr) {
        if (const auto found = takeSummary(body, root_)) {
            return refuseBody(*found);
        }
        firstOfType_[SDR_ALLSUMS] = currentIndex() + 1;
        current().contents = dbSummaryText{root_.sdrSum};
        return;
    }
    // A later summary is only compared: keep its text to show it.
    if (std::memchr(body.data(), '\0', body.size()) != nullptr) {
        auto aside = std::make_unique<setAsideText>();
        aside->text = reinterpret_cast<const char*>(body.data());
        current().contents = dbSummaryText{aside->text.c_str()};
        walk_.setAside.push_back(std::move(aside));
    }
    if (auto found = takeSummary(body, root_)) {
        if (found->status == S_sdr_sumMismatch) {
            found->message += ": the text does not start with that of the first summary" +
                              firstSectionWords(SDR_ALLSUMS);
        }
        return refuseBody(*found);
    }
}

} // namespace

dbFileWalk::dbFileWalk() = default;
dbFileWalk::~dbFileWalk() = default;

int32_t dbWalkFile(const uint8_t* bytes, size_t size, dbFileWalk* walk) {
    walk->sections.clear();
    walk->problems.clear();
    walk->notes.clear();
    walk->setAside.clear();
    walk->root.reset(dbNewRoot());
    walk->readerStatus = 0;
    walk->size = static_cast<int64_t>(size);
    walk->stoppedAt = -1;
    fileWalker(bytes, size, *walk).run();
    return walk->readerStatus;
}
