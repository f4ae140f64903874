// Record instance sections (type 1): the raw data images of one record type's
// records.
//
//   offset  size   field
//        0     4   reserved
//        4     4   reserved
//        8     4   recSize       signed size R of one image
//       12     4   recTypeIndex  signed record type index of every image
//       16     8   reserved
//       24  n * R  images        back to back; an image whose first byte is NUL is an empty slot
//
// An image is a record's data as held in memory, beginning with its
// NUL-terminated name of at most 28 characters. Each image updates the
// record of that exact name when the root has one of this type, or creates it.
//
// The body is never held whole: it is read in pieces straight into the
// storage of the records it may make (pendingRecords.h). A section is all or
// nothing: the whole of it is read and checked before any record changes, so
// a refused or short section leaves the root as it was. R must be positive
// and equal to the record type's recSize when the type has a description,
// the images must fill the body exactly, and every name must end inside its
// image's first 29 bytes. Then the images are taken in file order; the new
// records go into their list at once, in name order.
#include "dbHandles.h"
#include "model/recordStore.h"
#include "read/pendingRecords.h"
#include "read/sectionHandlers.h"
#include "read/sectionSteps.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr uint32_t preambleSize = 24;
constexpr uint32_t nameBytes = RECORD_NAME_MAX + 1;

// A report about one image, the record's name in it.
std::string namedReport(const char* format, const char* name) {
    char text[160];
    (void)std::snprintf(text, sizeof text, format, name); // a name of at most 28 characters
    return text;
}

// An image that was skipped, overwritten or not created: collected with
// outcome, else reported as dbRead reports it.
void imageReport(recordSectionOutcome* outcome, uint32_t at, const std::string& text) {
    if (outcome != nullptr) {
        outcome->imageReports.push_back(sectionProblem{-1, SDR_RECORDS, at, text});
    } else {
        errPrintf(-1, dbStaticSource, __LINE__, text.c_str());
    }
}

void copyImage(recNode* node, std::span<const uint8_t> image) {
    std::memcpy(node->data, image.data(),
                std::min(image.size(), static_cast<size_t>(node->dataSize)));
}

// Reads and checks the whole section; the problem that refuses it, if any.
// The body is read to its end in every case.
std::optional<sectionProblem> readRecordSection(sectionStream& body, dbRoot& root,
                                                std::optional<pendingRecords>& pending,
                                                int16_t& recTypeIndex,
                                                recordSectionOutcome& facts) {
    if (auto missing = missingPrerequisite(root, SDR_RECORDS)) {
        return missing;
    }
    std::array<uint8_t, preambleSize> preambleBytes{};
    const size_t preambleRead = std::min<size_t>(preambleSize, body.length());
    if (!body.read(preambleBytes.data(), preambleRead)) {
        return std::nullopt; // short: dbRead reports it
    }
    sectionReader reader(std::span<const uint8_t>(preambleBytes.data(), preambleRead), SDR_RECORDS);
    const auto preamble = reader.structure<preambleSize>(0, "record section preamble");
    if (!preamble) {
        return preamble.problem();
    }
    const int32_t recSize = preamble->i32<8>();
    const int32_t sectionType = preamble->i32<12>();
    facts.recSize = recSize;
    facts.recTypeIndex = sectionType;
    if (recSize < 1) {
        return reader.problem(8, "record size " + std::to_string(recSize) + " is not positive");
    }
    const uint32_t imageBytes = body.length() - preambleSize;
    const auto imageSize = static_cast<uint32_t>(recSize);
    if (imageBytes % imageSize != 0) {
        return reader.problem(preambleSize,
                              std::to_string(imageBytes) +
                                  " bytes of record images are not a whole number of " +
                                  std::to_string(recSize) + "-byte images");
    }
    // An index no cursor can hold names no record type.
    recTypeIndex = sectionType >= 1 && sectionType <= std::numeric_limits<int16_t>::max()
                       ? static_cast<int16_t>(sectionType)
                       : 0;
    const typeDes* des = dbRecordTypeDes(&root, recTypeIndex);
    if (des != nullptr && des->recSize != recSize) {
        return reader.problem(8, "record size " + std::to_string(recSize) + " differs from the " +
                                     std::to_string(des->recSize) + " bytes of record type " +
                                     std::to_string(recTypeIndex));
    }

    // Without a description no record can be made: the names are enough.
    pending.emplace(imageBytes / imageSize, recSize, des != nullptr);
    facts.images = pending->count();
    const uint32_t nameSpan = std::min(imageSize, nameBytes);
    while (pending->read() < pending->count()) {
        const uint32_t first = pending->read();
        if (!pending->readPiece(body)) {
            return std::nullopt;
        }
        for (uint32_t k = first; k < pending->read(); ++k) {
            const std::span<const uint8_t> image = pending->image(k);
            if (image[0] != '\0' && std::memchr(image.data(), '\0', nameSpan) == nullptr) {
                return reader.problem(preambleSize + k * imageSize,
                                      "name of record image " + std::to_string(k) +
                                          " does not end within " + std::to_string(nameSpan) +
                                          " bytes");
            }
        }
    }
    return std::nullopt;
}

// Takes the images of a read and checked section in file order: a name the
// root has is overwritten (the same record type) or skipped (another), any
// other makes a new record as dbCreateRecord would.
void takeRecords(dbRoot* root, pendingRecords& pending, int16_t recTypeIndex,
                 recordSectionOutcome& facts, recordSectionOutcome* outcome) {
    pending.orderNames();
    ownedCursor cursor(root);
    const typeDes* des = dbRecordTypeDes(root, recTypeIndex);
    recList* list = dbRecordList(root, recTypeIndex);
    // With a description and a list every image can become a record: the
    // directory takes them all without growing on the way.
    const bool canCreate = des != nullptr && list != nullptr && root->pvd;
    if (canCreate) {
        pvdReserve(root, pending.count());
    }
    // Images are taken in file order and probe the directory at random: an
    // image's bytes are fetched fetchAhead images before its turn, its name
    // measured and hashed (once) and its slot and node fetched hashAhead
    // images before it.
    constexpr uint32_t fetchAhead = 32;
    constexpr uint32_t hashAhead = 16;
    struct measuredName {
        uint32_t hash;
        uint32_t length;
        int bucket;
    };
    std::array<measuredName, hashAhead> measured{};
    const bool probes = static_cast<bool>(root->pvd);
    auto measure = [&](uint32_t j) {
        if (j >= pending.count()) {
            return;
        }
        const std::string_view name = pending.nameOf(j);
        const uint32_t hash = probes ? pvdNameHash(name) : 0;
        const int bucket = probes ? pvdHash(name.data(), static_cast<int>(name.size())) : 0;
        measured[j % hashAhead] = {hash, static_cast<uint32_t>(name.size()), bucket};
        if (canCreate) {
            pvdPrefetch(root, hash, bucket);
            pending.prefetchNode(j);
        }
    };
    for (uint32_t j = 0; j < hashAhead; ++j) {
        measure(j);
    }
    for (uint32_t k = 0; k < pending.count(); ++k) {
        if (k + fetchAhead < pending.count()) {
            // Both lines a name may straddle.
            const uint8_t* ahead = pending.image(k + fetchAhead).data();
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + RECORD_NAME_MAX);
        }
        const measuredName own = measured[k % hashAhead];
        measure(k + hashAhead);
        const std::span<const uint8_t> image = pending.image(k);
        if (image[0] == '\0') {
            continue;
        }
        ++facts.records;
        const uint32_t at = preambleSize + k * static_cast<uint32_t>(image.size());
        const auto* name = reinterpret_cast<const char*>(image.data());
        // The whole name, so that a name holding a period is never taken for
        // another record's field.
        const std::string_view whole(name, own.length);
        const pvdPlace place = probes ? pvdProbe(root, whole, own.hash, own.bucket)
                                      : pvdPlace{nullptr, 0, 0, whole.size(), 0};
        if (const pvdEntry* existing = place.existing; existing != nullptr) {
            if (existing->recTypeIndex() != recTypeIndex) {
                imageReport(
                    outcome, at,
                    namedReport("dbRead: adj_dbRecords: record (%s) skipped - wrong type ", name));
                continue;
            }
            copyImage(existing->node(), image);
            imageReport(outcome, at,
                        namedReport("dbRead: adj_dbRecords: record (%s) overwritten ", name));
            continue;
        }
        // A name without a period that fits the data passes every check of
        // dbCreateRecord once the directory lacks it; any other takes them all.
        if (canCreate && whole.find('.') == std::string_view::npos &&
            whole.size() <= RECORD_NAME_MAX && static_cast<int32_t>(whole.size()) < des->recSize) {
            if (!list->records) {
                list->records = std::make_unique<ellList>();
            }
            if (pending.adopt(root, k, recTypeIndex, place) == nullptr) {
                imageReport(outcome, at, "dbRead: adj_dbRecords: dbCreateRecord  failed");
            }
            continue;
        }
        if (dbPrepareNewRecord(cursor.get(), recTypeIndex, name, whole.size()) != 0 ||
            pending.adopt(root, k, recTypeIndex) == nullptr) {
            imageReport(outcome, at, "dbRead: adj_dbRecords: dbCreateRecord  failed");
        }
    }
    if (list != nullptr) {
        pending.settle(list);
    }
}

} // namespace

std::optional<sectionProblem> takeRecordSection(sectionStream& body, dbRoot& root,
                                                recordSectionOutcome* outcome) {
    recordSectionOutcome scratch;
    recordSectionOutcome& facts = outcome != nullptr ? *outcome : scratch;
    std::optional<pendingRecords> pending;
    int16_t recTypeIndex = 0;
    std::optional<sectionProblem> problem =
        readRecordSection(body, root, pending, recTypeIndex, facts);
    if (problem || !body.complete()) {
        pending.reset();       // nothing read is kept
        (void)body.skipRest(); // a body that stays short is the caller's to report
        return problem;
    }
    takeRecords(&root, *pending, recTypeIndex, facts, outcome);
    return std::nullopt;
}

int32_t adj_dbRecords(sectionStream& body, dbRoot* root) {
    const std::optional<sectionProblem> problem = takeRecordSection(body, *root, nullptr);
    if (!body.complete()) {
        return S_sdr_readFail; // a short body: dbRead says so
    }
    return problem ? reportProblem(*problem) : 0;
}
