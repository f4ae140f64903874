// Internal: the checks of the file around the sections, which dbRead and the
// diagnostic walk (dbFileWalk.h) share: a section's 16-byte header, the
// presence of its body, the handler of its type, and the position of a
// summary. Like the section steps, they return the problem rather than
// report it.
#pragma once

#include "read/sectionReader.h"

#include <cstdint>
#include <optional>
#include <span>

struct dbRoot;

constexpr uint32_t sectionHeaderSize = 16;

// A section header:
//
//   offset  size  field
//        0     4  magic    DBMAGIC, the bytes 00 43 4F 49
//        4     4  length   signed number of body bytes that follow
//        8     2  type     signed section type, 0 to 13
//       10     6  reserved
struct sectionHeader {
    uint32_t magic = 0;
    int32_t length = 0;
    int16_t type = 0;
};

sectionHeader decodeSectionHeader(std::span<const uint8_t, sectionHeaderSize> bytes);

// Where in a header each check looks, for a walk that says where a problem lies.
constexpr uint32_t headerMagicAt = 0;
constexpr uint32_t headerLengthAt = 4;
constexpr uint32_t headerTypeAt = 8;

// A wrong magic or a type outside 0 to 13: dbRead cannot go on.
std::optional<sectionProblem> headerProblem(const sectionHeader& header);

// The body that a length of 0 or less, or a file that ends too soon, leaves unread.
sectionProblem bodyReadProblem(const sectionHeader& header);

// A type without a handler (SDR_UNASSIGNED), of a header that headerProblem
// has passed; null when the type has one.
std::optional<sectionProblem> handlerProblem(const sectionHeader& header);

// Every summary that is taken must end where the first one ended: the first
// one's end is kept in root->sumPos. position is the file offset after the
// summary section.
std::optional<sectionProblem> summaryPosition(dbRoot& root, int64_t position);
