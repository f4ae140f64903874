// SHA-256 (FIPS 180-4), for the digests of the manifest: the same as
// sha256sum prints, so that a script can check a file against its record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class sha256 {
  public:
    sha256();

    // Adds bytes to the message.
    void update(const void* bytes, size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest as 64 lowercase hexadecimal digits; the message ends here.
    std::string hexDigest();

  private:
    void compressBlock(const uint8_t* block);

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
