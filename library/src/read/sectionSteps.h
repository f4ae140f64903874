// Internal: the steps that the section handlers share.
//
// A definition section (record type names, record descriptions, menus,
// device choices and support, named tables, drivers) is taken in the same
// steps whatever its type: the sections it needs must have come first; the
// first section of a type fills its root member and later ones are let go
// unread; the body is decoded through a sectionReader; a problem refuses the
// section, which changes nothing, and otherwise the body is kept as the
// storage of the member. The steps return the problem rather than report it,
// so that a walk over a whole file can collect every problem and go on.
#pragma once

#include "read/sectionHandlers.h"
#include "read/sectionReader.h"

#include <memory>
#include <optional>
#include <vector>

// The sections that one of this type needs before it (the record type names;
// for record sections also the record descriptions): the problem when one is
// missing.
std::optional<sectionProblem> missingPrerequisite(const dbRoot& root, int16_t sectionType);

// Reports problem through errPrintf and returns its status.
int32_t reportProblem(const sectionProblem& problem);

// What one definition section type fills and how its body is decoded.
template <typename Member> struct definitionSection {
    int16_t type;                            // section type
    std::unique_ptr<Member> dbRoot::*member; // the root member it fills
    // Builds the member from the body, or gives the problem that refuses it.
    decoded<std::unique_ptr<Member>> (*decode)(sectionReader& reader, const dbRoot& root);
    // What else a section builds once its member is in place, or null.
    void (*completed)(dbRoot& root) = nullptr;
};

// Takes one definition section into root, keeping the body as the member's
// storage, or letting it go when an earlier section of the type has filled
// the member. Returns the problem that refuses the section, which then
// changes nothing.
template <typename Member>
std::optional<sectionProblem> takeDefinition(const definitionSection<Member>& section,
                                             sectionBody& body, dbRoot& root) {
    if (auto missing = missingPrerequisite(root, section.type)) {
        return missing;
    }
    if (root.*section.member) {
        return std::nullopt; // the first section of a type wins
    }
    sectionReader reader(body, section.type);
    decoded<std::unique_ptr<Member>> member = section.decode(reader, root);
    if (!member) {
        return member.problem();
    }
    // The member's texts point into body. Moving body into the root keeps
    // them valid: a moved std::vector hands over its buffer as it is (the
    // allocator goes with it, no element is copied), and the root's list of
    // bodies grows by the same move.
    keepBody(&root, std::move(body));
    root.*section.member = member.take();
    if (section.completed != nullptr) {
        section.completed(root);
    }
    return std::nullopt;
}

// takeDefinition as a section handler: the problem reported, its status returned.
template <typename Member>
int32_t loadDefinition(const definitionSection<Member>& section, sectionBody& body, dbRoot* root) {
    const std::optional<sectionProblem> problem = takeDefinition(section, body, *root);
    return problem ? reportProblem(*problem) : 0;
}

// Builds entries[k] = decodeEntry(offsets[k], k) for every non-zero offset of
// the array, an entry of 0 staying absent. The problem of the first entry
// that cannot be built, if any.
template <typename Entry, typename DecodeEntry>
std::optional<sectionProblem> decodeEntries(const arrayView<uint32_t>& offsets,
                                            std::vector<std::unique_ptr<Entry>>& entries,
                                            DecodeEntry decodeEntry) {
    entries.clear();
    entries.reserve(offsets.size());
    for (const uint32_t at : offsets) {
        const auto k = static_cast<int64_t>(entries.size());
        std::unique_ptr<Entry>& entry = entries.emplace_back();
        if (at == 0) {
            continue;
        }
        decoded<std::unique_ptr<Entry>> built = decodeEntry(at, k);
        if (!built) {
            return built.problem();
        }
        entry = built.take();
    }
    return std::nullopt;
}

// The texts at the non-zero offsets of the array, each named what and its
// index; an offset of 0 is an empty entry (null).
decoded<std::vector<const char*>> decodeTexts(const sectionReader& reader,
                                              const arrayView<uint32_t>& offsets, const char* what);

// ---- Every section type's step, for a walk that takes them as dbRead does ----

// The definition sections, one per type; their handlers are loadDefinition of these.
extern const definitionSection<recTypeTable> typeNamesSection;         // 0
extern const definitionSection<recDesTable> recordDescriptionsSection; // 2
extern const definitionSection<globalMenuTable> globalMenusSection;    // 4
extern const definitionSection<choiceList> convMenuSection;            // 5
extern const definitionSection<recMenusTable> recordTypeMenusSection;  // 6
extern const definitionSection<devMenuTable> deviceChoicesSection;     // 7
extern const definitionSection<devSupTable> deviceSupportSection;      // 8
extern const definitionSection<valTableList> namedTablesSection;       // 9
extern const definitionSection<driverTable> driversSection;            // 10

// What a record section held and what became of its images.
struct recordSectionOutcome {
    int32_t recSize = 0;      // R, once the preamble could be read
    int32_t recTypeIndex = 0; // as the section gives it, once the preamble could be read
    uint32_t images = 0;      // whole images, once they were found to fill the body
    uint32_t records = 0;     // images that are not empty slots
    // The reports of images that were skipped, overwritten or not created,
    // each at its image's body offset (status -1), in image order.
    std::vector<sectionProblem> imageReports;
};

// Takes a record section into root (type 1), reading body to its end. With
// outcome, the image reports are collected there instead of being reported.
// Returns the problem that refuses the section, which then changes nothing;
// a body that stays incomplete is short, the caller's to report.
std::optional<sectionProblem> takeRecordSection(sectionStream& body, dbRoot& root,
                                                recordSectionOutcome* outcome);

// Takes a summary section (type 12): the first one's text is kept, a later
// one must start with it. Its position is checked by summaryPosition.
std::optional<sectionProblem> takeSummary(sectionBody& body, dbRoot& root);

// A record support section (type 11) is never valid: it is reported with
// the problem's status (S_sdr_badType), and its handler returns
// recordSupportStatus, which dbRead returns.
sectionProblem recordSupportRefusal();
constexpr int32_t recordSupportStatus = -1;
