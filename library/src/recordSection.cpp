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
// The whole section is checked before any record changes, so a refused
// section leaves the root as it was: R must be positive and equal to the
// record type's recSize when the type has a description, the images must
// fill the body exactly, and every name must end inside its image's first 29
// bytes. The body is never kept.
#include "recordStore.h"
#include "sectionHandlers.h"
#include "sectionSteps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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

void copyImage(recNode* node, const uint8_t* image, int32_t recSize) {
    std::memcpy(node->data, image, static_cast<size_t>(std::min(recSize, node->dataSize)));
}

} // namespace

std::optional<sectionProblem> takeRecords(sectionBody& body, dbRoot& root,
                                          recordSectionOutcome* outcome) {
    recordSectionOutcome scratch;
    recordSectionOutcome& facts = outcome != nullptr ? *outcome : scratch;
    if (auto missing = missingPrerequisite(root, SDR_RECORDS)) {
        return missing;
    }
    sectionReader reader(body, SDR_RECORDS);
    const auto preamble = reader.structure<preambleSize>(0, "record section preamble");
    if (!preamble) {
        return reader.problem();
    }
    const int32_t recSize = preamble->i32<8>();
    const int32_t sectionType = preamble->i32<12>();
    facts.recSize = recSize;
    facts.recTypeIndex = sectionType;
    if (recSize < 1) {
        reader.fail(8, "record size " + std::to_string(recSize) + " is not positive");
        return reader.problem();
    }
    const auto imageBytes = static_cast<uint32_t>(body.size()) - preambleSize;
    const auto imageSize = static_cast<uint32_t>(recSize);
    if (imageBytes % imageSize != 0) {
        reader.fail(preambleSize, std::to_string(imageBytes) +
                                      " bytes of record images are not a whole number of " +
                                      std::to_string(recSize) + "-byte images");
        return reader.problem();
    }
    // An index no cursor can hold names no record type.
    const int16_t recTypeIndex =
        sectionType >= 1 && sectionType <= std::numeric_limits<int16_t>::max()
            ? static_cast<int16_t>(sectionType)
            : 0;
    if (const typeDes* des = dbRecordTypeDes(&root, recTypeIndex);
        des != nullptr && des->recSize != recSize) {
        reader.fail(8, "record size " + std::to_string(recSize) + " differs from the " +
                           std::to_string(des->recSize) + " bytes of record type " +
                           std::to_string(recTypeIndex));
        return reader.problem();
    }

    const uint32_t count = imageBytes / imageSize;
    const uint32_t nameSpan = std::min(imageSize, nameBytes);
    std::vector<const uint8_t*> images(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = preambleSize + k * imageSize;
        if (!reader.bytes(at, imageSize, images[k], "record image", k)) {
            return reader.problem();
        }
        if (images[k][0] != '\0' && std::memchr(images[k], '\0', nameSpan) == nullptr) {
            reader.fail(at, "name of record image " + std::to_string(k) + " does not end within " +
                                std::to_string(nameSpan) + " bytes");
            return reader.problem();
        }
    }

    facts.images = count;
    dbCursor cursor;
    dbInitCursor(&root, &cursor);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* image = images[k];
        const uint32_t at = preambleSize + k * imageSize;
        if (image[0] == '\0') {
            continue;
        }
        ++facts.records;
        const auto* name = reinterpret_cast<const char*>(image);
        // The whole name, so that a name holding a period is never taken for
        // another record's field.
        if (const pvdEntry* existing = pvdFind(&root, name); existing != nullptr) {
            if (existing->recTypeIndex != recTypeIndex) {
                imageReport(
                    outcome, at,
                    namedReport("dbRead: adj_dbRecords: record (%s) skipped - wrong type ", name));
                continue;
            }
            copyImage(existing->node, image, recSize);
            imageReport(outcome, at,
                        namedReport("dbRead: adj_dbRecords: record (%s) overwritten ", name));
            continue;
        }
        dbClearCursor(&cursor);
        cursor.recTypeIndex = recTypeIndex;
        if (dbCreateRecord(&cursor, name) != 0) {
            imageReport(outcome, at, "dbRead: adj_dbRecords: dbCreateRecord  failed");
            continue;
        }
        copyImage(cursor.recNode, image, recSize);
    }
    dbFinishCursor(&cursor);
    return std::nullopt;
}

int32_t adj_dbRecords(sectionBody body, dbRoot* root) {
    const std::optional<sectionProblem> problem = takeRecords(body, *root, nullptr);
    return problem ? reportProblem(*problem) : 0;
}
