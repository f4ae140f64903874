// The writer of binary definition files.
//
// The definitions are not regenerated: the first sumPos bytes of the file the
// root was read from (every definition section and the one summary section)
// are copied unchanged, then one record section per record type whose record
// list has been made, in record type index order:
//
//   offset  size   field
//        0    16   header       DBMAGIC, length 24 + n * R, type 1, six bytes 0
//       16     8   reserved     0
//       24     4   recSize      R, the record type's size
//       28     4   recTypeIndex
//       32     8   reserved     0
//       40  n * R  records      each record's data, in name order
//
// A record type whose records were all removed still gets its section, with
// no images. A root without record lists gets the prefix alone. Every write is
// checked, the final flush included: a file that was not wholly written is a
// failure, never a success.
#include "dbHandles.h"
#include "dbStaticSource.h"
#include "model/recordStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int headerSize = 16;
constexpr int preambleSize = 24;

int32_t fail(int line, const char* message) {
    errPrintf(-1, dbStaticSource, line, message);
    return -1;
}

void putLittle32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

bool writeAll(FILE* stream, const void* data, size_t length) {
    return length == 0 || std::fwrite(data, 1, length, stream) == length;
}

// The record list of record type index t when the root holds one whose list
// of records has been made, else null.
const recList* madeRecordList(const dbRoot* root, int32_t t) {
    const recList* list = dbRecordList(root, t);
    return list != nullptr && list->records ? list : nullptr;
}

// Writes the record section of record type t with its n records of recSize bytes.
int32_t writeRecordSection(dbRoot* root, FILE* newStream, int16_t t, int32_t recSize) {
    ownedCursor cursor(root);
    cursor->recTypeIndex = t;
    const int32_t count = dbCountRecords(cursor.get());
    const int64_t length = int64_t{preambleSize} + int64_t{count} * recSize;
    if (count < 0 || length > std::numeric_limits<int32_t>::max()) {
        return fail(__LINE__, "dbWrite: record section too large");
    }

    uint8_t head[headerSize + preambleSize] = {};
    putLittle32(head, DBMAGIC);
    putLittle32(head + 4, static_cast<uint32_t>(length));
    head[8] = SDR_RECORDS;
    putLittle32(head + headerSize + 8, static_cast<uint32_t>(recSize));
    putLittle32(head + headerSize + 12, static_cast<uint32_t>(t));
    // The last preamble word is not read back; it is written 0 like the other reserved ones.
    if (!writeAll(newStream, head, sizeof head)) {
        return fail(__LINE__, "dbWrite: incomplete write");
    }

    int32_t written = 0;
    int32_t status = 0;
    for (int32_t walk = dbGotoFirstRecord(cursor.get()); walk == 0 && status == 0;
         walk = dbGotoNextRecord(cursor.get())) {
        const recNode* node = cursor->recNode;
        if (written == count || node->dataSize != recSize) {
            status = fail(__LINE__, "dbWrite: record list does not match its record type");
        } else if (!writeAll(newStream, node->data, static_cast<size_t>(recSize))) {
            status = fail(__LINE__, "dbWrite: incomplete write");
        }
        ++written;
    }
    if (status == 0 && written != count) {
        status = fail(__LINE__, "dbWrite: record list does not match its record type");
    }
    return status;
}

} // namespace

int32_t dbWrite(dbRoot* root, FILE* oldStream, FILE* newStream) {
    if (std::fseek(oldStream, 0, SEEK_SET) != 0) {
        char message[160];
        (void)std::snprintf(message, sizeof message,
                            "dbWrite: cannot seek to the start of the kymsdr file: %s",
                            std::strerror(errno));
        return fail(__LINE__, message);
    }
    if (root->sumPos <= 0) {
        return fail(__LINE__, "dbWrite: incomplete read of kymsdr file \n");
    }
    std::vector<uint8_t> prefix(static_cast<size_t>(root->sumPos));
    if (std::fread(prefix.data(), 1, prefix.size(), oldStream) != prefix.size()) {
        return fail(__LINE__, "dbWrite: incomplete read of kymsdr file \n");
    }
    if (!writeAll(newStream, prefix.data(), prefix.size())) {
        return fail(__LINE__, "dbWrite: incomplete write");
    }
    prefix = {};

    const int32_t slots = root->recLists ? root->recLists->count : 0;
    // A cursor names record types with 16 bits; no record lies beyond them.
    const int32_t lastSlot = std::min<int32_t>(slots, std::numeric_limits<int16_t>::max() + 1);
    for (int32_t t = 0; t < lastSlot; ++t) {
        const typeDes* des = dbRecordTypeDes(root, t);
        // A record type without data holds no record; a section for it would be refused.
        if (des == nullptr || madeRecordList(root, t) == nullptr || des->recSize < 1) {
            continue;
        }
        if (writeRecordSection(root, newStream, static_cast<int16_t>(t), des->recSize) != 0) {
            return -1;
        }
    }
    if (std::fflush(newStream) != 0) {
        return fail(__LINE__, "dbWrite: incomplete write");
    }
    return 0;
}
