#include "reportScanner.h"

#include <cstring>
#include <new>

namespace pellum {
namespace {

// Mask words for the character before, the held text and both end markers,
// and one more so that a chunk's next character and tokenSlack characters
// after any token can always be read.
constexpr std::size_t chunkCount = (reportScanner::largeBufferCapacity + 2) / chunkSize + 2;
static_assert(reportScanner::largeBufferCapacity + 2 + reportScanner::tokenSlack <=
              chunkCount * chunkSize);
static_assert((reportScanner::largeBufferCapacity + 1) / chunkSize + 2 <= chunkCount,
              "the character after the last chunk indexed lies in the buffer");

// The shortest run of word characters that cannot be a token: moving it and
// the character before it would leave no room in the small buffer.
constexpr std::size_t overlongRun = reportScanner::bufferCapacity - 2;

unsigned firstBit(std::uint64_t bits) {
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

} // namespace

// The held text with its masks.
struct reportScanner::heldText {
    // Character before, held text, two NUL end markers, slack.
    char text[chunkCount * chunkSize];
    chunkMasks masks[chunkCount];
};

reportScanner::reportScanner(byteSource& source) : source_(source) {}
reportScanner::~reportScanner() = default;

std::int64_t reportScanner::lineCount() const {
    static const newlineCounter countNewlines = bestNewlineCounter();
    return linesBefore_ + (buffer_ ? countNewlines(buffer_->masks, 1, position_) : 0);
}

bool reportScanner::viewHeldText(heldTextView& view, std::size_t& position) const {
    if (!buffer_) {
        return false;
    }
    view = {buffer_->text, buffer_->masks, heldEnd_};
    position = position_;
    return true;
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

// Indexes the held text from the chunk of `changed` on; the chunks before
// it are as they were. The chunk before the changed ones is indexed again
// too: its masks depend on the first character of the next.
void reportScanner::indexHeldText(std::size_t changed) {
    static const indexFunction indexChunks = bestIndexFunction();
    std::size_t first = changed / chunkSize;
    first -= first > 0 ? 1 : 0;
    const bool wordChunk =
        indexChunks(buffer_->text, first, (heldEnd_ + 1) / chunkSize + 1, buffer_->masks);
    // The chunks before `first` were indexed since the text was last
    // indexed from its start, and have not changed since.
    wordChunkHeld_ = wordChunk || (first > 0 && wordChunkHeld_);
    // The character before the text is never scanned itself.
    if (first == 0) {
        buffer_->masks[0].events &= ~std::uint64_t{1};
    }
}

void reportScanner::seek(std::size_t position) {
    position_ = position;
    eventChunk_ = position / chunkSize;
    eventBits_ = buffer_->masks[eventChunk_].events & (~std::uint64_t{0} << (position % chunkSize));
}

int reportScanner::runToken(std::size_t start, std::size_t end) {
    const chunkMasks* masks = buffer_->masks;
    if (end / chunkSize != eventChunk_) {
        seek(end); // no event lies inside a run
    }
    position_ = end;
    const char* text = buffer_->text + start;
    const std::size_t length = end - start;
    tokenText_ = std::string_view(text, length);
    std::uint64_t notField = 0;
    std::uint64_t specials = 0;
    forBitsBetween(start, end, [&](std::size_t chunk, std::uint64_t mask) {
        notField |= masks[chunk].notFieldName & mask;
        specials |= masks[chunk].plainEnds & ~masks[chunk].separators & mask;
    });
    tokenMayHoldLinkOption_ = specials != 0;
    const bool atLineStart = text[-1] == '\n';
    if (atLineStart && notField == 0) {
        return FIELD_NAME;
    }
    // Every keyword holds a ':' or a '$'.
    if (specials != 0) {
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

bool reportScanner::takeRecordBoundary(recordBoundary& boundary) {
    std::size_t end = 0;
    if (!buffer_ || !walkRecordBoundary(buffer_->text, buffer_->masks, position_, boundary, end)) {
        return false;
    }
    seek(end);
    tokenText_ = boundary.fieldName;
    tokenMayHoldLinkOption_ = false;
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
        indexHeldText(0);
        seek(1);
    }
    const chunkMasks* masks = buffer_->masks;
    for (;;) {
        // The end marker is an event: the search ends there at the latest.
        while (eventBits_ == 0) {
            eventBits_ = masks[++eventChunk_].events;
        }
        std::size_t start = eventChunk_ * chunkSize + firstBit(eventBits_);
        eventBits_ &= eventBits_ - 1;
        if (!maskBitAt(masks, &chunkMasks::separators, start)) {
            // A run: it ends at the first character that is no word character.
            const std::size_t end = firstSetFrom(masks, &chunkMasks::separators, start);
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
        if (buffer_->text[start] == '\f') {
            position_ = start + 1;
            tokenText_ = std::string_view(buffer_->text + start, 1);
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

// Ends the held text inside the first run of word characters too long to be
// a token, where the run would have filled the small buffer: scanning it
// then runs into the end and fails. Nothing after that run is ever scanned.
void reportScanner::cutOverlongRun() {
    const chunkMasks* masks = buffer_->masks;
    // Such a run covers whole chunks without a separator.
    for (std::size_t chunk = 0; chunk * chunkSize < heldEnd_; ++chunk) {
        if (masks[chunk].separators != 0) {
            continue;
        }
        std::size_t first = chunk;
        while (first > 0 && masks[first - 1].separators == 0) {
            --first;
        }
        // The character before the text counts as a separator.
        const std::size_t start =
            first == 0 ? 1
                       : (first - 1) * chunkSize + chunkSize -
                             static_cast<std::size_t>(__builtin_clzll(masks[first - 1].separators));
        const std::size_t end = firstSetFrom(masks, &chunkMasks::separators, chunk * chunkSize);
        if (end - start >= overlongRun) {
            heldEnd_ = start + overlongRun;
            buffer_->text[heldEnd_] = '\0';
            buffer_->text[heldEnd_ + 1] = '\0';
            indexHeldText(heldEnd_);
            return;
        }
        chunk = end / chunkSize;
    }
}

reportScanner::refillResult reportScanner::refill(std::size_t& tokenStart) {
    // Keep the character before the token and what of the token was scanned.
    // A token that fills the small buffer fails even at the end of input: it
    // can only have come in reads larger than the small buffer allows.
    const std::size_t moved = heldEnd_ - (tokenStart - 1);
    const long room = static_cast<long>(bufferCapacity) - static_cast<long>(moved) - 1;
    if (room <= 0) {
        fail(overflowMessage, tokenStart);
        return refillResult::failed;
    }
    if (inputEnded_) {
        return refillResult::noMore;
    }
    position_ = tokenStart;
    linesBefore_ = lineCount();
    char* text = buffer_->text;
    // A token already at the front stays in place, and so do its masks: a
    // long token read in small pieces is not indexed again each time.
    const std::size_t changed = tokenStart == 1 ? heldEnd_ : 0;
    std::memmove(text, text + tokenStart - 1, moved);
    tokenStart = 1;
    position_ = 1;
    heldEnd_ = moved;
    const bool large = source_.allowsLargeReads();
    const std::size_t wanted =
        large ? largeBufferCapacity - moved - 1
              : (room < static_cast<long>(maxReadSize) ? static_cast<std::size_t>(room)
                                                       : maxReadSize);
    const long count = source_.readSome(text + heldEnd_, wanted);
    if (count < 0 || static_cast<std::size_t>(count) > wanted) {
        fail(readFailedMessage, tokenStart);
        return refillResult::failed;
    }
    heldEnd_ += static_cast<std::size_t>(count);
    text[heldEnd_] = '\0';
    text[heldEnd_ + 1] = '\0';
    indexHeldText(changed);
    // A run too long to be a token covers whole chunks without a separator.
    if (large && wordChunkHeld_) {
        cutOverlongRun();
    }
    if (count > 0) {
        return refillResult::more;
    }
    // End of input: no read is made again. A partly scanned token is still
    // matched as it is; the refill after it ends the scan.
    inputEnded_ = true;
    return refillResult::noMore;
}

} // namespace pellum
