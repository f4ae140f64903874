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
// A record section is the one body not read whole: its handler takes it in
// pieces as it arrives (recordSection.cpp), so that a file of a million
// records is not held in memory beside the records made from it.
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

// The handler of each section type: most take the whole body, record
// sections take theirs as it arrives.
struct sectionEntry {
    sectionHandler whole = nullptr;
    streamedHandler streamed = nullptr;
};

constexpr std::array<sectionEntry, SDR_NTYPES> adjTable = {{
    {adj_typeNames},
    {nullptr, adj_dbRecords},
    {adj_dbRecDes},
    {adj_skip},
    {adj_globalMenus},
    {adj_convMenu},
    {adj_choiceRec},
    {adj_choiceDev},
    {adj_devSup},
    {adj_valTables},
    {adj_drvTable},
    {adj_recSup},
    {adj_sdrSum},
    {}, // SDR_UNASSIGNED has no handler
}};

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

// Reads the body and hands it to the section's handler. False when the body
// is short; else status is 0 or the reported status of a failure.
bool handleSection(const sectionEntry& entry, sectionStream& stream, dbRoot* root,
                   int32_t& status) {
    if (entry.streamed != nullptr) {
        status = entry.streamed(stream, root);
        if (!stream.complete()) {
            return false;
        }
    } else {
        sectionBody body;
        if (!readBody(stream, body)) {
            return false;
        }
        if (entry.whole == nullptr) {
            status =
                failWith(S_sdr_noSdrType, __LINE__, "dbRead: Warning: S_sdr_noSdrType not found");
            return true;
        }
        status = entry.whole(std::move(body), root);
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

        if (length <= 0) {
            return failWith(S_sdr_readFail, __LINE__, "dbRead: Error reading file");
        }
        sectionStream body(stream, static_cast<uint32_t>(length));
        int32_t status = 0;
        if (!handleSection(adjTable[static_cast<size_t>(type)], body, root, status)) {
            return failWith(S_sdr_readFail, __LINE__, "dbRead: Error reading file");
        }
        if (status != 0) {
            return status;
        }
        position += length;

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
