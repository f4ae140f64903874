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

// The tokens of the held text from a position on, taken one after the
// other for a look at several in a row. The masks of the chunkSize
// positions from a base on are held in registers, and the window moves on
// where its stops run out. The stops are the starts of runs of word
// characters, their ends, and the NULs and form feeds (events that start no
// run), in the order they come; the end marker, an event, ends the search
// at the latest. The mask word after that of every base must exist.
class tokenWalk {
  public:
    tokenWalk(const char* text, const chunkMasks* masks, std::size_t from)
        : text_(text), masks_(masks), base_(from) {
        load(0);
    }

    // Takes the first token, true when it is an END_MARK.
    bool takeEndMark() {
        start_ = nextStop();
        end_ = start_ + 1;
        if (text_[start_] == '\f') {
            return true;
        }
        // A stop that is no event ends a run begun before the walk; after
        // the end of a run every stop is an event.
        return bitAt(events_, start_) != 0 && takeRun(start_) && tokenIs("$$end");
    }

    // Takes the next token, true when it is a run of word characters that
    // ends at a separator that is no NUL or form feed. No such run ends at
    // the end marker, an event: it is whole in the held text.
    [[gnu::always_inline]] bool takeRun() { return takeRun(nextStop()); }

    std::string_view token() const { return {text_ + start_, end_ - start_}; }
    // Compared in place: a keyword is short, and its length known.
    template <std::size_t size> bool tokenIs(const char (&keyword)[size]) const {
        return end_ - start_ == size - 1 && std::memcmp(text_ + start_, keyword, size - 1) == 0;
    }
    std::size_t tokenEnd() const { return end_; }

    // Of the run taken last: whether it is a FIELD_NAME, a PV_TAG, a WORD.
    bool isFieldName() const { return bitAt(fieldNameEnds_, end_) != 0; }
    bool isPvTag() const { return text_[start_ - 1] == '\n' && tokenIs("PV:"); }
    bool isWord() const {
        return !isFieldName() && !isPvTag() && !tokenIs("Type:") && !tokenIs("$$end");
    }

  private:
    // Of a position of the window, as the stops taken last are.
    std::uint64_t bitAt(std::uint64_t bits, std::size_t at) const {
        return (bits >> (at - base_)) & 1;
    }

    [[gnu::always_inline]] std::size_t nextStop() {
        while (stops_ == 0) {
            base_ += chunkSize;
            load(wordLast_);
        }
        const std::size_t at = base_ + firstBit(stops_);
        stops_ &= stops_ - 1;
        return at;
    }

    // The run from `start`, an event.
    [[gnu::always_inline]] bool takeRun(std::size_t start) {
        start_ = start;
        // An event whose character is no word character is a NUL or a form
        // feed.
        if (static_cast<unsigned char>(text_[start]) <= '\f') {
            return false;
        }
        end_ = nextStop();
        return bitAt(events_, end_) == 0;
    }

    // The masks from base_ on; `wordBefore` is 1 when the character before
    // base_ is a word character.
    void load(std::uint64_t wordBefore) {
        events_ = maskWindow(masks_, &chunkMasks::events, base_);
        fieldNameEnds_ = maskWindow(masks_, &chunkMasks::fieldNameEnds, base_);
        const std::uint64_t separators = maskWindow(masks_, &chunkMasks::separators, base_);
        const std::uint64_t words = ~separators;
        stops_ = events_ | (separators & ((words << 1) | wordBefore));
        wordLast_ = words >> (chunkSize - 1);
    }

    const char* text_;
    const chunkMasks* masks_;
    std::size_t base_;                // the window's first position
    std::uint64_t events_ = 0;        // the events of the window
    std::uint64_t fieldNameEnds_ = 0; // its ends of field names
    std::uint64_t stops_ = 0;         // its stops not yet taken
    std::uint64_t wordLast_ = 0;      // 1 when its last character is a word character
    std::size_t start_ = 0;           // where the token taken last starts
    std::size_t end_ = 0;             // and where it ends
};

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
    if (!buffer_) {
        return false;
    }
    tokenWalk walk(buffer_->text, buffer_->masks, position_);
    if (!walk.takeEndMark() || !walk.takeRun() || !walk.isPvTag() || !walk.takeRun() ||
        !walk.isWord()) {
        return false;
    }
    const std::string_view name = walk.token();
    if (!walk.takeRun() || !walk.tokenIs("Type:") || !walk.takeRun() || !walk.isWord()) {
        return false;
    }
    const std::string_view type = walk.token();
    // A fifth word of the head is read and dropped.
    if (!walk.takeRun() ||
        (!walk.isFieldName() && (!walk.isWord() || !walk.takeRun() || !walk.isFieldName()))) {
        return false;
    }
    boundary = {name, type, walk.token()};
    seek(walk.tokenEnd());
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
