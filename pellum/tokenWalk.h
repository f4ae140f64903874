// The tokens of the held text taken several in a row from its masks
// (structuralIndex.h), for the one step over a record's end and the next
// record's head that the scanner and the second pass both take.
#pragma once

#include "structuralIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pellum {

// A record's end and the next record's head as walkRecordBoundary takes
// them; the texts lie in the held text, with reportScanner::tokenSlack
// readable characters after each.
struct recordBoundary {
    std::string_view name;      // the head's first WORD, the record's name
    std::string_view type;      // the WORD after its TYPE_TAG, the record's type
    std::string_view fieldName; // the FIELD_NAME of the record's first field
};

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
        const std::size_t at = base_ + static_cast<std::size_t>(__builtin_ctzll(stops_));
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

// Takes the tokens of held text `text` (masks `masks`) from `from` on when
// they are, in this order, END_MARK PV_TAG WORD TYPE_TAG WORD, maybe one
// more WORD, and a FIELD_NAME, each whole in the held text (none runs into
// its end marker, where a refill might make it longer) with only
// separators between them, no NUL or form feed. Then it sets `boundary`
// and `end`, the end of the FIELD_NAME, and returns true; otherwise it
// returns false. `from` is no character of a word.
inline bool walkRecordBoundary(const char* text, const chunkMasks* masks, std::size_t from,
                               recordBoundary& boundary, std::size_t& end) {
    // Most boundaries read "$$end\nPV: NAME Type: TYPE\nFIELD", maybe with a
    // form feed for "$$end" and a fifth word after TYPE: those are compared
    // in place, the separators and keywords with the text, the words' ends
    // found in the masks. Every other shape takes the walk.
    const auto isKeyword = [](std::string_view word) {
        return word.size() == 5 && (word == "Type:" || word == "$$end");
    };
    const auto isSeparator = [masks](std::size_t at) {
        return maskBitAt(masks, &chunkMasks::separators, at);
    };
    // The first token must be an end mark: a form feed or a run of word
    // characters that starts with '$'.
    const std::size_t mark = firstSetNear(masks, &chunkMasks::events, from);
    const bool formFeed = text[mark] == '\f';
    if (!formFeed && text[mark] != '$') {
        return false;
    }
    // "$$end" or a form feed, then "\nPV: ".
    const std::size_t nameStart = mark + (formFeed ? 6 : 10);
    if ((formFeed || std::memcmp(text + mark, "$$end", 5) == 0) &&
        std::memcmp(text + nameStart - 5, "\nPV: ", 5) == 0 && !isSeparator(nameStart)) {
        const std::size_t nameEnd = firstSetNear(masks, &chunkMasks::separators, nameStart);
        const std::size_t typeStart = nameEnd + 7;
        if (std::memcmp(text + nameEnd, " Type: ", 7) == 0 && !isSeparator(typeStart)) {
            const std::size_t typeEnd = firstSetNear(masks, &chunkMasks::separators, typeStart);
            // A fifth word of the head, dropped.
            std::size_t headEnd = typeEnd;
            if (text[typeEnd] == ' ' && !isSeparator(typeEnd + 1)) {
                headEnd = firstSetNear(masks, &chunkMasks::separators, typeEnd + 1);
                if (isKeyword({text + typeEnd + 1, headEnd - typeEnd - 1})) {
                    headEnd = typeEnd;
                }
            }
            const std::size_t fieldStart = headEnd + 1;
            if (text[headEnd] == '\n' && !isSeparator(fieldStart)) {
                const std::size_t fieldEnd =
                    firstSetNear(masks, &chunkMasks::separators, fieldStart);
                const std::string_view name(text + nameStart, nameEnd - nameStart);
                const std::string_view type(text + typeStart, typeEnd - typeStart);
                if (maskBitAt(masks, &chunkMasks::fieldNameEnds, fieldEnd) &&
                    !maskBitAt(masks, &chunkMasks::events, fieldEnd) && !isKeyword(name) &&
                    !isKeyword(type)) {
                    boundary = {name, type, {text + fieldStart, fieldEnd - fieldStart}};
                    end = fieldEnd;
                    return true;
                }
            }
        }
    }
    tokenWalk walk(text, masks, from);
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
    end = walk.tokenEnd();
    return true;
}

} // namespace pellum
