// The one way the reader looks at the bytes of a section body.
//
// Every number, text and array of a body is reached through a sectionReader,
// which knows the body's size: a read whose value does not lie wholly inside
// the body fails, remembers what was out of bounds, and leaves the output
// untouched. A handler that meets a failure calls refuse(), which reports the
// section type and the failed read and gives the status the reader returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class sectionReader {
  public:
    sectionReader(std::span<const uint8_t> body, int16_t sectionType)
        : body_(body), sectionType_(sectionType) {}

    // what names the value in a refusal; a non-negative index is printed after it
    // ("driver name 3").

    // Little-endian numbers at a body offset.
    bool u16(uint32_t offset, uint16_t& value, const char* what, int64_t index = -1);
    bool i16(uint32_t offset, int16_t& value, const char* what, int64_t index = -1);
    bool u32(uint32_t offset, uint32_t& value, const char* what, int64_t index = -1);
    bool i32(uint32_t offset, int32_t& value, const char* what, int64_t index = -1);

    // A NUL-terminated text at a body offset; its NUL must lie inside the body.
    bool text(uint32_t offset, const char*& value, const char* what, int64_t index = -1);

    // A block of length bytes at a body offset.
    bool bytes(uint32_t offset, uint32_t length, const uint8_t*& value, const char* what,
               int64_t index = -1);

    // Checks that count elements of elementSize bytes at offset lie inside the
    // body, before anything is allocated for them. A negative count is empty.
    // Every checked array is also charged against the body's budget of one
    // unit per body byte (an element costs one unit per four bytes, at least
    // one): entries that all point at one shared structure cannot make the
    // reader build more than a few times what the body itself describes.
    bool array(uint32_t offset, int64_t count, uint32_t elementSize, const char* what,
               int64_t index = -1);

    // Records a failure that is not a bound (a count that contradicts another).
    bool fail(const std::string& what);
    // Formats "what index" (or just what for a negative index) as fail() does.
    static std::string label(const char* what, int64_t index);

    // Reports the recorded failure through errPrintf and returns S_sdr_outOfBounds.
    int32_t refuse() const;

    std::span<const uint8_t> body() const { return body_; }

  private:
    bool outside(uint32_t offset, uint64_t length, const char* what, int64_t index);

    std::span<const uint8_t> body_;
    int16_t sectionType_;
    std::string failure_;
    uint64_t budget_ = body_.size(); // units the arrays may still cost
};
