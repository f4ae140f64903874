// Byte sources for driving the scanner from memory.
#pragma once

#include "reportIo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pellum::test {

// Hands out a fixed text, at most `largestRead` bytes a read, remembering
// what each read asked for; optionally fails once the text is used up, and
// optionally allows large reads as a regular file does.
class scriptedSource final : public byteSource {
  public:
    explicit scriptedSource(std::string text, std::size_t largestRead = SIZE_MAX,
                            bool failAtEnd = false, bool largeReads = false)
        : text_(std::move(text)), largestRead_(largestRead), failAtEnd_(failAtEnd),
          largeReads_(largeReads) {}

    bool allowsLargeReads() const override { return largeReads_; }

    long readSome(char* destination, std::size_t capacity) override {
        requests.push_back(capacity);
        if (offset_ == text_.size() && failAtEnd_) {
            return -1;
        }
        const std::size_t count = std::min({capacity, largestRead_, text_.size() - offset_});
        std::memcpy(destination, text_.data() + offset_, count);
        offset_ += count;
        return static_cast<long>(count);
    }

    std::vector<std::size_t> requests; // capacity asked by each read, in order

  private:
    std::string text_;
    std::size_t offset_ = 0;
    std::size_t largestRead_;
    bool failAtEnd_;
    bool largeReads_;
};

} // namespace pellum::test
