// The one way the reader looks at the bytes of a section body.
//
// Every number, text and array of a body is reached through a sectionReader,
// which knows the body's size: a read whose value does not lie wholly inside
// the body fails. Every read gives its value or its problem (decoded<T>), and
// the compiler insists that the caller looks. A structure or an array is
// checked once, as a whole, and comes back as a view whose members cannot lie
// outside the body, so reading them cannot fail: a structure's members sit at
// offsets fixed when the program is compiled, an array's elements below the
// count it was checked for.
//
// What a reader found wrong is a sectionProblem: the section type, where in
// the body, and the report. dbRead refuses the section with it; a walk that
// wants every problem of a file can collect them instead.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

// Why a section cannot be taken as it is.
struct sectionProblem {
    int32_t status = 0;      // the status the reader returns for it
    int16_t sectionType = 0; // the section's type
    uint32_t bodyOffset = 0; // where in the body it lies; 0 for the section as a whole
    std::string message;     // the report, exactly as dbRead prints it
};

// A value decoded from a body, or the problem that kept it from being
// decoded. The two travel together, so a caller that fails passes on exactly
// the problem that stopped it; nothing has to ask the reader afterwards.
template <typename Value> class [[nodiscard]] decoded {
  public:
    // Implicit, so that a decoder returns its value, or the problem it met, as it is.
    decoded(Value value) : held_(std::in_place_index<0>, std::move(value)) {}
    decoded(sectionProblem problem) : held_(std::in_place_index<1>, std::move(problem)) {}

    explicit operator bool() const { return held_.index() == 0; }

    // The value, of a result that holds one.
    const Value& operator*() const {
        assert(*this);
        return *std::get_if<0>(&held_);
    }
    const Value* operator->() const { return &**this; }
    Value take() {
        assert(*this);
        return std::move(*std::get_if<0>(&held_));
    }

    // The problem, of a result that holds no value.
    const sectionProblem& problem() const {
        assert(!*this);
        return *std::get_if<1>(&held_);
    }

  private:
    std::variant<Value, sectionProblem> held_;
};

namespace littleEndian {

inline uint16_t u16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline uint32_t u32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace littleEndian

// Size bytes that lie wholly inside a body: the members of one structure.
template <uint32_t Size> class structView {
  public:
    // The view of bytes that are known to be exactly one structure.
    static structView whole(std::span<const uint8_t, Size> bytes) {
        return structView(bytes.data(), 0);
    }

    template <uint32_t Offset> uint16_t u16() const {
        static_assert(Offset + 2 <= Size, "member outside its structure");
        return littleEndian::u16(start_ + Offset);
    }
    template <uint32_t Offset> int16_t i16() const { return static_cast<int16_t>(u16<Offset>()); }
    template <uint32_t Offset> uint32_t u32() const {
        static_assert(Offset + 4 <= Size, "member outside its structure");
        return littleEndian::u32(start_ + Offset);
    }
    template <uint32_t Offset> int32_t i32() const { return static_cast<int32_t>(u32<Offset>()); }
    template <uint32_t Offset, uint32_t Width> std::span<const uint8_t, Width> bytes() const {
        static_assert(Offset + Width <= Size, "member outside its structure");
        return std::span<const uint8_t, Width>(start_ + Offset, Width);
    }

    uint32_t offset() const { return offset_; } // of the structure in its body

  private:
    friend class sectionReader;
    structView(const uint8_t* start, uint32_t offset) : start_(start), offset_(offset) {}

    const uint8_t* start_;
    uint32_t offset_;
};

// An array of 32-bit offsets (uint32_t) or 16-bit indices (int16_t) that lies
// wholly inside a body. Its elements are decoded as they are reached, by
// index or by a range-for.
template <typename Element> class arrayView {
    static_assert(sizeof(Element) == 2 || sizeof(Element) == 4, "16- or 32-bit elements");

    static Element at(const uint8_t* bytes) {
        if constexpr (sizeof(Element) == 2) {
            return static_cast<Element>(littleEndian::u16(bytes));
        } else {
            return static_cast<Element>(littleEndian::u32(bytes));
        }
    }

  public:
    // Walks the elements in order; each is a value, not a reference into the body.
    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using reference = Element;
        using pointer = void;

        iterator() = default;
        Element operator*() const { return at(element_); }
        iterator& operator++() {
            element_ += sizeof(Element);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator&) const = default;

      private:
        friend class arrayView;
        explicit iterator(const uint8_t* element) : element_(element) {}
        const uint8_t* element_ = nullptr;
    };

    size_t size() const { return count_; }
    iterator begin() const { return iterator(start_); }
    iterator end() const { return iterator(start_ + count_ * sizeof(Element)); }

    // Element k, for k below size().
    Element operator[](size_t k) const {
        assert(k < count_);
        return at(start_ + k * sizeof(Element));
    }

  private:
    friend class sectionReader;
    arrayView(const uint8_t* start, size_t count) : start_(start), count_(count) {}

    const uint8_t* start_;
    size_t count_;
};

// Every read names what it reads for its problem (what); a non-negative index
// is printed after it ("driver name 3"). A read that fails gives the problem
// instead of a value and leaves the reader as it was, but for the budget.
class sectionReader {
  public:
    sectionReader(std::span<const uint8_t> body, int16_t sectionType)
        : body_(body), sectionType_(sectionType) {}

    // Little-endian numbers at a body offset.
    decoded<uint16_t> u16(uint32_t offset, const char* what, int64_t index = -1) const;
    decoded<uint32_t> u32(uint32_t offset, const char* what, int64_t index = -1) const;
    decoded<int32_t> i32(uint32_t offset, const char* what, int64_t index = -1) const;

    // A NUL-terminated text at a body offset; its NUL must lie inside the body.
    decoded<const char*> text(uint32_t offset, const char* what, int64_t index = -1) const;

    // A block of length bytes at a body offset.
    decoded<std::span<const uint8_t>> bytes(uint32_t offset, uint32_t length, const char* what,
                                            int64_t index = -1) const;

    // A structure of Size bytes at a body offset, charged to the budget as an
    // array of one.
    template <uint32_t Size>
    decoded<structView<Size>> structure(uint32_t offset, const char* what, int64_t index = -1) {
        if (auto found = checkArray(offset, 1, Size, what, index)) {
            return std::move(*found);
        }
        return structView<Size>(body_.data() + offset, offset);
    }

    // count elements at a body offset, checked before anything is allocated
    // for them; a negative count is empty. Every checked array is charged
    // against the body's budget of one unit per body byte (an element costs
    // one unit per four bytes, at least one): entries that all point at one
    // shared structure cannot make the reader build more than a few times
    // what the body itself describes.
    template <typename Element>
    decoded<arrayView<Element>> array(uint32_t offset, int64_t count, const char* what,
                                      int64_t index = -1) {
        if (auto found = checkArray(offset, count, sizeof(Element), what, index)) {
            return std::move(*found);
        }
        const size_t elements = count > 0 ? static_cast<size_t>(count) : 0;
        return arrayView<Element>(body_.data() + (elements > 0 ? offset : 0), elements);
    }

    // The 32-bit word at offset (named offsetWhat) and the array of count
    // 32-bit offsets it points at (named arrayWhat): the way a body refers to
    // a counted list.
    decoded<arrayView<uint32_t>> offsets(uint32_t offset, int64_t count, const char* offsetWhat,
                                         const char* arrayWhat, int64_t index = -1);

    // The problem of a body that is wrong in a way that is not a bound (a
    // count that contradicts another), at a body offset, as dbRead reports it
    // (S_sdr_outOfBounds).
    sectionProblem problem(uint32_t offset, const std::string& what) const;
    // Formats "what index" (or just what for a negative index) as problems do.
    static std::string label(const char* what, int64_t index);

    std::span<const uint8_t> body() const { return body_; }
    int16_t sectionType() const { return sectionType_; }

  private:
    std::optional<sectionProblem> outside(uint32_t offset, uint64_t length, const char* what,
                                          int64_t index) const;
    std::optional<sectionProblem> checkArray(uint32_t offset, int64_t count, uint32_t elementSize,
                                             const char* what, int64_t index);

    std::span<const uint8_t> body_;
    int16_t sectionType_;
    uint64_t budget_ = body_.size(); // units the arrays may still cost
};

// A section body as it arrives from the file: read in pieces, in order, each
// byte once, never beyond the length its header gives. A body whose stream
// ends or fails early stays incomplete, which dbRead reports as a short body.
class sectionStream {
  public:
    sectionStream(std::FILE* stream, uint32_t length) : stream_(stream), length_(length) {}
    // A body that is already in memory whole.
    explicit sectionStream(std::span<const uint8_t> bytes)
        : memory_(bytes.data()), length_(static_cast<uint32_t>(bytes.size())) {}

    uint32_t length() const { return length_; }
    uint32_t remaining() const { return length_ - done_; }
    bool complete() const { return done_ == length_; }

    // The next bytes of the body, at most remaining(); false when the body
    // cannot deliver them.
    [[nodiscard]] bool read(void* into, size_t bytes);
    // Reads the next bytes of the body and keeps none of them.
    [[nodiscard]] bool skip(size_t bytes);
    [[nodiscard]] bool skipRest() { return skip(remaining()); }

  private:
    std::FILE* stream_ = nullptr;
    const uint8_t* memory_ = nullptr; // the body, when it is in memory
    uint32_t length_;
    uint32_t done_ = 0;
    bool failed_ = false;
};
