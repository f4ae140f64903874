#include "structuralIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pellum {
namespace {

bool isWord(unsigned char c) {
    return c > ' ' && c != '"' && c != '\\' && c != '`' && c != 127;
}

bool isFieldNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The masks of a text and the runs of plain words and field names.
struct referenceIndex {
    std::vector<chunkMasks> masks;
    std::vector<chunkRuns> runs;
};

// The masks of `text` worked out one character at a time.
referenceIndex referenceMasks(const std::string& text, std::size_t chunks) {
    std::vector<chunkMasks> masks(chunks, chunkMasks{});
    std::vector<chunkRuns> runs(chunks, chunkRuns{});
    std::vector<bool> joints(chunks * chunkSize);
    std::vector<bool> plainEnds(chunks * chunkSize);
    for (std::size_t at = 0; at < chunks * chunkSize; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const bool wordBefore = at > 0 && isWord(static_cast<unsigned char>(text[at - 1]));
        const bool wordAfter = isWord(static_cast<unsigned char>(text[at + 1]));
        const auto set = [&](std::uint64_t chunkMasks::*kind, bool value) {
            masks[at / chunkSize].*kind |= std::uint64_t{value} << (at % chunkSize);
        };
        // A FIELD_NAME ends here when field-name characters from a line
        // start reach up to this separator.
        std::size_t nameStart = at;
        while (nameStart > 0 && isFieldNameCharacter(text[nameStart - 1])) {
            --nameStart;
        }
        const bool fieldNameEnd =
            !isWord(c) && nameStart < at && nameStart > 0 && text[nameStart - 1] == '\n';
        const bool joint = c == ' ' && wordBefore && wordAfter && !fieldNameEnd;
        const bool special =
            c == ':' || c == '$' || (c == '.' && (text[at + 1] == 'P' || text[at + 1] == 'N'));
        set(&chunkMasks::separators, !isWord(c));
        set(&chunkMasks::newlines, c == '\n');
        set(&chunkMasks::lineStarts, at > 0 && text[at - 1] == '\n');
        set(&chunkMasks::notFieldName, !isFieldNameCharacter(static_cast<char>(c)));
        set(&chunkMasks::events, (isWord(c) && !wordBefore) || c == '\f' || c == 0);
        set(&chunkMasks::fieldNameEnds, fieldNameEnd);
        set(&chunkMasks::joints, joint);
        set(&chunkMasks::plainEnds, (!isWord(c) && !joint) || special);
        joints[at] = joint;
        plainEnds[at] = (!isWord(c) && !joint) || special;
    }
    // Runs start at an event that no joint precedes and end at the first
    // plain end after a character that is none.
    for (std::size_t at = 0; at < chunks * chunkSize; ++at) {
        const bool event = ((masks[at / chunkSize].events >> (at % chunkSize)) & 1) != 0;
        const bool runStart = event && !(at > 0 && joints[at - 1]);
        const bool runEnd = plainEnds[at] && at > 0 && !plainEnds[at - 1];
        const bool endMark = text[at] == '\f' || text[at] == 0;
        const auto setRun = [&](std::uint64_t chunkRuns::*kind, bool value) {
            runs[at / chunkSize].*kind |= std::uint64_t{value} << (at % chunkSize);
        };
        setRun(&chunkRuns::edges, runStart || runEnd);
        setRun(&chunkRuns::heads, runStart && !plainEnds[at]);
        setRun(&chunkRuns::tails,
               runEnd && !isWord(static_cast<unsigned char>(text[at])) && !endMark);
    }
    return {masks, runs};
}

std::string describe(const chunkMasks& m, const chunkRuns& r) {
    char line[320];
    (void)std::snprintf(
        line, sizeof line,
        "sep %016llx nl %016llx ls %016llx nf %016llx "
        "ev %016llx fe %016llx jt %016llx pe %016llx re %016llx rh %016llx rt %016llx",
        static_cast<unsigned long long>(m.separators), static_cast<unsigned long long>(m.newlines),
        static_cast<unsigned long long>(m.lineStarts),
        static_cast<unsigned long long>(m.notFieldName), static_cast<unsigned long long>(m.events),
        static_cast<unsigned long long>(m.fieldNameEnds), static_cast<unsigned long long>(m.joints),
        static_cast<unsigned long long>(m.plainEnds), static_cast<unsigned long long>(r.edges),
        static_cast<unsigned long long>(r.heads), static_cast<unsigned long long>(r.tails));
    return line;
}

// Every variant the processor runs gives the reference masks: on every byte
// value, and on the characters that matter most, at every place of a chunk
// and across chunk boundaries.
TEST(structuralIndex, everyVariantGivesTheReferenceMasks) {
    std::vector<std::string> texts;
    std::string allBytes;
    for (int c = 0; c < 256; ++c) {
        allBytes += static_cast<char>(c);
        allBytes += static_cast<char>(255 - c);
    }
    texts.push_back(allBytes);
    // Field names that run over chunk boundaries, from line starts or not.
    texts.push_back("\n" + std::string(150, 'A') + " x\n" + std::string(100, 'B') + "c\n" +
                    std::string(70, '_') + std::string(70, 'C') + "\n" + std::string(130, 'D'));
    // Random runs of the characters the masks tell apart, some long enough
    // for several blocks of chunks classified at once.
    static constexpr char characters[] = "aZ9_ .PN:$\n\f\"\\`\x7f\x80\xff\t";
    const std::string alphabet = std::string(characters, sizeof characters - 1) + '\0';
    std::uint32_t state = 12345;
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (int i = 0; i < 700 + 300 * (round % 8); ++i) {
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % alphabet.size()];
        }
        texts.push_back(text);
    }
    for (const indexVariant& variant : runnableIndexVariants()) {
        SCOPED_TRACE(variant.name);
        for (const std::string& text : texts) {
            const std::size_t chunks = text.size() / chunkSize;
            // The classification reads the character after the last chunk.
            const std::string padded = text + std::string(chunkSize, '\0');
            const referenceIndex expected = referenceMasks(padded, chunks);
            // A chunk's masks and the runs made from them and the chunk's
            // before.
            const auto described = [](const std::vector<chunkMasks>& masks, std::size_t chunk) {
                return describe(masks[chunk], runsOf(masks.data(), &masks[chunk]));
            };
            const auto expectedAt = [&](std::size_t chunk) {
                return describe(expected.masks[chunk], expected.runs[chunk]);
            };
            // Whether a chunk of a range holds no separator.
            const auto wordChunkFrom = [&](std::size_t first) {
                bool found = false;
                for (std::size_t chunk = first; chunk < chunks; ++chunk) {
                    found = found || expected.masks[chunk].separators == 0;
                }
                return found;
            };
            std::vector<chunkMasks> masks(chunks + 1);
            EXPECT_EQ(variant.index(padded.data(), 0, chunks, masks.data()), wordChunkFrom(0));
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                ASSERT_EQ(described(masks, chunk), expectedAt(chunk)) << "chunk " << chunk;
            }
            // A range that starts later, after the masks before it, gives
            // the same masks.
            std::vector<chunkMasks> later(chunks + 1);
            later[2] = expected.masks[2];
            EXPECT_EQ(variant.index(padded.data(), 3, chunks, later.data()), wordChunkFrom(3));
            EXPECT_EQ(described(later, 3), expectedAt(3));
            EXPECT_EQ(described(later, 5), expectedAt(5));
        }
    }
}

TEST(structuralIndex, newlineCountersAgree) {
    // Newlines at random places, counted over ranges that start and end
    // inside chunks, on chunk edges, and within one chunk.
    std::vector<chunkMasks> masks(6, chunkMasks{});
    std::uint64_t state = 99;
    for (chunkMasks& chunk : masks) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        chunk.newlines = state;
    }
    masks[2].newlines = ~std::uint64_t{0};
    masks[4].newlines = 0;
    const auto reference = [&](std::size_t from, std::size_t to) {
        std::int64_t lines = 0;
        for (std::size_t at = from; at < to; ++at) {
            lines += maskBit(masks.data(), &chunkMasks::newlines, at);
        }
        return lines;
    };
    ASSERT_GE(runnableNewlineCounters().size(), 1u);
    EXPECT_EQ(bestNewlineCounter(), runnableNewlineCounters().back());
    for (const newlineCounter count : runnableNewlineCounters()) {
        for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{1, 1},
                                       {0, 384},
                                       {1, 383},
                                       {5, 60},
                                       {63, 65},
                                       {64, 128},
                                       {70, 200},
                                       {127, 300},
                                       {250, 260}}) {
            EXPECT_EQ(count(masks.data(), from, to), reference(from, to)) << from << " to " << to;
        }
    }
}

TEST(structuralIndex, widestVariantIsChosen) {
    EXPECT_EQ(bestIndexFunction(), runnableIndexVariants().back().index);
    EXPECT_STREQ(runnableIndexVariants().front().name, "portable");
}

} // namespace
} // namespace pellum
