/*
 * Compares the complete text of reports, so spacing, omitted parts and the single trailing line
 * break count too. Most go through report, which catches standard error. The stream test gives the
 * main thread a memory stream and lets a second thread report meanwhile, to show that the choice
 * of stream belongs to one thread.
 */
#include "errPrintf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// GoogleTest captures standard error for the whole process and one capture at a time, so the two
// capture calls must stay paired and reports must not overlap.
std::string report(int32_t status, const char* path, int line, const char* message) {
    testing::internal::CaptureStderr();
    errPrintf(status, path, line, message);
    return testing::internal::GetCapturedStderr();
}

TEST(errPrintf, writesOneLineWithPathLineStatusAndMessage) {
    struct reportCase {
        int32_t status;
        int line;
        const char* path;
        const char* message;
        const char* expected;
    };
    const reportCase cases[] = {
        // 502 << 16 | 7 and 519 << 16 | 5
        {S_sdr_badMagic, 42, "../dbStaticLib", "bad magic number",
         "../dbStaticLib line 42: S_sdr_badMagic (32899079): bad magic number\n"},
        {S_dbStatic_noRecord, 7, "../dbStaticLib", "no record",
         "../dbStaticLib line 7: S_dbStatic_noRecord (34013189): no record\n"},
        {12345, 3, "../darrow", "odd status", "../darrow line 3: status 12345: odd status\n"},
        {M_sdr | 2, 3, "../darrow", "gap in the table",
         "../darrow line 3: status 32899074: gap in the table\n"},
        {-1, 1, "../dbStaticLib", "no status", "../dbStaticLib line 1: no status\n"},
        {-1, 9, "../darrow", "ends in a line break\n", "../darrow line 9: ends in a line break\n"},
        {-1, 9, "../darrow", "100% sure", "../darrow line 9: 100% sure\n"},
        {-1, 0, nullptr, nullptr, " line 0: \n"},
    };
    for (const reportCase& c : cases) {
        EXPECT_EQ(report(c.status, c.path, c.line, c.message), c.expected);
    }
}

TEST(errPrintf, namesEveryStatusOfTheTable) {
// Expands to one check per entry of the status table, with #name turning the entry's identifier
// into the expected string, so an added entry is checked without a change here.
#define KYM_EXPECT_NAME(name, value) EXPECT_STREQ(errStatusName(value), #name);
    KYM_STATUS_CODES(KYM_EXPECT_NAME)
#undef KYM_EXPECT_NAME
    EXPECT_EQ(errStatusName(0), nullptr);
    EXPECT_EQ(errStatusName(-1), nullptr);
    EXPECT_EQ(errStatusName(M_dbStatic), nullptr);
}

TEST(errPrintf, writesToTheStreamTheThreadSet) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(errSetThreadStream(stream), nullptr);
    // Another thread still reports on standard error.
    std::string elsewhere;
    std::thread([&] { elsewhere = report(-1, "../darrow", 2, "elsewhere"); }).join();
    errPrintf(-1, "../darrow", 1, "captured");
    EXPECT_EQ(errSetThreadStream(nullptr), stream);
    EXPECT_EQ(report(-1, "../darrow", 3, "back"), "../darrow line 3: back\n");
    (void)std::fclose(stream);
    // open_memstream brings buffer and size up to date on a flush or close, so they are read after
    // fclose. The buffer then belongs to the caller, hence the free.
    EXPECT_EQ(std::string(buffer, size), "../darrow line 1: captured\n");
    EXPECT_EQ(elsewhere, "../darrow line 2: elsewhere\n");
    std::free(buffer);
}

} // namespace
