/*
 * Computes digests of messages given in pieces, and of files read in chunks of 64 KiB. update()
 * cuts the message into 64-byte blocks and passes them to the block function chosen when the
 * object was made; hexDigest() sends the padding through the same update() and prints the state.
 * The list of block functions is built once per process, and the default constructor takes its
 * last entry. An object gives one digest, since the padding stays in its state: a further message
 * needs a new object.
 */
#include "sha256.h"

#include "sha256Variants.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

// In round order; the SHA extensions variant loads them from here too, four at a time.
const uint32_t sha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

namespace {

// `bits` must be 1 to 31, as a shift by 32 is undefined; the callers here pass 2 to 25.
constexpr uint32_t rotateRight(uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

void compressBlock(uint32_t* state, const uint8_t* block) {
    std::array<uint32_t, 64> schedule{};
    for (size_t i = 0; i < 16; ++i) {
        // Big-endian: the bytes 61 62 63 80 give 0x61626380. Each is widened first, so that no
        // shift reaches the sign bit of an int.
        schedule[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
                      (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
    }
    for (size_t i = 16; i < 64; ++i) {
        const uint32_t s0 = rotateRight(schedule[i - 15], 7) ^ rotateRight(schedule[i - 15], 18) ^
                            (schedule[i - 15] >> 3);
        const uint32_t s1 = rotateRight(schedule[i - 2], 17) ^ rotateRight(schedule[i - 2], 19) ^
                            (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    uint32_t e = state[4];
    uint32_t f = state[5];
    uint32_t g = state[6];
    uint32_t h = state[7];
    for (size_t i = 0; i < 64; ++i) {
        const uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + sha256RoundConstants[i] + schedule[i];
        const uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        // The order matters: each variable is copied on before it is overwritten, and e takes the
        // old d.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The rounds worked on copies, so `state` still holds the value from before this block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// The array's size is the limit for findRunnableVariants(): a third variant needs a larger one.
struct variantTable {
    std::array<sha256Variant, 2> variants{};
    size_t count = 0;
};

variantTable findRunnableVariants() {
    variantTable table;
    table.variants[table.count++] = {"portable", sha256BlocksPortable};
#if defined(OSTREL_SHA_EXTENSIONS)
    if (processorHasShaExtensions()) {
        table.variants[table.count++] = {"shaExtensions", sha256BlocksShaExtensions};
    }
#endif
    return table;
}

// Built on the first call, once even with several threads; the spans handed out point into it and
// stay valid.
const variantTable& runnableVariants() {
    static const variantTable table = findRunnableVariants();
    return table;
}

} // namespace

void sha256BlocksPortable(uint32_t* state, const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        compressBlock(state, blocks + 64 * i);
    }
}

std::span<const sha256Variant> runnableSha256Variants() {
    const variantTable& table = runnableVariants();
    return {table.variants.data(), table.count};
}

sha256::sha256() : sha256(runnableSha256Variants().back().blocks) {}

sha256::sha256(sha256Blocks blocks)
    : blocks_(blocks), state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void sha256::update(const void* bytes, size_t size) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    messageBytes_ += size;
    // A block begun earlier is filled first: with 60 bytes held and 10 given, 4 complete it and 6
    // go on below.
    if (blockUsed_ > 0) {
        const size_t taken = std::min(size, block_.size() - blockUsed_);
        std::copy(next, next + taken, block_.begin() + static_cast<std::ptrdiff_t>(blockUsed_));
        blockUsed_ += taken;
        next += taken;
        size -= taken;
        if (blockUsed_ < block_.size()) {
            return;
        }
        blocks_(state_.data(), block_.data(), 1);
        blockUsed_ = 0;
    }
    // Whole blocks straight from the caller's bytes, without a copy.
    const size_t wholeBlocks = size / block_.size();
    if (wholeBlocks > 0) {
        blocks_(state_.data(), next, wholeBlocks);
        next += wholeBlocks * block_.size();
        size -= wholeBlocks * block_.size();
    }
    // Fewer than 64 bytes are left and the block is empty here, so they fit from its start.
    std::copy(next, next + size, block_.begin());
    blockUsed_ = size;
}

std::string sha256::hexDigest() {
    // The padding: a 1 bit, zeros up to 56 bytes of the last block, then the
    // message's length in bits, big-endian.
    const uint64_t messageBits = messageBytes_ * 8;
    const uint8_t one = 0x80;
    update(&one, 1);
    const uint8_t zero = 0;
    // Runs on into another block when the 0x80 lands past byte 56: a 56-byte message gets 7 zeros,
    // then 56 more.
    while (blockUsed_ != 56) {
        update(&zero, 1);
    }
    std::array<uint8_t, 8> length{};
    for (size_t i = 0; i < length.size(); ++i) {
        length[i] = static_cast<uint8_t>(messageBits >> (56 - 8 * i));
    }
    // These 8 bytes complete the block, so update() compresses it and the state is final.
    update(length.data(), length.size());
    static constexpr const char* digits = "0123456789abcdef";
    std::string text;
    for (const uint32_t word : state_) {
        // Highest digit first, keeping leading zeros: 0x0a gives "0000000a".
        for (int shift = 28; shift >= 0; shift -= 4) {
            text += digits[(word >> shift) & 0xf];
        }
    }
    return text;
}

std::string sha256Of(std::string_view bytes) {
    sha256 hash;
    hash.update(bytes);
    return hash.hexDigest();
}

bool sha256OfFile(const std::string& path, std::string& digest, std::string& error) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    sha256 hash;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Read before close(), which may change errno.
            error = std::generic_category().message(errno);
            (void)::close(fd);
            return false;
        }
        hash.update(buffer.data(), static_cast<size_t>(got));
    }
    (void)::close(fd); // read only: nothing to lose
    digest = hash.hexDigest();
    return true;
}
