// Copying a definition file through the header checks: the reader and the
// walk find in the copy exactly what they find in the file, and a stream that
// is no definition file is refused at its first header, never read to its end.
#include "dbFileWalk.h"
#include "dbHandles.h"
#include "dbStaticLib.h"
#include "kymsdrFixtures.h"
#include "kymsdrTestIo.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using kymsdr::byteVector;
using kymsdr::fileBuilder;
namespace fixture = kymsdr::fixture;

// The complete fixture with a section changed by `change` after its driver
// table, and a summary after that, so that bytes follow every corruption.
fileBuilder corruptedInTheMiddle(const std::function<void(fileBuilder&)>& change) {
    fileBuilder file = fixture::completeFile();
    change(file);
    file.summary("site summary");
    return file;
}

struct copyCase {
    const char* name;
    std::function<fileBuilder()> build;
    // Where each limit ends the copy: the end of the header of the section
    // at this index; -1 for the whole file.
    int readerStopsAfter;
    int walkStopsAfter;
    int32_t status; // of the stop, when there is one
};

void PrintTo(const copyCase& c, std::ostream* out) {
    *out << c.name;
}

// The index of the section a case adds to the complete fixture.
const int lastAdded = static_cast<int>(fixture::completeFile().sectionCount());

const copyCase copyCases[] = {
    {"complete", [] { return fixture::completeFile(); }, -1, -1, 0},
    {"empty", [] { return fileBuilder(); }, -1, -1, 0},
    {"trailingFragment",
     [] { return corruptedInTheMiddle([](fileBuilder& f) {
              f.trailing({1, 2, 3});
          }); }, -1, -1, 0},
    {"wrongMagic",
     [] { return corruptedInTheMiddle([](fileBuilder& f) { f.drivers({"d"}).last().magic = 1; }); },
     lastAdded, lastAdded, S_sdr_badMagic},
    {"wrongMagicFirst",
     [] {
         fileBuilder f;
         f.drivers({"d"}).last().magic = kymsdr::swappedMagic;
         return f.summary("s");
     },
     0, 0, S_sdr_badMagic},
    {"negativeLength",
     [] { return corruptedInTheMiddle([](fileBuilder& f) { f.skipped().last().length = -4; }); },
     lastAdded, lastAdded, S_sdr_readFail},
    // The walk goes on past these; dbRead does not.
    {"typeOutOfRange",
     [] { return corruptedInTheMiddle([](fileBuilder& f) {
              f.raw(14, {1, 2, 3, 4});
          }); },
     lastAdded, -1, S_sdr_badType},
    {"lengthZero", [] { return corruptedInTheMiddle([](fileBuilder& f) { f.skipped({}); }); },
     lastAdded, -1, S_sdr_readFail},
    // Read up to its length, which the file does not hold: both find it short.
    {"lengthBeyondTheFile",
     [] {
         fileBuilder f = fixture::completeFile();
         f.skipped().last().length = 1 << 30;
         return f;
     },
     -1, -1, 0},
};

// The bytes the copy keeps of a file: all, or up to the end of a header.
byteVector expectedCopy(fileBuilder& file, int stopsAfter) {
    byteVector whole = file.bytes();
    if (stopsAfter < 0) {
        return whole;
    }
    size_t end = 0;
    for (int i = 0; i < stopsAfter; ++i) {
        end += kymsdr::headerSize + file.at(static_cast<size_t>(i)).body.size();
    }
    return byteVector(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(end) +
                                         static_cast<std::ptrdiff_t>(kymsdr::headerSize));
}

int32_t copyOf(const byteVector& bytes, std::vector<uint8_t>& copy, dbCopyLimit limit) {
    std::FILE* stream = kymsdr::openStream(bytes);
    EXPECT_NE(stream, nullptr);
    const int32_t status = dbReadFileBytes(stream, copy, limit);
    (void)std::fclose(stream);
    return status;
}

class fileCopy : public testing::TestWithParam<copyCase> {};

TEST_P(fileCopy, endsAtTheFirstHeaderItsLimitRefuses) {
    const copyCase& c = GetParam();
    fileBuilder file = c.build();
    const byteVector bytes = file.bytes();
    for (const auto& [limit, stopsAfter] : {std::pair{dbCopyAsReader, c.readerStopsAfter},
                                            std::pair{dbCopyAsWalk, c.walkStopsAfter}}) {
        std::vector<uint8_t> copy{7, 7}; // replaced, not appended to
        EXPECT_EQ(copyOf(bytes, copy, limit), stopsAfter < 0 ? 0 : c.status) << limit;
        EXPECT_EQ(copy, expectedCopy(file, stopsAfter)) << limit;
    }
}

TEST_P(fileCopy, dbReadFindsInTheReaderCopyWhatItFindsInTheFile) {
    const byteVector bytes = GetParam().build().bytes();
    std::vector<uint8_t> copy;
    (void)copyOf(bytes, copy, dbCopyAsReader);
    auto fromFile = newOwnedRoot();
    auto fromCopy = newOwnedRoot();
    const readerTest::readResult file = readerTest::readInto(fromFile.get(), bytes);
    const readerTest::readResult copied = readerTest::readInto(fromCopy.get(), copy);
    EXPECT_EQ(copied.status, file.status);
    EXPECT_EQ(copied.reports, file.reports);
}

TEST_P(fileCopy, theWalkFindsInTheWalkCopyWhatItFindsInTheFile) {
    const byteVector bytes = GetParam().build().bytes();
    std::vector<uint8_t> copy;
    (void)copyOf(bytes, copy, dbCopyAsWalk);
    dbFileWalk fromFile;
    dbFileWalk fromCopy;
    (void)dbWalkFile(bytes.data(), bytes.size(), &fromFile);
    (void)dbWalkFile(copy.data(), copy.size(), &fromCopy);
    EXPECT_EQ(fromCopy.readerStatus, fromFile.readerStatus);
    EXPECT_EQ(fromCopy.stoppedAt, fromFile.stoppedAt);
    ASSERT_EQ(fromCopy.sections.size(), fromFile.sections.size());
    for (size_t i = 0; i < fromFile.sections.size(); ++i) {
        EXPECT_EQ(fromCopy.sections[i].offset, fromFile.sections[i].offset);
        EXPECT_EQ(fromCopy.sections[i].fate, fromFile.sections[i].fate);
    }
    ASSERT_EQ(fromCopy.problems.size(), fromFile.problems.size());
    for (size_t i = 0; i < fromFile.problems.size(); ++i) {
        EXPECT_EQ(fromCopy.problems[i].fileOffset, fromFile.problems[i].fileOffset);
        EXPECT_EQ(fromCopy.problems[i].message, fromFile.problems[i].message);
    }
    EXPECT_EQ(fromCopy.notes.size(), fromFile.notes.size());
}

INSTANTIATE_TEST_SUITE_P(dbReadFileBytes, fileCopy, testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(dbReadFileBytes, refusesAnEndlessStreamAtItsFirstHeader) {
    std::FILE* zeros = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zeros, nullptr);
    for (const dbCopyLimit limit : {dbCopyAsReader, dbCopyAsWalk}) {
        std::vector<uint8_t> copy;
        EXPECT_EQ(dbReadFileBytes(zeros, copy, limit), S_sdr_badMagic);
        EXPECT_EQ(copy, std::vector<uint8_t>(kymsdr::headerSize, 0));
    }
    (void)std::fclose(zeros);
}

TEST(dbReadFileBytes, copiesAFileThroughAPipe) {
    // Bigger than a pipe's buffer and a copy piece, in many reads.
    fileBuilder file = fixture::completeFile();
    file.skipped(byteVector(size_t{3} << 20, 5));
    file.summary("site summary");
    const byteVector bytes = file.bytes();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* stream = fdopen(ends[0], "rb");
    ASSERT_NE(stream, nullptr);
    std::thread writer([&] {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = write(ends[1], bytes.data() + done, bytes.size() - done);
            if (put <= 0) {
                break;
            }
            done += static_cast<size_t>(put);
        }
        (void)close(ends[1]);
    });
    std::vector<uint8_t> copy;
    EXPECT_EQ(dbReadFileBytes(stream, copy, dbCopyAsReader), 0);
    writer.join();
    (void)std::fclose(stream);
    EXPECT_EQ(copy, bytes);
}

TEST(dbReadFileBytes, failsWhenAReadFails) {
    std::FILE* folder = std::fopen("/", "rb"); // opens; every read fails
    ASSERT_NE(folder, nullptr);
    std::vector<uint8_t> copy;
    EXPECT_EQ(dbReadFileBytes(folder, copy, dbCopyAsReader), S_sdr_readFail);
    EXPECT_NE(std::ferror(folder), 0);
    (void)std::fclose(folder);
}

} // namespace
