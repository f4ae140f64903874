// Reading a program's input whole, and loading a definition file held in
// memory, as the migration program and the inspector do.
#include "dbToolInput.h"
#include "kymsdrBuilder.h"
#include "siteFixtures.h"
#include "toolRun.h"
#include "wholeFile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

namespace fs = std::filesystem;

TEST(wholeFile, readsEveryByteAndReplacesWhatWasHeld) {
    scratchDirectory scratch;
    // Longer than one read and not a multiple of it, with bytes of every value.
    std::string bytes;
    for (size_t i = 0; i < 3 * 65536 + 17; ++i) {
        bytes += static_cast<char>(i * 7);
    }
    const struct {
        const char* label;
        std::string contents;
    } cases[] = {{"empty", ""}, {"short", "abc"}, {"several blocks", bytes}};
    for (const auto& c : cases) {
        writeFile(scratch / "input", c.contents);
        std::vector<uint8_t> read{1, 2, 3};
        wholeFileError error;
        ASSERT_TRUE(readWholeFile((scratch / "input").string(), read, error)) << c.label;
        EXPECT_EQ(std::string(read.begin(), read.end()), c.contents) << c.label;
    }
}

TEST(wholeFile, saysWhetherOpeningOrReadingFailed) {
    scratchDirectory scratch;
    const struct {
        const char* label;
        fs::path path;
        bool opening;
        const char* reason;
    } cases[] = {
        {"missing", scratch / "none", true, "No such file or directory"},
        {"a folder", scratch.path(), false, "Is a directory"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> read;
        wholeFileError error;
        EXPECT_FALSE(readWholeFile(c.path.string(), read, error)) << c.label;
        EXPECT_EQ(error.opening, c.opening) << c.label;
        EXPECT_EQ(error.reason, c.reason) << c.label;
    }
}

// The reader's reports, captured from the calling thread's errPrintf stream.
struct bytesLoad {
    bool loaded = false;
    int32_t status = 0;
    std::string reports;
};

bytesLoad loadBytes(const std::vector<uint8_t>& bytes) {
    FILE* reports = std::tmpfile();
    bytesLoad result;
    {
        const errStreamScope scope(reports);
        result.loaded = readDefinitionBytes(bytes, result.status) != nullptr;
    }
    std::rewind(reports);
    for (int c; (c = std::fgetc(reports)) != EOF;) {
        result.reports += static_cast<char>(c);
    }
    (void)std::fclose(reports);
    return result;
}

TEST(definitionBytes, loadsWhatTheReaderAcceptsAndLeavesTheReportToTheCaller) {
    const bytesLoad site = loadBytes(smallSite().bytes());
    EXPECT_TRUE(site.loaded);
    EXPECT_EQ(site.status, 0);
    EXPECT_EQ(site.reports, "");

    const bytesLoad empty = loadBytes({});
    EXPECT_TRUE(empty.loaded); // no sections: an empty root
    EXPECT_EQ(empty.reports, "");

    kymsdr::fileBuilder refused = smallSite();
    refused.at(0).magic = kymsdr::swappedMagic;
    const bytesLoad bad = loadBytes(refused.bytes());
    EXPECT_FALSE(bad.loaded);
    EXPECT_NE(bad.status, 0);
    // The reader's own report only: no line of a tool after it.
    EXPECT_NE(bad.reports, "");
    EXPECT_EQ(bad.reports.find("dbRead\n"), std::string::npos) << bad.reports;
}

} // namespace
