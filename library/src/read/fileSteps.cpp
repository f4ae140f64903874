/*
 * Decodes section headers and turns a failed check into a sectionProblem, which the caller reports
 * or records. A header must pass headerProblem before handlerProblem sees it, since the latter
 * looks up the type without a range check of its own. Of these checks, only the summary one
 * changes the root.
 */
#include "read/fileSteps.h"

#include "dbModel.h"
#include "read/sectionKinds.h"

sectionHeader decodeSectionHeader(std::span<const uint8_t, sectionHeaderSize> bytes) {
    const auto view = structView<sectionHeaderSize>::whole(bytes);
    return sectionHeader{view.u32<headerMagicAt>(), view.i32<headerLengthAt>(),
                         view.i16<headerTypeAt>()};
}

std::optional<sectionProblem> headerProblem(const sectionHeader& header) {
    if (header.magic != DBMAGIC) {
        return sectionProblem{S_sdr_badMagic, header.type, 0, "dbRead: READHEADER - wrong DBMAGIC"};
    }
    if (header.type < 0 || header.type >= SDR_NTYPES) {
        return sectionProblem{S_sdr_badType, header.type, 0, "dbRead: READHEADER - bad type"};
    }
    return std::nullopt;
}

sectionProblem bodyReadProblem(const sectionHeader& header) {
    return sectionProblem{S_sdr_readFail, header.type, 0, "dbRead: Error reading file"};
}

std::optional<sectionProblem> handlerProblem(const sectionHeader& header) {
    if (sectionKindOf(header.type).hasHandler()) {
        return std::nullopt;
    }
    return sectionProblem{S_sdr_noSdrType, header.type, 0,
                          "dbRead: Warning: S_sdr_noSdrType not found"};
}

std::optional<sectionProblem> summaryPosition(dbRoot& root, int64_t position) {
    // 0 can stand for "no summary yet" because a real end lies past a 16-byte header. If the first
    // summary ends at 500, one in a later file read into the same root must also end at 500.
    if (root.sumPos == 0) {
        root.sumPos = static_cast<int32_t>(position);
        return std::nullopt;
    }
    if (position != root.sumPos) {
        return sectionProblem{S_sdr_sumMismatch, SDR_ALLSUMS, 0, "dbRead: SDR_ALLSUMS error"};
    }
    return std::nullopt;
}
