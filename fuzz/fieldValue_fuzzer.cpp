// Arbitrary text into the fields of a record: the check, the store and the
// text of the value afterwards, for every field type and every link type.
//
// Input: byte 0 picks the field, byte 1 the link type a link field holds
// before the store (18 codes, unknown ones included), the rest is the text.
// The record's data is allocated to its exact size, so the sanitizers see a
// read or write past it; inside it, every byte outside the field (and outside
// the hardware link, which a device choice may reset) must stay as it was, and
// the check must change nothing at all.
#include "dbHandles.h"
#include "fieldValueSite.h"
#include "linkValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile size_t sink;

// The loaded site and one record of it, made once for the whole run.
struct site {
    site() : root(fieldValueSite::load()), cursor(root.get()) {
        if (root == nullptr || dbLookupRecType(cursor.get(), fieldValueSite::recordTypeName) != 0 ||
            dbCreateRecord(cursor.get(), "fuzzed") != 0) {
            std::abort();
        }
        const recNode* node = cursor->recNode;
        pristine.assign(node->data, node->data + node->dataSize);
        fields = dbGetNFields(cursor.get(), 0);
    }

    ownedRoot root;
    ownedCursor cursor;
    std::vector<uint8_t> pristine; // the record's data as created
    int fields = 0;
};

site& theSite() {
    static site s;
    return s;
}

// Where the field's value lies in the record's data, as [begin, end).
struct byteRange {
    ptrdiff_t begin = 0;
    ptrdiff_t end = 0;
};

byteRange rangeOf(const dbCursor& cursor) {
    if (cursor.fieldData == nullptr) {
        return {};
    }
    const ptrdiff_t begin = cursor.fieldData - cursor.recNode->data;
    return {begin, begin + dbFieldValueWidth(cursor.fldDes)};
}

bool inside(ptrdiff_t at, byteRange range) {
    return at >= range.begin && at < range.end;
}

void touch(const char* text) {
    if (text != nullptr) {
        const size_t length = std::strlen(text);
        if (length >= 100) {
            std::abort(); // the text buffer holds 99 characters and a NUL
        }
        sink = sink + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    site& s = theSite();
    dbCursor& cursor = *s.cursor.get();
    recNode* node = cursor.recNode;
    std::memcpy(node->data, s.pristine.data(), s.pristine.size());

    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (dbGotoFirstField(&cursor, 0) != 0) {
        std::abort();
    }
    for (int k = 0; k < data[0] % s.fields; ++k) {
        dbGotoNextField(&cursor, 0);
    }
    const int16_t type = cursor.fldDes->fieldType;
    if (cursor.fieldData != nullptr &&
        (type == DBF_INLINK || type == DBF_OUTLINK || type == DBF_FWDLINK)) {
        linkSet(cursor.fieldData, linkLayout::type, static_cast<uint32_t>(data[1] % 18));
    }

    const std::vector<uint8_t> before(node->data, node->data + node->dataSize);
    touch(dbCheckFieldText(&cursor, text.c_str()));
    if (std::memcmp(before.data(), node->data, before.size()) != 0) {
        std::abort(); // the check stored something
    }

    fldDes* field = cursor.fldDes;
    uint8_t* value = cursor.fieldData;
    dbPutString(&cursor, text.c_str());
    if (cursor.fldDes != field || cursor.fieldData != value) {
        std::abort(); // the store moved the cursor
    }
    const byteRange written = rangeOf(cursor);
    byteRange hardwareLink;
    if (type == DBF_DEVICE) {
        ownedCursor probe(s.root.get());
        probe->recTypeIndex = cursor.recTypeIndex;
        probe->recNode = node;
        if (dbFindField(probe.get(), "INP") == 0 || dbFindField(probe.get(), "OUT") == 0) {
            hardwareLink = rangeOf(*probe.get());
        }
    }
    for (ptrdiff_t at = 0; at < static_cast<ptrdiff_t>(before.size()); ++at) {
        if (before[at] != node->data[at] && !inside(at, written) && !inside(at, hardwareLink)) {
            std::abort(); // a byte outside the field changed
        }
    }

    // The text of every field of the record after the store.
    touch(dbGetFieldText(&cursor));
    for (int32_t status = dbGotoFirstField(&cursor, 0); status == 0;
         status = dbGotoNextField(&cursor, 0)) {
        touch(dbGetFieldText(&cursor));
    }
    return 0;
}
