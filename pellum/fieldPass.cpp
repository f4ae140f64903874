#include "fieldPass.h"

#include "structuralIndex.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace pellum {

// The way of taking whole windows (fieldWindows.cpp).
extern fieldStepPair chosenFieldSteps;

namespace {

// Texts from the held text are copied in whole steps of this many bytes,
// their sizes rounded up: short, varying sizes are the common case, and one
// fixed-size copy spares them a library call and a branch on the size. The
// held text has as much readable after every token, the output as much room
// after every reservation.
constexpr std::size_t copyStep = 64;
static_assert(reportScanner::tokenSlack >= copyStep && outputBuffer::slack >= copyStep);

void copyHeldText(char* to, const char* from, std::size_t size) {
    std::memcpy(to, from, copyStep);
    for (std::size_t at = copyStep; at < size; at += copyStep) {
        std::memcpy(to + at, from + at, copyStep);
    }
}

void copyText(char* to, const char* from, std::size_t size, bool fromHeldText) {
    if (fromHeldText) {
        copyHeldText(to, from, size);
    } else {
        std::memcpy(to, from, size);
    }
}

// Up to eight characters as one number, the first in the lowest byte.
std::uint64_t littleEndianBytes(const char* text) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) {
        bytes = __builtin_bswap64(bytes);
    }
    return bytes;
}

// The same for a text known when compiling.
constexpr std::uint64_t textBytes(std::string_view text) {
    std::uint64_t bytes = 0;
    for (std::size_t at = text.size(); at-- > 0;) {
        bytes = (bytes << 8) | static_cast<unsigned char>(text[at]);
    }
    return bytes;
}

// The lowest `count` bits, for `count` from 0 to 64.
std::uint64_t lowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// What a field line starts with, before the field's name.
constexpr std::string_view fieldLineStart = "\t\tfield(";

// Whether a word that holds a ':' or a '$' is a keyword: the grammar then
// takes it as a token of its own.
bool isKeyword(std::string_view word, bool atLineStart) {
    return word == "Type:" || word == "$$end" || (atLineStart && word == "PV:");
}

} // namespace

linkOptionDots findLinkOption(std::string_view word) {
    // The options in the order they are searched for, each at its first
    // place; every one starts with a dot, so only dots need a look.
    static constexpr std::string_view options[] = {".PP.MS", ".PP.NMS", ".NPP.MS", ".NPP.NMS"};
    std::size_t places[4] = {std::string_view::npos, std::string_view::npos, std::string_view::npos,
                             std::string_view::npos};
    for (std::size_t at = 0; at + 6 <= word.size(); ++at) {
        if (word[at] != '.' || (word[at + 1] != 'P' && word[at + 1] != 'N')) {
            continue;
        }
        const std::string_view rest = word.substr(at);
        for (std::size_t option = 0; option < 4; ++option) {
            if (places[option] == std::string_view::npos && rest.starts_with(options[option])) {
                places[option] = at;
            }
        }
        if (places[0] != std::string_view::npos) {
            break; // nothing is searched for before the first option
        }
    }
    for (std::size_t option = 0; option < 4; ++option) {
        if (places[option] != std::string_view::npos) {
            return {places[option], places[option] + (option < 2 ? 3 : 4)};
        }
    }
    return {};
}

void appendValueWord(std::string& fieldText, std::string_view word) {
    const linkOptionDots option = findLinkOption(word);
    if (!option.found() && !fieldText.empty()) {
        fieldText.push_back(' ');
    }
    const std::size_t base = fieldText.size();
    fieldText.append(word);
    if (option.found()) {
        fieldText[base + option.firstDot] = ' ';
        fieldText[base + option.secondDot] = ' ';
    }
}

namespace {

char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* putText(char* out, std::string_view text, bool fromHeldText) {
    copyText(out, text.data(), text.size(), fromHeldText);
    return out + text.size();
}

// The record line of rules 13 and 14, and the start of a field line.
[[gnu::always_inline]] inline char* recordLineAt(char* out, std::string_view type,
                                                 std::string_view name, bool fromHeldText) {
    out = putText(put(out, "\trecord("), type, fromHeldText);
    out = putText(put(out, ",\""), name, fromHeldText);
    return put(out, "\") {\n");
}

[[gnu::always_inline]] inline char* fieldStartAt(char* out, std::string_view fieldName,
                                                 bool fromHeldText) {
    return put(putText(put(out, fieldLineStart), fieldName, fromHeldText), ",\"");
}

} // namespace

char* putRecordLine(char* out, std::string_view type, std::string_view name, bool fromHeldText) {
    return recordLineAt(out, type, name, fromHeldText);
}

void fieldLineWriter::startField(std::string_view fieldName, bool fromHeldText) {
    char* out = output_.reserve(fieldLineStart.size() + fieldName.size() + 2);
    output_.advanceTo(fieldStartAt(out, fieldName, fromHeldText));
    laterWord_ = false;
}

void fieldLineWriter::addValueWord(std::string_view word, bool mayHoldLinkOption,
                                   bool fromHeldText) {
    const linkOptionDots option = mayHoldLinkOption ? findLinkOption(word) : linkOptionDots{};
    const bool blank = !option.found() && laterWord_;
    // The blank is always stored and kept only when wanted: the word
    // overwrites it otherwise.
    char* text = output_.reserve(word.size() + 1);
    *text = ' ';
    text += blank ? 1 : 0;
    copyText(text, word.data(), word.size(), fromHeldText);
    if (option.found()) {
        text[option.firstDot] = ' ';
        text[option.secondDot] = ' ';
    }
    output_.advance(word.size() + (blank ? 1 : 0));
    laterWord_ = laterWord_ || !word.empty();
}

void fieldLineWriter::addPlainWords(const char* words, std::size_t size) {
    const bool blank = laterWord_;
    char* text = output_.reserve(size + 1);
    *text = ' ';
    text += blank ? 1 : 0;
    copyText(text, words, size, true);
    output_.advance(size + (blank ? 1 : 0));
    laterWord_ = laterWord_ || size != 0;
}

void fieldLineWriter::endField() {
    output_.append("\")\n");
    output_.commit();
}

fieldLineWriter::runCursor fieldLineWriter::beginRuns(std::size_t room) {
    // Everything before the line of the field being read is committed.
    char* out = output_.reserve(room);
    return {out, output_.pendingStart(), static_cast<unsigned>(laterWord_)};
}

void fieldLineWriter::endRuns(const runCursor& cursor) {
    output_.advanceTo(cursor.out);
    // Every field line before the one being read is complete.
    output_.commitTo(cursor.lineStart);
    laterWord_ = cursor.laterWord != 0;
}

namespace {

// Output of a run at most, besides the run itself: "\")\n\t\tfield(" before
// it and ",\"" after.
constexpr std::size_t runOverhead = 13;

// Room for the output of every run that `characters` characters of held
// text hold: each run takes at least one character and the separator after
// it.
constexpr std::size_t roomForRuns(std::size_t characters) {
    return characters + runOverhead * (characters / 2 + 1);
}
// The inner loop takes no run that ends beyond this many characters after
// where it starts (and a link word of at most two chunks more), so that one
// reservation holds them in the output buffer however much text is held.
constexpr std::size_t runWindow = reportScanner::bufferCapacity;
static_assert(roomForRuns(runWindow + 2 * chunkSize) <= outputBuffer::defaultCapacity / 2);

// `yes` ? `then` : `otherwise` by arithmetic: the compiler would branch on
// a choice between pointers, and which run comes next is unpredictable.
const char* choose(unsigned yes, const char* then, const char* otherwise) {
    const auto mask = -static_cast<std::ptrdiff_t>(yes);
    return otherwise + ((then - otherwise) & mask);
}

// Writes a run of held text that is either a field name, which completes
// the field line before it and starts the next, or plain words,
// joined to any earlier text of the field by one blank. Without a branch on
// which: the separation before the run is one 16-byte store of one of three,
// chosen by the kind of run and whether the field text so far is empty.
[[gnu::always_inline]] inline void putRun(fieldLineWriter::runCursor& cursor, const char* run,
                                          std::size_t size, unsigned isFieldName) {
    static constexpr char separations[4][16] = {"", " ", "\")\n\t\tfield(", "\")\n\t\tfield("};
    static constexpr std::size_t separationSizes[4] = {0, 1, 11, 11};
    const std::size_t kind = std::size_t{2} * isFieldName + cursor.laterWord;
    std::memcpy(cursor.out, separations[kind], sizeof separations[kind]);
    char* text = cursor.out + separationSizes[kind];
    // A field name's line starts with the end of the separation.
    cursor.lineStart = choose(isFieldName, text - fieldLineStart.size(), cursor.lineStart);
    copyHeldText(text, run, size);
    text += size;
    // After a field name its text opens; stored always, kept when wanted.
    text[0] = ',';
    text[1] = '"';
    text += std::size_t{2} * isFieldName;
    cursor.out = text;
    // A run of plain words is never empty; a field's text opens empty.
    cursor.laterWord = isFieldName ^ 1;
}

// The run edges of the chunk from `at` on, but for the end of a run taken
// before: `at` ends what was taken, and a run end is never a run start.
std::uint64_t edgesFrom(const chunkRuns& runs, std::size_t at) {
    const std::uint64_t here = std::uint64_t{1} << (at % chunkSize);
    return runs.edges & ~(here - 1) & ~(runs.tails & here);
}

// A run of plain words that stops at a dot where a link option may start:
// when the word it runs into holds one of the four options there and no
// other place where one, a keyword or a link option could start, the run and
// that word are written as adding each word would write them (the option's
// dots become blanks, and the word is joined without a blank), and the end
// of the word is returned. Otherwise nothing is written and 0 returned: the
// word gets the look of its own.
std::size_t takeLinkOptionWord(const heldTextView& held, std::size_t start, std::size_t dot,
                               fieldLineWriter::runCursor& cursor) {
    // The four options at once: ".PP." or ".NPP.", then "MS" or "NMS". Which
    // of them a link word holds varies from word to word, so the test takes
    // no branch on it. The held text has slack after the run.
    const std::uint64_t option = littleEndianBytes(held.text + dot);
    const std::uint64_t afterPp = std::uint64_t{(option & 0xffffffffu) == textBytes(".PP.")};
    const std::uint64_t afterNpp = std::uint64_t{(option & 0xffffffffffu) == textBytes(".NPP.")};
    const std::uint64_t tail = option >> (32 + 8 * afterNpp);
    const std::uint64_t tailFound = std::uint64_t{(tail & 0xffffu) == textBytes("MS")} |
                                    std::uint64_t{(tail & 0xffffffu) == textBytes("NMS")};
    if (((afterPp | afterNpp) & tailFound) == 0) {
        return 0;
    }
    const std::size_t secondDot = dot + 3 + afterNpp;
    const chunkMasks* masks = held.masks;
    const std::size_t wordEnd = firstSetNear(masks, &chunkMasks::separators, dot);
    // A word that might go on after a refill, or one so long that the
    // windows below do not cover it, gets the look of its own.
    if (wordEnd >= held.end || wordEnd - dot > chunkSize || dot - start > chunkSize) {
        return 0;
    }
    // Nothing after the option's first dot but its own second one may be a
    // place to look at: then no other option lies in the word.
    const std::uint64_t wordBits = lowBits(wordEnd - dot);
    const std::uint64_t ownDots = 1 | (std::uint64_t{1} << (secondDot - dot));
    if ((maskWindow(masks, &chunkMasks::plainEnds, dot) & wordBits & ~ownDots) != 0) {
        return 0;
    }
    // The plain words before the last joint of the run, if it has one,
    // joined as a run of them is, then the word. Whether there is such a
    // joint varies from word to word: no branch on it. The run's start is
    // never a joint, so with none `joint` is the start.
    const std::uint64_t joints =
        maskWindow(masks, &chunkMasks::joints, start) & lowBits(dot - start);
    const std::size_t hasJoint = joints != 0 ? 1 : 0;
    const std::size_t joint = start + 63 - static_cast<std::size_t>(__builtin_clzll(joints | 1));
    char* out = cursor.out;
    *out = ' ';
    out += cursor.laterWord & hasJoint;
    copyHeldText(out, held.text + start, joint - start);
    out += joint - start;
    const std::size_t wordStart = joint + hasJoint;
    copyHeldText(out, held.text + wordStart, wordEnd - wordStart);
    out[dot - wordStart] = ' ';
    out[secondDot - wordStart] = ' ';
    cursor.out = out + (wordEnd - wordStart);
    cursor.laterWord = 1;
    return wordEnd;
}

// Takes runs while each is plain words or a field name that may end the
// field (`laterField`), whole in the held text, and a word with a link
// option where it can. It walks the starts and ends of runs in turn, one bit
// search each, keeping the mask word of the current chunk in a register, and
// stops on reaching chunk `windowEnd`. Returns the end of the last run it
// took; `stopped` when it met a run it does not take.
template <bool laterField>
std::size_t walkRuns(const heldTextView& held, std::size_t at, std::size_t windowEndChunk,
                     fieldLineWriter::runCursor& cursor, bool& stopped) {
    // The chunk the search is in: its masks and its first character, both
    // moved on together, so that no position is worked out from an index.
    const chunkMasks* chunk = held.masks + at / chunkSize;
    const chunkMasks* windowEnd = held.masks + windowEndChunk;
    const char* chunkText = held.text + (at - at % chunkSize);
    chunkRuns runs = runsOf(held.masks, chunk);
    std::uint64_t edges = edgesFrom(runs, at);
    const char* taken = held.text + at; // the end of what is taken
    for (;;) {
        // The end marker is a run start: the search ends there at the latest.
        while (edges == 0) {
            if (++chunk >= windowEnd) {
                goto windowDone;
            }
            chunkText += chunkSize;
            runs = runsOf(held.masks, chunk);
            edges = runs.edges;
        }
        const auto startBit = static_cast<unsigned>(__builtin_ctzll(edges));
        // Anything else than a word character (a form feed, a NUL, a ':',
        // a '$' or a dot before 'P' or 'N') starts no run to take; nor does
        // the end of a run that `at` lies inside (after a joint).
        if (((runs.heads >> startBit) & 1) == 0) {
            stopped = true;
            break;
        }
        const char* start = chunkText + startBit;
        edges &= edges - 1;
        // The run ends at the next edge, at the end marker at the latest.
        while (edges == 0) {
            if (++chunk >= windowEnd) {
                goto windowDone;
            }
            chunkText += chunkSize;
            runs = runsOf(held.masks, chunk);
            edges = runs.edges;
        }
        const auto endBit = static_cast<unsigned>(__builtin_ctzll(edges));
        const char* end = chunkText + endBit;
        // A run that ends where a FIELD_NAME does is that name: the name
        // starts a line, and no run goes on over a line end.
        const auto isFieldName = static_cast<unsigned>(chunk->fieldNameEnds >> endBit) & 1;
        const auto whole = static_cast<unsigned>(runs.tails >> endBit) & 1;
        if ((whole & (unsigned{laterField} | (isFieldName ^ 1))) == 0) {
            // A copy of the cursor is handed on, so that the cursor itself
            // never leaves the registers of the loop.
            fieldLineWriter::runCursor moved = cursor;
            const std::size_t wordEnd =
                whole == 0 ? takeLinkOptionWord(held, static_cast<std::size_t>(start - held.text),
                                                static_cast<std::size_t>(end - held.text), moved)
                           : 0;
            cursor = moved;
            if (wordEnd == 0) {
                stopped = true;
                break;
            }
            taken = held.text + wordEnd;
            chunk = held.masks + wordEnd / chunkSize;
            chunkText = held.text + (wordEnd - wordEnd % chunkSize);
            runs = runsOf(held.masks, chunk);
            edges = edgesFrom(runs, wordEnd);
            continue;
        }
        edges &= edges - 1;
        putRun(cursor, start, static_cast<std::size_t>(end - start), isFieldName);
        taken = end;
    }
windowDone:
    return static_cast<std::size_t>(taken - held.text);
}

// Where the pass is, which the parser's stack follows once it returns.
struct passProgress {
    bool laterField;   // the field being read is not its record's first
    bool goOn;         // in a first field: go on past the second field's start
    bool crossRecords; // take records' ends and the next heads
    bool recordsCrossed = false;
    bool secondFieldStarted = false; // of the record being read
};

// Writes a record's end and the next record's head and first field name,
// as the grammar's steps over them write them: the line of the field being
// read closes, then the record, the next record's line follows, and its
// first field's line opens.
void putRecordBoundary(fieldLineWriter::runCursor& cursor, const recordBoundary& boundary) {
    char* out = recordLineAt(put(cursor.out, "\")\n\t}\n"), boundary.type, boundary.name, true);
    cursor.lineStart = out;
    cursor.out = fieldStartAt(out, boundary.fieldName, true);
    cursor.laterWord = 0;
}

// The inner loop: whole windows of words where they have the usual shape
// (fieldWindows.h), the walk over runs where they do not, for a few chunks,
// then windows again; where `progress.crossRecords`, a record's end and the
// next head in their usual shape, after which the pass is in that record's
// first field and goes on past its second field's start. Returns where it
// stopped. In a record's first field it notes once it has started the
// second field: it stops right after the second field's name, or, where
// `goOn`, takes the second field's words and the later fields as a later
// field's loop does. The windows of a later field differ from those of a
// first field only in stopping at no field name, so going on they are
// taken from the start.
std::size_t copyRuns(const heldTextView& held, std::size_t at, fieldLineWriter& writer,
                     passProgress& progress) {
    const bool windowed = held.end - at > runWindow;
    fieldLineWriter::runCursor cursor =
        writer.beginRuns(roomForRuns(windowed ? runWindow + 2 * chunkSize : held.end - at));
    // Nothing is taken from this chunk on; the end marker's chunk lies before
    // it when all the held text fits the window.
    const std::size_t windowEnd =
        windowed ? (at + runWindow) / chunkSize : held.end / chunkSize + 1;
    const char* lineStart = cursor.lineStart;
    for (;;) {
        const fieldStepFunction takeWindows = progress.laterField || progress.goOn
                                                  ? chosenFieldSteps.laterField
                                                  : chosenFieldSteps.firstField;
        at = takeWindows(held.text, held.masks, at, windowEnd * chunkSize, cursor);
        // Only a field name moves the start of the line.
        if (!progress.laterField && cursor.lineStart != lineStart) {
            progress.secondFieldStarted = true;
            if (!progress.goOn) {
                break;
            }
            progress.laterField = true;
        }
        if (at >= windowEnd * chunkSize) {
            break;
        }
        recordBoundary boundary;
        std::size_t boundaryEnd = 0;
        if (progress.crossRecords &&
            walkRecordBoundary(held.text, held.masks, at, boundary, boundaryEnd) &&
            boundaryEnd < windowEnd * chunkSize) {
            putRecordBoundary(cursor, boundary);
            at = boundaryEnd;
            lineStart = cursor.lineStart;
            progress.recordsCrossed = true;
            progress.secondFieldStarted = false;
            progress.laterField = false;
            progress.goOn = true;
            continue;
        }
        const bool laterField = progress.laterField;
        bool stopped = false;
        const std::size_t walkEnd = std::min(windowEnd, at / chunkSize + 3);
        const std::size_t walked = laterField ? walkRuns<true>(held, at, walkEnd, cursor, stopped)
                                              : walkRuns<false>(held, at, walkEnd, cursor, stopped);
        if (!stopped && walked == at) {
            // A run longer than the short walk reaches.
            at = laterField ? walkRuns<true>(held, at, windowEnd, cursor, stopped)
                            : walkRuns<false>(held, at, windowEnd, cursor, stopped);
            break;
        }
        at = walked;
        if (stopped) {
            break;
        }
    }
    writer.endRuns(cursor);
    return at;
}

} // namespace

fieldPassResult copyFieldLines(reportScanner& scanner, fieldLineWriter& writer, bool laterField,
                               bool goOnAfterSecondField, bool crossRecords) {
    heldTextView held{};
    std::size_t at = 0; // everything before it is taken
    if (!scanner.viewHeldText(held, at)) {
        return {};
    }
    const char* text = held.text;
    const chunkMasks* masks = held.masks;
    passProgress progress{laterField, goOnAfterSecondField, crossRecords};
    while (!writer.failed()) {
        at = copyRuns(held, at, writer, progress);
        // In a first field not going on, the inner loop stopped right after
        // the second field's name.
        if (progress.secondFieldStarted && !progress.goOn) {
            break;
        }
        // What the inner loop does not take.
        const std::size_t start = firstSetFrom(masks, &chunkMasks::events, at);
        const std::size_t end = firstSetFrom(masks, &chunkMasks::plainEnds, start);
        const bool atLineStart = maskBitAt(masks, &chunkMasks::lineStarts, start);
        const bool isFieldName = maskBitAt(masks, &chunkMasks::fieldNameEnds, end);
        if (maskBitAt(masks, &chunkMasks::separators, start) || end >= held.end) {
            // A form feed, a NUL, the end marker, or a run that might go on
            // after a refill: the words before its last joint are whole.
            const std::size_t joint = lastSetBefore(masks, &chunkMasks::joints, start, end);
            if (joint != end && !isFieldName) {
                writer.addPlainWords(text + start, joint - start);
                at = joint;
            }
            break;
        }
        if (isFieldName) {
            // A field name the inner loop left (one before a form feed or a
            // NUL, or the second field's): the field ends here. Only after a
            // record's first field must the parser's stack change before the
            // next goes on; after a later field it stays as it is.
            writer.endField();
            writer.startField(std::string_view(text + start, end - start), true);
            at = end;
            if (progress.laterField) {
                continue;
            }
            progress.secondFieldStarted = true;
            if (!progress.goOn) {
                break;
            }
            progress.laterField = true;
            continue;
        }
        // The run stops inside a word that may be a keyword or hold a link
        // option: the words before it are plain, and it gets a look of its
        // own.
        const std::size_t joint = lastSetBefore(masks, &chunkMasks::joints, start, end);
        if (joint != end) {
            writer.addPlainWords(text + start, joint - start);
            at = joint;
            continue;
        }
        const std::size_t wordEnd = firstSetFrom(masks, &chunkMasks::separators, start);
        const std::string_view word(text + start, wordEnd - start);
        if (wordEnd >= held.end || isKeyword(word, atLineStart)) {
            break;
        }
        writer.addValueWord(word, true, true);
        at = wordEnd;
    }
    scanner.skipTo(at);
    return {progress.recordsCrossed, progress.secondFieldStarted};
}

} // namespace pellum
