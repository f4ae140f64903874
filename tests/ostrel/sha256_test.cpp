// SHA-256 against the standard's test vectors, fed whole and in pieces that
// cross the block boundaries, every variant the processor runs against the
// portable one, and a file against sha256sum.
#include "sha256.h"

#include "toolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>

namespace {

// The name hides std::vector inside this namespace, so the standard one must be written with its
// std:: prefix here. Digests are lowercase hex.
struct vector {
    const char* name;
    std::string message;
    const char* digest;
};

// The lengths 55 and 56 sit on both sides of a padding edge: 55 bytes plus one marker byte and the
// eight length bytes fill one 64-byte block exactly, while 56 bytes spill into a second. The table
// is built at the first call, and its last entry also serves the check of sha256Of.
const std::vector<vector>& vectors() {
    static const std::vector<vector> table = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"twoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"fourBlocks",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"fiftyFiveBytes", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"fiftySixBytes", std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"aMillionAs", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return table;
}

// The digest of message through one variant, added in pieces of random
// sizes up to maxPiece.
std::string digestInPieces(sha256Blocks blocks, std::string_view message, size_t maxPiece,
                           std::mt19937& random) {
    sha256 hash(blocks);
    // Both bounds are included, so a piece may be empty and update also meets empty input. A
    // maxPiece of 0 would never advance through a message that has bytes; the tests pass it only
    // with the empty one.
    std::uniform_int_distribution<size_t> pieceSize(0, maxPiece);
    for (size_t at = 0; at < message.size();) {
        // The last piece is cut to what remains: with 10 bytes left, a draw of 150 gives 10.
        const size_t piece = std::min(pieceSize(random), message.size() - at);
        hash.update(message.substr(at, piece));
        at += piece;
    }
    return hash.hexDigest();
}

TEST(sha256, standardVectorsWholeAndInPiecesByEveryVariant) {
    for (const sha256Variant& variant : runnableSha256Variants()) {
        for (const vector& v : vectors()) {
            sha256 whole(variant.blocks);
            whole.update(v.message);
            EXPECT_EQ(whole.hexDigest(), v.digest) << variant.name << " " << v.name;
            // Pieces of 63 and 65 bytes move the block boundary by one byte with each update, and
            // 200 bytes hold three whole blocks and 8 bytes more.
            for (const size_t piece : {size_t{1}, size_t{63}, size_t{65}, size_t{200}}) {
                sha256 hash(variant.blocks);
                // The empty message makes no update call at all, so its digest comes from a fresh
                // hash.
                for (size_t at = 0; at < v.message.size(); at += piece) {
                    hash.update(std::string_view(v.message).substr(at, piece));
                }
                EXPECT_EQ(hash.hexDigest(), v.digest)
                    << variant.name << " " << v.name << " in pieces of " << piece;
            }
        }
    }
    EXPECT_EQ(sha256Of(vectors().back().message), vectors().back().digest);
}

TEST(sha256, everyVariantAgreesWithThePortableOneOnRandomBytes) {
    // The fixed seed makes a failure repeatable. The same generator fills the bytes and then draws
    // the piece sizes.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // The 17 bytes past 3 MiB leave a part block at the end of the longest message.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    // The comparison relies on the portable variant being first in the list. The loop runs it
    // against itself too, cut into other pieces.
    const sha256Blocks portable = runnableSha256Variants().front().blocks;
    const std::string_view all(bytes);
    for (const sha256Variant& variant : runnableSha256Variants()) {
        // Every length to past fifteen blocks, each padding case among them.
        for (size_t length = 0; length <= 1000; ++length) {
            // Starting at seven times the length gives the messages different bytes and
            // alignments. The longest runs from 7000 to 8000, well inside the buffer.
            const std::string_view message = all.substr(length * 7, length);
            // The two sides draw their own piece sizes, so agreement also shows that the cutting
            // does not matter.
            ASSERT_EQ(digestInPieces(variant.blocks, message, 150, random),
                      digestInPieces(portable, message, length, random))
                << variant.name << " on " << length << " bytes";
        }
        // Pieces of up to 100000 bytes hand over as many as 1562 whole blocks in one update.
        for (const size_t length : {size_t{1} << 20, bytes.size()}) {
            const std::string_view message = all.substr(0, length);
            EXPECT_EQ(digestInPieces(variant.blocks, message, 100000, random),
                      digestInPieces(portable, message, 4096, random))
                << variant.name << " on " << length << " bytes";
        }
    }
}

// Where the processor says it has the SHA extensions, hashes use them.
TEST(sha256, theProcessorsExtensionsAreUsedWhereItHasThem) {
    std::ifstream cpuInfo("/proc/cpuinfo");
    std::string line;
    bool shaFlag = false;
    while (std::getline(cpuInfo, line)) {
        if (line.starts_with("flags")) {
            // The blank added to the line lets the flag match as its last word, and the blanks
            // around the name keep it from matching part of a longer flag.
            shaFlag = (line + " ").find(" sha_ni ") != std::string::npos;
            break;
        }
    }
    // A cpuinfo that cannot be opened, or has no flags line, also ends here as a skip.
    if (!shaFlag) {
        GTEST_SKIP() << "the processor has no SHA extensions";
    }
    // The list must end with the extensions' variant, as it must begin with the portable one.
    EXPECT_STREQ(runnableSha256Variants().back().name, "shaExtensions");
}

TEST(sha256, aFileGivesWhatSha256sumPrints) {
    scratchDirectory scratch;
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        // As 7 and 256 share no factor, the bytes run through all 256 values before repeating.
        bytes += static_cast<char>(i * 7 % 256);
    }
    writeFile(scratch / "data", bytes);
    std::string digest;
    std::string error;
    ASSERT_TRUE(sha256OfFile((scratch / "data").string(), digest, error)) << error;
    // Running in the scratch folder lets the file be named plainly, so the printed line ends in
    // "data" and not in a path that changes.
    const toolResult sum = runTool("/usr/bin/sha256sum", {"data"}, scratch.path());
    ASSERT_EQ(sum.exitStatus, 0) << sum.err;
    EXPECT_EQ(digest + "  data\n", sum.out);

    EXPECT_FALSE(sha256OfFile((scratch / "missing").string(), digest, error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
