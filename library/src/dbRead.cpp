// The reader of binary definition files.
//
// A file is a plain sequence of sections, each a 16-byte header and a body:
//
//   offset  size  field
//        0     4  magic    DBMAGIC, the bytes 00 43 4F 49
//        4     4  length   signed number of body bytes that follow
//        8     2  type     signed section type, 0 to 13
//       10     6  reserved
//
// All numbers are little-endian; sections follow each other without padding.
// Inside a body, structures refer to each other by 32-bit offsets from the
// body's first byte, and 0 marks an empty entry where one may be empty. The
// handler of each type (sectionHandlers.h) turns its body into one member of
// the root, reading it only through a sectionReader; a body that breaks a
// bound is refused with S_sdr_outOfBounds. The first section of a definition
// type wins; later ones are discarded. Record sections always add records, and
// every summary section must agree with the first and end at the same position.
#include "dbStaticLib.h"
#include "sectionHandlers.h"
#include "sectionReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t headerSize = 16;
// Bodies are read in pieces of at most this size, so that a header that
// claims a huge length costs no more memory than the file really holds.
constexpr size_t readPiece = size_t{1} << 20;

constexpr std::array<sectionHandler, SDR_NTYPES> adjTable = {
    adj_typeNames, adj_dbRecords, adj_dbRecDes,  adj_skip,   adj_globalMenus,
    adj_convMenu,  adj_choiceRec, adj_choiceDev, adj_devSup, adj_valTables,
    adj_drvTable,  adj_recSup,    adj_sdrSum,    nullptr, // SDR_UNASSIGNED has no handler
};

int32_t failWith(int32_t status, int line, const char* message) {
    errPrintf(status, dbStaticSource, line, message);
    return status;
}

// Reads exactly length bytes of body; false when the stream ends or fails first.
bool readBody(FILE* stream, int32_t length, sectionBody& body) {
    const auto wanted = static_cast<size_t>(length);
    while (body.size() < wanted) {
        const size_t done = body.size();
        const size_t piece = std::min(readPiece, wanted - done);
        body.resize(done + piece);
        const size_t got = std::fread(body.data() + done, 1, piece, stream);
        if (got != piece) {
            return false;
        }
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
        std::array<uint8_t, headerSize> headerBytes;
        const size_t got = std::fread(headerBytes.data(), 1, headerSize, stream);
        if (got < headerSize) {
            if (std::feof(stream) != 0 && std::ferror(stream) == 0) {
                break; // end of file, a trailing fragment included
            }
            return failWith(S_sdr_readFail, __LINE__, "dbRead: READHEADER");
        }
        position += headerSize;

        const auto header = structView<headerSize>::whole(headerBytes);
        if (header.u32<0>() != DBMAGIC) {
            return failWith(S_sdr_badMagic, __LINE__, "dbRead: READHEADER - wrong DBMAGIC");
        }
        const int32_t length = header.i32<4>();
        const int16_t type = header.i16<8>();
        if (type < 0 || type >= SDR_NTYPES) {
            return failWith(S_sdr_badType, __LINE__, "dbRead: READHEADER - bad type");
        }

        sectionBody body;
        if (length <= 0 || !readBody(stream, length, body)) {
            return failWith(S_sdr_readFail, __LINE__, "dbRead: Error reading file");
        }
        position += length;

        const sectionHandler handler = adjTable[static_cast<size_t>(type)];
        if (handler == nullptr) {
            return failWith(S_sdr_noSdrType, __LINE__,
                            "dbRead: Warning: S_sdr_noSdrType not found");
        }
        const int32_t status = handler(std::move(body), root);
        if (status != 0) {
            return failWith(status, __LINE__, "dbRead: Warning: adj_fun failed");
        }

        if (type == SDR_ALLSUMS) {
            if (root->sumPos == 0) {
                root->sumPos = static_cast<int32_t>(position);
            } else if (position != root->sumPos) {
                return failWith(S_sdr_sumMismatch, __LINE__, "dbRead: SDR_ALLSUMS error");
            }
        }
        if (oneSection) {
            return 0;
        }
    }

    adj_endOfFile(root);
    return 0;
}
