// Copying a definition file into memory through the header checks of the
// reader, for the programs that read the file once and work from its bytes.
#include "dbStaticLib.h"
#include "read/fileSteps.h"

#include <algorithm>
#include <array>

namespace {

// Bodies are copied in pieces of at most this size, so that a header that
// claims a huge length costs no more memory than the stream really holds.
constexpr size_t copyPiece = size_t{1} << 20;

// Appends up to count bytes of stream to bytes; the number appended.
size_t append(FILE* stream, std::vector<uint8_t>& bytes, size_t count) {
    size_t appended = 0;
    while (appended < count) {
        const size_t done = bytes.size();
        const size_t piece = std::min(copyPiece, count - appended);
        bytes.resize(done + piece);
        const size_t got = std::fread(bytes.data() + done, 1, piece, stream);
        bytes.resize(done + got);
        appended += got;
        if (got < piece) {
            break;
        }
    }
    return appended;
}

// The status of a header that ends a copy, or 0 when the copy goes on.
int32_t headerStop(const sectionHeader& header, dbCopyLimit limit) {
    if (limit == dbCopyAsReader) {
        if (const auto problem = headerProblem(header)) {
            return problem->status;
        }
        return header.length <= 0 ? bodyReadProblem(header).status : 0;
    }
    if (header.magic != DBMAGIC) {
        return headerProblem(header)->status;
    }
    return header.length < 0 ? bodyReadProblem(header).status : 0;
}

} // namespace

int32_t dbReadFileBytes(FILE* stream, std::vector<uint8_t>& bytes, dbCopyLimit limit) {
    bytes.clear();
    for (;;) {
        const size_t start = bytes.size();
        if (append(stream, bytes, sectionHeaderSize) < sectionHeaderSize) {
            break; // the end, or a fragment too short for a header
        }
        const sectionHeader header = decodeSectionHeader(
            std::span<const uint8_t, sectionHeaderSize>(bytes.data() + start, sectionHeaderSize));
        if (const int32_t status = headerStop(header, limit); status != 0) {
            return status;
        }
        const auto length = static_cast<size_t>(std::max<int32_t>(header.length, 0));
        if (append(stream, bytes, length) < length) {
            break; // a short body: the reader finds it so in the copy
        }
    }
    return std::ferror(stream) != 0 ? S_sdr_readFail : 0;
}
