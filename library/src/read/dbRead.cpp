// The reader of binary definition files.
//
// A file is a plain sequence of sections, each a 16-byte header (fileSteps.h)
// and a body.
// All numbers are little-endian; sections follow each other without padding.
// Inside a body, structures refer to each other by 32-bit offsets from the
// body's first byte, and 0 marks an empty entry where one may be empty. The
// handler of each type (its kind, sectionKinds.h) turns its body into one
// member of the root, reading it only through a sectionReader; a body that
// breaks a bound is refused with S_sdr_outOfBounds. The first section of a definition
// type wins; later ones are discarded. Record sections always add records, and
// every summary section must agree with the first and end at the same position.
// A record section is the one body not held whole: its handler takes it in
// pieces as it arrives (recordSection.cpp), so that a file of a million
// records is not held in memory beside the records made from it.
// The checks of this loop and of the handlers are shared with the diagnostic
// walk (fileWalk.cpp), which collects every problem instead of stopping.
#include "dbStaticLib.h"
#include "read/fileSteps.h"
#include "read/sectionHandlers.h"
#include "read/sectionKinds.h"
#include "read/sectionReader.h"
#include "read/sectionSteps.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Bodies are read in pieces of at most this size, so that a header that
// claims a huge length costs no more memory than the file really holds.
constexpr size_t readPiece = size_t{1} << 20;

int32_t failWith(int32_t status, int line, const char* message) {
    errPrintf(status, dbStaticSource, line, message);
    return status;
}

// Reads the whole body; false when the stream ends or fails first.
bool readBody(sectionStream& stream, sectionBody& body) {
    while (stream.remaining() > 0) {
        const size_t done = body.size();
        const size_t piece = std::min<size_t>(readPiece, stream.remaining());
        body.resize(done + piece);
        if (!stream.read(body.data() + done, piece)) {
            return false;
        }
    }
    return true;
}

// Reads the body and hands it to the handler of the section's kind. False when the body
// is short; else status is 0 or the reported status of a failure.
bool handleSection(const sectionHeader& header, sectionStream& stream, dbRoot* root,
                   int32_t& status) {
    const sectionKind& kind = sectionKindOf(header.type);
    if (const auto* streamed = std::get_if<streamedHandler>(&kind.handler)) {
        status = (*streamed)(stream, root);
        if (!stream.complete()) {
            return false;
        }
    } else {
        sectionBody body;
        if (!readBody(stream, body)) {
            return false;
        }
        if (const auto problem = handlerProblem(header)) {
            status = reportProblem(*problem);
            return true;
        }
        status = std::get<sectionHandler>(kind.handler)(std::move(body), root);
    }
    if (status != 0) {
        status = failWith(status, __LINE__, "dbRead: Warning: adj_fun failed");
    }
    return true;
}

} // namespace

int32_t dbRead(dbRoot* root, FILE* stream) {
    const bool oneSection = root->readMode == 1;
    long position = std::ftell(stream);
    if (position < 0) {
        position = 0; // a stream without positions: count from here
    }

    for (;;) {
        std::array<uint8_t, sectionHeaderSize> headerBytes;
        const size_t got = std::fread(headerBytes.data(), 1, sectionHeaderSize, stream);
        if (got < sectionHeaderSize) {
            if (std::feof(stream) != 0 && std::ferror(stream) == 0) {
                break; // end of file, a trailing fragment included
            }
            return failWith(S_sdr_readFail, __LINE__, "dbRead: READHEADER");
        }
        position += sectionHeaderSize;

        const sectionHeader header = decodeSectionHeader(headerBytes);
        if (const auto problem = headerProblem(header)) {
            return reportProblem(*problem);
        }
        if (header.length <= 0) {
            return reportProblem(bodyReadProblem(header));
        }
        sectionStream body(stream, static_cast<uint32_t>(header.length));
        int32_t status = 0;
        if (!handleSection(header, body, root, status)) {
            return reportProblem(bodyReadProblem(header));
        }
        if (status != 0) {
            return status;
        }
        position += header.length;

        if (header.type == SDR_ALLSUMS) {
            if (const auto problem = summaryPosition(*root, position)) {
                return reportProblem(*problem);
            }
        }
        if (oneSection) {
            return 0;
        }
    }

    adj_endOfFile(root);
    return 0;
}
