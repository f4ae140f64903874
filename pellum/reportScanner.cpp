#include "reportScanner.h"

#include <array>
#include <cstring>
#include <new>

// The portable classification can be forced so that it is tested too.
#if defined(__SSE2__) && !defined(PELLUM_PORTABLE_SCAN)
#define PELLUM_VECTOR_SCAN 1
#include <emmintrin.h>
#endif

namespace pellum {
namespace {

// Character classes, one byte each: the kind of single-character step, and
// two flag bits for the characters that runs are made of.
enum : std::uint8_t {
    separatorClass = 0, // skipped
    newlineClass = 1,   // skipped and counted
    formFeedClass = 2,  // an end mark of its own
    nulClass = 3,       // a separator, or the end marker of the held text
    wordBit = 4,        // may be part of a WORD
    fieldBit = 8,       // may be part of a FIELD_NAME
};

constexpr std::array<std::uint8_t, 256> makeCharClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t cls = separatorClass;
        if (c >= 33 && c <= 126 && c != '"' && c != '\\' && c != '`') {
            cls = wordBit;
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_') {
                cls |= fieldBit;
            }
        } else if (c >= 128) {
            cls = wordBit;
        } else if (c == '\n') {
            cls = newlineClass;
        } else if (c == '\f') {
            cls = formFeedClass;
        } else if (c == 0) {
            cls = nulClass;
        }
        classes[static_cast<std::size_t>(c)] = cls;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> charClasses = makeCharClasses();

std::uint8_t classOf(char c) {
    return charClasses[static_cast<unsigned char>(c)];
}

// Text is classified 16 characters at a time; the slack after the end
// markers lets a block be loaded whole wherever the scan stands. The end
// marker is no word character and no separator, so it stops every search.
constexpr std::size_t blockSize = 16;
constexpr std::size_t storageSize = ReportScanner::bufferCapacity + 2 + blockSize;

// One bit per character of a block, the first character in bit 0.
struct BlockClasses {
    unsigned skipped;  // separators and newlines
    unsigned newlines; // newlines
    unsigned runEnds;  // characters that end a run of word characters
    unsigned notField; // characters that cannot be part of a field name
    unsigned dots;     // '.' characters
};

BlockClasses classifyBlock(const char* text) {
#if defined(PELLUM_VECTOR_SCAN)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const auto equal = [&block](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    // Unsigned range tests: lowest <= c <= lowest + span.
    const auto within = [&block](char lowest, char span) {
        const __m128i offset = _mm_sub_epi8(block, _mm_set1_epi8(lowest));
        return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
    };
    const __m128i control = within(0, ' '); // NUL to blank
    const __m128i dropped =
        _mm_or_si128(_mm_or_si128(equal('"'), equal('\\')), _mm_or_si128(equal('`'), equal(127)));
    const __m128i runEnds = _mm_or_si128(control, dropped);
    const __m128i stops = _mm_or_si128(equal('\0'), equal('\f'));
    const __m128i field = _mm_or_si128(_mm_or_si128(within('0', 9), within('A', 25)), equal('_'));
    const auto bits = [](__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); };
    return {bits(_mm_andnot_si128(stops, runEnds)), bits(equal('\n')), bits(runEnds),
            ~bits(field) & 0xffffu, bits(equal('.'))};
#else
    BlockClasses classes{};
    for (unsigned at = 0; at < blockSize; ++at) {
        const std::uint8_t cls = classOf(text[at]);
        const unsigned bit = 1u << at;
        classes.skipped |= cls == separatorClass || cls == newlineClass ? bit : 0;
        classes.newlines |= cls == newlineClass ? bit : 0;
        classes.runEnds |= cls & wordBit ? 0 : bit;
        classes.notField |= cls & fieldBit ? 0 : bit;
        classes.dots |= text[at] == '.' ? bit : 0;
    }
    return classes;
#endif
}

unsigned bitCount(unsigned bits) {
    unsigned count = 0;
    for (; bits != 0; bits &= bits - 1) {
        ++count; // seldom more than one: cheaper than a population count call
    }
    return count;
}

unsigned firstBit(unsigned bits) {
    return static_cast<unsigned>(__builtin_ctz(bits));
}

} // namespace

int ReportScanner::fail(const char* message) {
    failureMessage_ = message;
    finished_ = true;
    storage_.reset();
    tokenText_ = {};
    return SCAN_FAILED;
}

int ReportScanner::nextReportToken() {
    if (finished_) {
        tokenText_ = {};
        return failureMessage_ != nullptr ? SCAN_FAILED : END_OF_INPUT;
    }
    if (!storage_) {
        storage_.reset(new (std::nothrow) char[storageSize]);
        if (!storage_) {
            return fail(outOfMemoryMessage);
        }
        // The newline in front makes the first line of the input a line start.
        std::memset(storage_.get(), 0, storageSize);
        storage_[0] = '\n';
        position_ = heldEnd_ = 1;
    }
    for (;;) {
        const BlockClasses classes = classifyBlock(storage_.get() + position_);
        const unsigned stops = ~classes.skipped & 0xffffu;
        if (stops == 0) {
            lineCount_ += bitCount(classes.newlines);
            position_ += blockSize;
            continue;
        }
        const unsigned first = firstBit(stops);
        lineCount_ += bitCount(classes.newlines & ((1u << first) - 1));
        position_ += first;
        if (!((classes.runEnds >> first) & 1)) {
            // A word character. A run that ends inside the block before the
            // end marker is complete; any other takes the long way.
            const unsigned ends = classes.runEnds >> first;
            if (ends != 0) {
                const unsigned length = firstBit(ends);
                if (position_ + length < heldEnd_) {
                    const unsigned run = (1u << length) - 1;
                    tokenHasDot_ = ((classes.dots >> first) & run) != 0;
                    return endRun(position_, position_ + length,
                                  ((classes.notField >> first) & run) == 0);
                }
            }
            return scanLongRun();
        }
        if (storage_[position_] == '\f') {
            tokenText_ = std::string_view(storage_.get() + position_, 1);
            ++position_;
            return END_MARK;
        }
        if (position_ < heldEnd_) {
            ++position_; // a NUL of the input
            continue;
        }
        std::size_t tokenStart = position_;
        const Refill refilled = refill(tokenStart);
        if (refilled == Refill::failed) {
            return SCAN_FAILED;
        }
        if (refilled == Refill::noMore) {
            finished_ = true;
            storage_.reset();
            tokenText_ = {};
            return END_OF_INPUT;
        }
    }
}

int ReportScanner::scanLongRun() {
    std::size_t start = position_;
    for (;;) {
        unsigned ends;
        while ((ends = classifyBlock(storage_.get() + position_).runEnds) == 0) {
            position_ += blockSize;
        }
        position_ += firstBit(ends);
        // The run ends at a character that is no word character, unless that
        // character is the end marker of the held text.
        if (position_ < heldEnd_) {
            break;
        }
        const Refill refilled = refill(start);
        if (refilled == Refill::failed) {
            return SCAN_FAILED;
        }
        if (refilled == Refill::noMore) {
            break;
        }
    }
    const std::string_view run(storage_.get() + start, position_ - start);
    tokenHasDot_ = run.find('.') != std::string_view::npos;
    bool fieldName = true;
    for (std::size_t at = 0; at < run.size() && fieldName; ++at) {
        fieldName = (classOf(run[at]) & fieldBit) != 0;
    }
    return endRun(start, position_, fieldName);
}

int ReportScanner::endRun(std::size_t start, std::size_t end, bool fieldNameCharacters) {
    const char* text = storage_.get() + start;
    const std::size_t length = end - start;
    position_ = end;
    tokenText_ = std::string_view(text, length);
    const bool atLineStart = text[-1] == '\n';
    if (atLineStart && fieldNameCharacters) {
        return FIELD_NAME;
    }
    // The keywords are rare: a cheap test first.
    if ((length == 3 || length == 5) && (text[0] == 'P' || text[0] == 'T' || text[0] == '$')) {
        if (length == 3 && atLineStart && std::memcmp(text, "PV:", 3) == 0) {
            return PV_TAG;
        }
        if (length == 5 && std::memcmp(text, "Type:", 5) == 0) {
            return TYPE_TAG;
        }
        if (length == 5 && std::memcmp(text, "$$end", 5) == 0) {
            return END_MARK;
        }
    }
    return WORD;
}

ReportScanner::Refill ReportScanner::refill(std::size_t& tokenStart) {
    if (position_ > heldEnd_) {
        fail(bufferMissedMessage);
        return Refill::failed;
    }
    if (inputEnded_) {
        return Refill::noMore;
    }
    // Keep the character before the token and what of the token was scanned.
    const std::size_t moved = heldEnd_ - (tokenStart - 1);
    const long room = static_cast<long>(bufferCapacity) - static_cast<long>(moved) - 1;
    if (room <= 0) {
        fail(overflowMessage);
        return Refill::failed;
    }
    std::memmove(storage_.get(), storage_.get() + tokenStart - 1, moved);
    tokenStart = 1;
    position_ = heldEnd_ = moved;
    const std::size_t wanted =
        room < static_cast<long>(maxReadSize) ? static_cast<std::size_t>(room) : maxReadSize;
    const long count = source_.readSome(storage_.get() + heldEnd_, wanted);
    if (count < 0 || static_cast<std::size_t>(count) > wanted) {
        fail(readFailedMessage);
        return Refill::failed;
    }
    heldEnd_ += static_cast<std::size_t>(count);
    storage_[heldEnd_] = '\0';
    storage_[heldEnd_ + 1] = '\0';
    if (count > 0) {
        return Refill::more;
    }
    // End of input: no read is made again. A partly scanned token is still
    // matched as it is; the refill after it ends the scan.
    inputEnded_ = true;
    return Refill::noMore;
}

} // namespace pellum
