#include "reportScanner.h"

#include <array>
#include <cstring>
#include <new>

// The portable classification can be forced so that it is tested too, and
// so can the baseline vector one on machines that have the wider one.
#if defined(__SSE2__) && !defined(PELLUM_PORTABLE_SCAN)
#define PELLUM_VECTOR_SCAN 1
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&                            \
    !defined(PELLUM_BASELINE_VECTOR_SCAN)
#define PELLUM_WIDE_VECTOR_SCAN 1
#include <immintrin.h>
#endif
#endif

namespace pellum {
namespace {

constexpr std::size_t chunkSize = 64; // characters per mask word
// Mask words for the character before, the held text and both end markers,
// and one more so that tokenSlack characters can always be read.
constexpr std::size_t chunkCount = (reportScanner::bufferCapacity + 2) / chunkSize + 2;
static_assert(reportScanner::bufferCapacity + 2 + reportScanner::tokenSlack <=
              chunkCount * chunkSize);

// Character classes: flag bits.
enum : std::uint8_t {
    wordBit = 1,          // may be part of a WORD
    fieldBit = 2,         // may be part of a FIELD_NAME
    newlineBit = 4,       // a newline: skipped and counted
    formFeedOrNulBit = 8, // an end mark, or a NUL (a separator, or the end marker of the text)
};

constexpr std::array<std::uint8_t, 256> makeCharClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t cls = 0; // a separator
        if (c >= 33 && c <= 126 && c != '"' && c != '\\' && c != '`') {
            cls = wordBit;
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_') {
                cls |= fieldBit;
            }
        } else if (c >= 128) {
            cls = wordBit;
        } else if (c == '\n') {
            cls = newlineBit;
        } else if (c == '\f' || c == 0) {
            cls = formFeedOrNulBit;
        }
        classes[static_cast<std::size_t>(c)] = cls;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> charClasses = makeCharClasses();

[[maybe_unused]] std::uint8_t classOf(char c) {
    return charClasses[static_cast<unsigned char>(c)];
}

// One bit per character of a chunk, the first character in bit 0.
struct chunkClasses {
    std::uint64_t words;         // word characters
    std::uint64_t formFeedsNuls; // form feeds and NULs
    std::uint64_t newlines;      // newlines
    std::uint64_t notField;      // characters that cannot be part of a field name
    std::uint64_t dots;          // '.' characters
    std::uint64_t blanks;        // ' ' characters
    std::uint64_t keywordMarks;  // ':' and '$', of which every keyword holds one
    std::uint64_t optionLetters; // 'P' and 'N', which follow the dot of a link option
};

chunkClasses classifyChunk(const char* text) {
    chunkClasses classes{};
#if defined(PELLUM_VECTOR_SCAN)
    std::uint64_t notWords = 0;
    std::uint64_t fieldCharacters = 0;
    for (unsigned part = 0; part < chunkSize / 16; ++part) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + std::size_t{16} * part));
        const auto equal = [&block](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
        // Unsigned range test: lowest <= c <= lowest + span.
        const auto within = [&block](char lowest, char span) {
            const __m128i offset = _mm_sub_epi8(block, _mm_set1_epi8(lowest));
            return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
        };
        const auto bits = [part](__m128i mask) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask)))
                   << (16 * part);
        };
        const __m128i notWord =
            _mm_or_si128(_mm_or_si128(within(0, ' '), equal('"')),
                         _mm_or_si128(_mm_or_si128(equal('\\'), equal('`')), equal(127)));
        const __m128i field =
            _mm_or_si128(_mm_or_si128(within('0', 9), within('A', 25)), equal('_'));
        notWords |= bits(notWord);
        fieldCharacters |= bits(field);
        classes.formFeedsNuls |= bits(_mm_or_si128(equal('\0'), equal('\f')));
        classes.newlines |= bits(equal('\n'));
        classes.dots |= bits(equal('.'));
        classes.blanks |= bits(equal(' '));
        classes.keywordMarks |= bits(_mm_or_si128(equal(':'), equal('$')));
        classes.optionLetters |= bits(_mm_or_si128(equal('P'), equal('N')));
    }
    classes.words = ~notWords;
    classes.notField = ~fieldCharacters;
#else
    for (unsigned at = 0; at < chunkSize; ++at) {
        const std::uint8_t cls = classOf(text[at]);
        const std::uint64_t bit = std::uint64_t{1} << at;
        classes.words |= cls & wordBit ? bit : 0;
        classes.formFeedsNuls |= cls & formFeedOrNulBit ? bit : 0;
        classes.newlines |= cls & newlineBit ? bit : 0;
        classes.notField |= cls & fieldBit ? 0 : bit;
        classes.dots |= text[at] == '.' ? bit : 0;
        classes.blanks |= text[at] == ' ' ? bit : 0;
        classes.keywordMarks |= text[at] == ':' || text[at] == '$' ? bit : 0;
        classes.optionLetters |= text[at] == 'P' || text[at] == 'N' ? bit : 0;
    }
#endif
    return classes;
}

#if defined(PELLUM_WIDE_VECTOR_SCAN)
// The same classification 32 characters a step, for processors that have
// the instructions; chosen once at run time. Helpers rather than lambdas:
// a lambda does not take on its enclosing function's target.
#define PELLUM_WIDE __attribute__((target("avx2")))
PELLUM_WIDE __m256i wideEqual(__m256i block, char c) {
    return _mm256_cmpeq_epi8(block, _mm256_set1_epi8(c));
}
// Unsigned range test: lowest <= c <= lowest + span.
PELLUM_WIDE __m256i wideWithin(__m256i block, char lowest, char span) {
    const __m256i offset = _mm256_sub_epi8(block, _mm256_set1_epi8(lowest));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(span)), offset);
}
PELLUM_WIDE std::uint64_t wideBits(__m256i mask, unsigned part) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(mask)))
           << (32 * part);
}

PELLUM_WIDE chunkClasses classifyChunkWide(const char* text) {
    chunkClasses classes{};
    std::uint64_t notWords = 0;
    std::uint64_t fieldCharacters = 0;
    for (unsigned part = 0; part < chunkSize / 32; ++part) {
        const __m256i block =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + std::size_t{32} * part));
        const __m256i notWord = _mm256_or_si256(
            _mm256_or_si256(wideWithin(block, 0, ' '), wideEqual(block, '"')),
            _mm256_or_si256(_mm256_or_si256(wideEqual(block, '\\'), wideEqual(block, '`')),
                            wideEqual(block, 127)));
        const __m256i field =
            _mm256_or_si256(_mm256_or_si256(wideWithin(block, '0', 9), wideWithin(block, 'A', 25)),
                            wideEqual(block, '_'));
        notWords |= wideBits(notWord, part);
        fieldCharacters |= wideBits(field, part);
        classes.formFeedsNuls |=
            wideBits(_mm256_or_si256(wideEqual(block, '\0'), wideEqual(block, '\f')), part);
        classes.newlines |= wideBits(wideEqual(block, '\n'), part);
        classes.dots |= wideBits(wideEqual(block, '.'), part);
        classes.blanks |= wideBits(wideEqual(block, ' '), part);
        classes.keywordMarks |=
            wideBits(_mm256_or_si256(wideEqual(block, ':'), wideEqual(block, '$')), part);
        classes.optionLetters |=
            wideBits(_mm256_or_si256(wideEqual(block, 'P'), wideEqual(block, 'N')), part);
    }
    classes.words = ~notWords;
    classes.notField = ~fieldCharacters;
    return classes;
}
#undef PELLUM_WIDE
#endif

using chunkClassifier = chunkClasses (*)(const char*);

chunkClassifier chooseClassifier() {
#if defined(PELLUM_WIDE_VECTOR_SCAN)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return classifyChunkWide;
    }
#endif
    return classifyChunk;
}

unsigned firstBit(std::uint64_t bits) {
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

// Without a population count instruction in the baseline instruction set the
// builtin is a library call; this is as short and is inlined.
int countBits(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// The first set bit at or after `from` of masks that cover the text 64
// characters to a word; one must be set.
std::size_t firstSetAfter(const std::uint64_t* masks, std::size_t from) {
    std::size_t chunk = from / chunkSize;
    std::uint64_t bits = masks[chunk] & (~std::uint64_t{0} << (from % chunkSize));
    while (bits == 0) {
        bits = masks[++chunk];
    }
    return chunk * chunkSize + firstBit(bits);
}

// Bits from `from` up to, not including, `to` of masks that cover the text
// 64 characters to a word.
template <typename Visit> void forBitsBetween(std::size_t from, std::size_t to, Visit visit) {
    while (from < to) {
        const std::size_t chunk = from / chunkSize;
        const unsigned low = static_cast<unsigned>(from % chunkSize);
        const std::size_t chunkEnd = (chunk + 1) * chunkSize;
        const unsigned high = to < chunkEnd ? static_cast<unsigned>(to % chunkSize) : 64;
        std::uint64_t mask = ~std::uint64_t{0} << low;
        if (high < 64) {
            mask &= (std::uint64_t{1} << high) - 1;
        }
        visit(chunk, mask);
        from = chunkEnd;
    }
}

} // namespace

// The held text with one mask word of each kind per 64 characters.
struct reportScanner::heldText {
    // Character before, held text, two NUL end markers, slack.
    char text[chunkCount * chunkSize];
    std::uint64_t notWords[chunkCount]; // characters outside words
    std::uint64_t events[chunkCount];   // starts of runs, form feeds, NULs
    std::uint64_t newlines[chunkCount]; // newlines
    std::uint64_t notField[chunkCount]; // characters outside field names
    std::uint64_t joints[chunkCount];   // single blanks between two word characters
    // Where a run of plain words ends: characters that are neither word
    // characters nor joints, and the word characters that may make a word
    // a keyword or give it a link option (':', '$', a dot before 'P' or 'N').
    std::uint64_t plainEnds[chunkCount];
};

reportScanner::reportScanner(byteSource& source) : source_(source) {}
reportScanner::~reportScanner() = default;

std::int64_t reportScanner::lineCount() const {
    std::int64_t lines = linesBefore_;
    if (buffer_) {
        forBitsBetween(1, position_, [&](std::size_t chunk, std::uint64_t mask) {
            lines += countBits(buffer_->newlines[chunk] & mask);
        });
    }
    return lines;
}

int reportScanner::fail(const char* message, std::size_t position) {
    position_ = position;
    linesBefore_ = lineCount();
    failureMessage_ = message;
    return endOfText(SCAN_FAILED);
}

// Ends the scan: the buffer goes, the line count stays.
int reportScanner::endOfText(int kind) {
    if (kind == END_OF_INPUT && buffer_) {
        position_ = heldEnd_;
        linesBefore_ = lineCount();
    }
    finished_ = true;
    buffer_.reset();
    tokenText_ = {};
    return kind;
}

// Classifies the held text from the chunk of `changed` on; the chunks before
// it are as they were.
void reportScanner::classifyHeldText(std::size_t changed) {
    heldText& buffer = *buffer_;
    // The last joint of a chunk depends on the first character of the next,
    // so the chunk before the changed ones is classified again too.
    std::size_t chunk = changed / chunkSize;
    chunk -= chunk > 0 ? 1 : 0;
    const bool fromFront = chunk == 0;
    // Word bit of the character before a chunk.
    std::uint64_t previousWord = chunk > 0 ? ~buffer.notWords[chunk - 1] >> 63 : 0;
    static const chunkClassifier classifyChunkBest = chooseClassifier();
    for (; chunk <= (heldEnd_ + 1) / chunkSize; ++chunk) {
        const char* text = buffer.text + chunk * chunkSize;
        const chunkClasses classes = classifyChunkBest(text);
        const std::uint64_t nextWord = charClasses[static_cast<unsigned char>(text[chunkSize])] &
                                       static_cast<std::uint64_t>(wordBit);
        buffer.notWords[chunk] = ~classes.words;
        buffer.events[chunk] =
            (classes.words & ~((classes.words << 1) | previousWord)) | classes.formFeedsNuls;
        buffer.newlines[chunk] = classes.newlines;
        buffer.notField[chunk] = classes.notField;
        const std::uint64_t joints = classes.blanks & ((classes.words << 1) | previousWord) &
                                     ((classes.words >> 1) | (nextWord << 63));
        // A dot whose next character lies in the next chunk counts as the
        // start of a link option: rare, and only slower.
        const std::uint64_t optionDots =
            classes.dots & ((classes.optionLetters >> 1) | (std::uint64_t{1} << 63));
        buffer.joints[chunk] = joints;
        buffer.plainEnds[chunk] = (~classes.words & ~joints) | classes.keywordMarks | optionDots;
        previousWord = classes.words >> 63;
    }
    // The character before the text is never scanned itself.
    if (fromFront) {
        buffer.events[0] &= ~std::uint64_t{1};
    }
}

void reportScanner::seek(std::size_t position) {
    position_ = position;
    eventChunk_ = position / chunkSize;
    eventBits_ = buffer_->events[eventChunk_] & (~std::uint64_t{0} << (position % chunkSize));
}

inline int reportScanner::runToken(std::size_t start, std::size_t end) {
    const heldText& buffer = *buffer_;
    if (end / chunkSize != eventChunk_) {
        seek(end); // no event lies inside a run
    }
    position_ = end;
    const char* text = buffer.text + start;
    const std::size_t length = end - start;
    tokenText_ = std::string_view(text, length);
    std::uint64_t notField = 0;
    std::uint64_t specials = 0;
    const std::size_t chunk = start / chunkSize;
    if ((end - 1) / chunkSize == chunk) {
        const std::uint64_t mask = (~std::uint64_t{0} >> (chunkSize - length))
                                   << (start % chunkSize);
        notField = buffer.notField[chunk] & mask;
        specials = buffer.plainEnds[chunk] & ~buffer.notWords[chunk] & mask;
    } else {
        forBitsBetween(start, end, [&](std::size_t at, std::uint64_t mask) {
            notField |= buffer.notField[at] & mask;
            specials |= buffer.plainEnds[at] & ~buffer.notWords[at] & mask;
        });
    }
    tokenMayHoldLinkOption_ = specials != 0;
    const bool atLineStart = text[-1] == '\n';
    if (atLineStart && notField == 0) {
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

// Where the next token or end mark starts; it is not taken.
std::size_t reportScanner::nextEvent() {
    const std::uint64_t* events = buffer_->events;
    // The end marker is an event: the search ends there at the latest.
    while (eventBits_ == 0) {
        eventBits_ = events[++eventChunk_];
    }
    return eventChunk_ * chunkSize + firstBit(eventBits_);
}

// takePlainWords() with the buffer known to be there.
inline std::string_view reportScanner::takePlainRun() {
    const heldText& buffer = *buffer_;
    const std::size_t start = nextEvent();
    if (((buffer.notWords[start / chunkSize] >> (start % chunkSize)) & 1) != 0 ||
        buffer.text[start - 1] == '\n') {
        return {}; // an end mark, a NUL, or a token at a line start
    }
    std::size_t end = firstSetAfter(buffer.plainEnds, start);
    if (end == start) {
        return {}; // its first word is special
    }
    if (end >= heldEnd_ || ((buffer.notWords[end / chunkSize] >> (end % chunkSize)) & 1) == 0) {
        // The last word may go on after a refill or may be special: the
        // run ends at the joint before it, if there is one.
        std::size_t chunk = 0;
        std::uint64_t joints = 0;
        forBitsBetween(start, end, [&](std::size_t at, std::uint64_t mask) {
            if ((buffer.joints[at] & mask) != 0) {
                chunk = at;
                joints = buffer.joints[at] & mask;
            }
        });
        if (joints == 0) {
            return {};
        }
        end = chunk * chunkSize + (63 - static_cast<unsigned>(__builtin_clzll(joints)));
    }
    seek(end);
    tokenText_ = std::string_view(buffer.text + start, end - start);
    return tokenText_;
}

std::string_view reportScanner::takePlainWords() {
    if (!buffer_) {
        return {};
    }
    return takePlainRun();
}

bool reportScanner::takeFieldLine(std::string_view& name, std::string_view& words) {
    if (!buffer_) {
        return false;
    }
    const heldText& buffer = *buffer_;
    const std::size_t start = nextEvent();
    if (buffer.text[start - 1] != '\n' ||
        ((buffer.notWords[start / chunkSize] >> (start % chunkSize)) & 1) != 0) {
        return false; // not at a line start, or an end mark or a NUL
    }
    // Every character outside words is outside field names too: the first
    // character outside field names ends the run if it is no word character.
    const std::size_t end = firstSetAfter(buffer.notField, start);
    if (end >= heldEnd_ || ((buffer.notWords[end / chunkSize] >> (end % chunkSize)) & 1) == 0) {
        return false; // the run may go on after a refill, or it is a WORD
    }
    name = std::string_view(buffer.text + start, end - start);
    seek(end);
    words = takePlainRun();
    if (words.empty()) {
        tokenText_ = name;
    }
    return true;
}

int reportScanner::nextReportToken() {
    if (finished_) {
        tokenText_ = {};
        return failureMessage_ != nullptr ? SCAN_FAILED : END_OF_INPUT;
    }
    if (!buffer_) {
        try {
            buffer_ = std::make_unique<heldText>();
        } catch (const std::bad_alloc&) {
            return fail(outOfMemoryMessage, position_);
        }
        // The newline in front makes the first line of the input a line start.
        std::memset(buffer_->text, 0, sizeof buffer_->text);
        buffer_->text[0] = '\n';
        classifyHeldText(0);
        seek(1);
    }
    const heldText& buffer = *buffer_;
    for (;;) {
        // The end marker is an event: the search ends there at the latest.
        while (eventBits_ == 0) {
            eventBits_ = buffer.events[++eventChunk_];
        }
        const unsigned bit = firstBit(eventBits_);
        std::size_t start = eventChunk_ * chunkSize + bit;
        eventBits_ &= eventBits_ - 1;
        if (((buffer.notWords[eventChunk_] >> bit) & 1) == 0) {
            // A run: it ends at the first character that is no word character.
            std::uint64_t ends = buffer.notWords[eventChunk_] & (~std::uint64_t{0} << bit);
            std::size_t chunk = eventChunk_;
            while (ends == 0) {
                ends = buffer.notWords[++chunk];
            }
            const std::size_t end = chunk * chunkSize + firstBit(ends);
            if (end < heldEnd_) {
                return runToken(start, end);
            }
            // It runs into the end marker: read on and scan it again.
            const refillResult refilled = refill(start);
            if (refilled == refillResult::failed) {
                return SCAN_FAILED;
            }
            if (refilled == refillResult::noMore) {
                seek(heldEnd_);
                return runToken(start, heldEnd_);
            }
            seek(start);
            continue;
        }
        if (buffer.text[start] == '\f') {
            position_ = start + 1;
            tokenText_ = std::string_view(buffer.text + start, 1);
            return END_MARK;
        }
        if (start < heldEnd_) {
            continue; // a NUL of the input
        }
        const refillResult refilled = refill(start);
        if (refilled == refillResult::failed) {
            return SCAN_FAILED;
        }
        if (refilled == refillResult::noMore) {
            return endOfText(END_OF_INPUT);
        }
        seek(start);
    }
}

reportScanner::refillResult reportScanner::refill(std::size_t& tokenStart) {
    if (inputEnded_) {
        return refillResult::noMore;
    }
    // Keep the character before the token and what of the token was scanned.
    const std::size_t moved = heldEnd_ - (tokenStart - 1);
    const long room = static_cast<long>(bufferCapacity) - static_cast<long>(moved) - 1;
    if (room <= 0) {
        fail(overflowMessage, tokenStart);
        return refillResult::failed;
    }
    position_ = tokenStart;
    linesBefore_ = lineCount();
    char* text = buffer_->text;
    // A token already at the front stays in place, and so do its masks: a
    // long token read in small pieces is not classified again each time.
    const std::size_t changed = tokenStart == 1 ? heldEnd_ : 0;
    std::memmove(text, text + tokenStart - 1, moved);
    tokenStart = 1;
    position_ = 1;
    heldEnd_ = moved;
    const std::size_t wanted =
        room < static_cast<long>(maxReadSize) ? static_cast<std::size_t>(room) : maxReadSize;
    const long count = source_.readSome(text + heldEnd_, wanted);
    if (count < 0 || static_cast<std::size_t>(count) > wanted) {
        fail(readFailedMessage, tokenStart);
        return refillResult::failed;
    }
    heldEnd_ += static_cast<std::size_t>(count);
    text[heldEnd_] = '\0';
    text[heldEnd_ + 1] = '\0';
    classifyHeldText(changed);
    if (count > 0) {
        return refillResult::more;
    }
    // End of input: no read is made again. A partly scanned token is still
    // matched as it is; the refill after it ends the scan.
    inputEnded_ = true;
    return refillResult::noMore;
}

} // namespace pellum
