// Shared by the library tests: a read of a built file that captures what the
// reader reports, a root loaded from a built file, and the ai and bo record
// types that the record tests build on.
#pragma once

#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace readerTest {

struct readResult {
    int32_t status = 0;
    std::vector<std::string> reports; // error lines without their line numbers
    long position = -1;               // stream position after dbRead
};

inline readResult readInto(dbRoot* root, const kymsdr::byteVector& bytes) {
    readResult result;
    std::FILE* stream = kymsdr::openStream(bytes);
    if (stream == nullptr) {
        ADD_FAILURE() << "no temporary stream";
        return result;
    }
    testing::internal::CaptureStderr();
    result.status = dbRead(root, stream);
    result.reports = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    result.position = std::ftell(stream);
    (void)std::fclose(stream);
    return result;
}

inline readResult readInto(dbRoot* root, const kymsdr::fileBuilder& file) {
    return readInto(root, file.bytes());
}

// A new root holding what file defines; a file the reader refuses fails the
// test, and so does a stream that cannot be made.
inline ownedRoot loadBuilt(const kymsdr::fileBuilder& file) {
    ownedRoot root = newOwnedRoot();
    const readResult result = readInto(root.get(), file);
    EXPECT_EQ(result.status, 0) << testing::PrintToString(result.reports);
    return root;
}

// ai: NAME and a double VAL, 1.5 unless an image says otherwise; bo: NAME and a
// long X.
constexpr int16_t aiSize = 64;
constexpr int16_t boSize = 48;
constexpr int16_t valOffset = 32;
constexpr int16_t xOffset = 40;

inline kymsdr::recordTypeSpec aiType() {
    kymsdr::recordTypeSpec ai{.recSize = aiSize};
    ai.fields = {kymsdr::namedField("NAME", DBF_STRING, 0, 29),
                 kymsdr::namedField("VAL", DBF_DOUBLE, valOffset, 8)};
    ai.fields[1]->initial = kymsdr::initialDouble(1.5);
    return ai;
}

inline kymsdr::recordTypeSpec boType() {
    kymsdr::recordTypeSpec bo{.recSize = boSize};
    bo.fields = {kymsdr::namedField("NAME", DBF_STRING, 0, 29),
                 kymsdr::namedField("X", DBF_LONG, xOffset, 4)};
    return bo;
}

inline kymsdr::byteVector aiImage(const std::string& name, double value) {
    return kymsdr::recordImage(aiSize).name(name).f64(valOffset, value).bytes();
}

// The names of the records of type, in the cursor's order.
inline std::vector<std::string> namesOf(dbRoot* root, int16_t type) {
    std::vector<std::string> names;
    ownedCursor cursor(root);
    cursor->recTypeIndex = type;
    for (int32_t s = dbGotoFirstRecord(cursor.get()); s == 0; s = dbGotoNextRecord(cursor.get())) {
        names.emplace_back(dbCurrentRecordName(cursor.get()));
    }
    return names;
}

// A report of the library as errPrintf prints it, without the line number.
inline std::string libReport(const std::string& statusText, const std::string& message) {
    return "../dbStaticLib: " + statusText + ": " + message;
}
inline std::string libReport(const std::string& message) {
    return "../dbStaticLib: " + message;
}

} // namespace readerTest
