// SHA-256 (FIPS 180-4), for the digests of the manifest: the same as
// sha256sum prints, so that a script can check a file against its record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Runs the compression function over `count` whole 64-byte blocks.
using sha256Blocks = void (*)(uint32_t* state, const uint8_t* blocks, size_t count);

// One way of compressing blocks; every one gives the same digests.
struct sha256Variant {
    const char* name;    // "portable", "shaExtensions"
    sha256Blocks blocks; // its compression function
};

// The variants this processor can run: the portable one first, the one
// every hash uses last.
std::span<const sha256Variant> runnableSha256Variants();

class sha256 {
  public:
    // With the fastest variant the processor has.
    sha256();
    explicit sha256(sha256Blocks blocks);

    // Adds bytes to the message.
    void update(const void* bytes, size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest as 64 lowercase hexadecimal digits; the message ends here.
    std::string hexDigest();

  private:
    sha256Blocks blocks_;             // the compression function
    std::array<uint32_t, 8> state_;   // the hash so far
    std::array<uint8_t, 64> block_{}; // the bytes of the block being filled
    size_t blockUsed_ = 0;            // how many of them are filled
    uint64_t messageBytes_ = 0;       // the length of the message so far
};

// The digest of bytes.
std::string sha256Of(std::string_view bytes);

// The digest of the file at path, read through; false with the reason in
// error when it cannot be read.
bool sha256OfFile(const std::string& path, std::string& digest, std::string& error);
