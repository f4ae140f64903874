// Shared by the reader tests: a read of a built file that captures what the
// reader reports.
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

// A report of the library as errPrintf prints it, without the line number.
inline std::string libReport(const std::string& statusText, const std::string& message) {
    return "../dbStaticLib: " + statusText + ": " + message;
}
inline std::string libReport(const std::string& message) {
    return "../dbStaticLib: " + message;
}

} // namespace readerTest
