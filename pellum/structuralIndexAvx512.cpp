// The classification 64 characters a step through a table of their kinds,
// and the masks made from those kinds eight chunks at a time, one chunk in
// each 64-bit lane of a 512-bit register; this file alone is compiled for
// processors with the 512-bit byte permutes.
//
// What a chunk's masks take from its neighbours (the last character of the
// chunk before, the first of the chunk after, the carry of a field name
// running on) comes from the next lane down or up, and at the ends of the
// eight from the chunks around them as the chunk-at-a-time classification
// takes it. The masks are then turned from eight registers of one mask each
// into the chunks' records and stored.
// The plain forms of the 512-bit intrinsics pass an undefined value
// through, which this version of GCC takes for one that may be read
// uninitialized; it never is.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "chunkClassifier.h"

namespace pellum {
namespace {

constexpr std::size_t blockChunks = 8;

__m512i shiftLeft(__m512i x, unsigned count) {
    return _mm512_slli_epi64(x, count);
}

__m512i shiftRight(__m512i x, unsigned count) {
    return _mm512_srli_epi64(x, count);
}

// Lane i of `x` moved to lane i + 1, lane 0 taking lane 7 of `before`.
__m512i fromLaneBelow(__m512i x, __m512i before) {
    return _mm512_alignr_epi64(x, before, 7);
}

// Lane i + 1 of `x` moved to lane i, lane 7 taking lane 0 of `after`.
__m512i fromLaneAbove(__m512i x, __m512i after) {
    return _mm512_alignr_epi64(after, x, 1);
}

// The bit after each lane's last one: bit 63 of the lane below, at bit 0.
__m512i topBitsBelow(__m512i x, __m512i before) {
    return shiftRight(fromLaneBelow(x, before), 63);
}

// The bit before each lane's first one: bit 0 of the lane above, at bit 63.
__m512i bottomBitsAbove(__m512i x, __m512i after) {
    return shiftLeft(fromLaneAbove(x, after), 63);
}

// What the chunks of a block take from those before them: each a lane 7
// whose bit 63 is what the chunk-at-a-time loop carries.
struct blockCarries {
    __m512i words;      // bit 63: the character before is a word character
    __m512i newlines;   // bit 63: it is a newline
    __m512i joints;     // bit 63: it is a joint
    __m512i plainEnds;  // bit 63: it ends no run (0) or does (1)
    unsigned nameCarry; // a FIELD_NAME runs on into the block
};

__m512i laneSevenTop(std::uint64_t bit) {
    return _mm512_set1_epi64(static_cast<long long>(bit << 63));
}

// The chunks' records from eight registers of one mask each, the mask
// words in the order of chunkMasks.
void storeRecords(chunkMasks* out, const __m512i (&kinds)[11]) {
    static_assert(sizeof(chunkMasks) == 11 * sizeof(std::uint64_t));
    // The first eight masks: an 8 by 8 transpose, a chunk's record per
    // register.
    __m512i pairs[8];
    for (int k = 0; k < 4; ++k) {
        pairs[k] = _mm512_unpacklo_epi64(kinds[2 * k], kinds[2 * k + 1]);
        pairs[k + 4] = _mm512_unpackhi_epi64(kinds[2 * k], kinds[2 * k + 1]);
    }
    // pairs[k] holds kinds 2k and 2k + 1 of chunks 0, 2, 4, 6; pairs[k + 4]
    // those of chunks 1, 3, 5, 7.
    __m512i quads[8];
    for (int half = 0; half < 2; ++half) {
        const __m512i* p = pairs + 4 * half;
        // Kinds 0 to 3 and 4 to 7 of chunks (0 or 1) and (4 or 5), then of
        // chunks (2 or 3) and (6 or 7).
        quads[4 * half + 0] = _mm512_shuffle_i64x2(p[0], p[1], 0x88);
        quads[4 * half + 1] = _mm512_shuffle_i64x2(p[2], p[3], 0x88);
        quads[4 * half + 2] = _mm512_shuffle_i64x2(p[0], p[1], 0xdd);
        quads[4 * half + 3] = _mm512_shuffle_i64x2(p[2], p[3], 0xdd);
    }
    for (int half = 0; half < 2; ++half) {
        const __m512i* q = quads + 4 * half;
        const int chunk = half; // 0 or 1
        _mm512_storeu_si512(out + chunk, _mm512_shuffle_i64x2(q[0], q[1], 0x88));
        _mm512_storeu_si512(out + chunk + 4, _mm512_shuffle_i64x2(q[0], q[1], 0xdd));
        _mm512_storeu_si512(out + chunk + 2, _mm512_shuffle_i64x2(q[2], q[3], 0x88));
        _mm512_storeu_si512(out + chunk + 6, _mm512_shuffle_i64x2(q[2], q[3], 0xdd));
    }
    // The last three: a chunk's three in the low or high half of a
    // register, stored with masks.
    const __m512i zero = _mm512_setzero_si512();
    const __m512i even = _mm512_unpacklo_epi64(kinds[8], kinds[9]);
    const __m512i odd = _mm512_unpackhi_epi64(kinds[8], kinds[9]);
    const __m512i evenLast = _mm512_unpacklo_epi64(kinds[10], zero);
    const __m512i oddLast = _mm512_unpackhi_epi64(kinds[10], zero);
    const __m512i lowPair = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i highPair = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    const auto storeTail = [](chunkMasks* record, __m512i row, bool high) {
        char* at = reinterpret_cast<char*>(&record->runEdges);
        if (high) {
            _mm512_mask_storeu_epi64(at - 32, 0x70, row);
        } else {
            _mm512_mask_storeu_epi64(at, 0x07, row);
        }
    };
    for (int parity = 0; parity < 2; ++parity) {
        const __m512i first = parity == 0 ? even : odd;
        const __m512i last = parity == 0 ? evenLast : oddLast;
        const __m512i low = _mm512_permutex2var_epi64(first, lowPair, last);
        const __m512i high = _mm512_permutex2var_epi64(first, highPair, last);
        storeTail(out + parity, low, false);
        storeTail(out + parity + 2, low, true);
        storeTail(out + parity + 4, high, false);
        storeTail(out + parity + 6, high, true);
    }
}

// The kinds of a block's characters, one mask word per kind and chunk.
struct blockKinds {
    alignas(64) std::uint64_t bits[6][blockChunks];
};

void findKinds(const char* at, blockKinds& kinds) {
    for (std::size_t chunk = 0; chunk < blockChunks; ++chunk) {
        const chunkKinds of = tableKinds::of(at + chunk * chunkSize);
        kinds.bits[0][chunk] = of.separators;
        kinds.bits[1][chunk] = of.newlines;
        kinds.bits[2][chunk] = of.fieldNameCharacters;
        kinds.bits[3][chunk] = of.endMarks;
        kinds.bits[4][chunk] = of.blanks;
        kinds.bits[5][chunk] = of.specials;
    }
}

// Classifies the eight chunks from `at`, whose kinds are `kinds`, into
// `out`; false, with nothing stored, where a field name's carry would run
// through a whole chunk, which the chunk-at-a-time loop then takes.
bool classifyBlock(const char* at, const blockKinds& kinds, chunkMasks* out, blockCarries& carries,
                   bool& wordChunk) {
    const auto load = [&](int kind) { return _mm512_load_si512(kinds.bits[kind]); };
    const __m512i separators = load(0);
    const __m512i newlines = load(1);
    const __m512i fieldNameCharacters = load(2);
    const __m512i endMarks = load(3);
    const __m512i blanks = load(4);
    const __m512i specials = load(5);
    const __m512i ones = _mm512_set1_epi64(-1);
    const __m512i words = _mm512_xor_si512(separators, ones);
    // The chunk after the block, for its first character.
    const auto after = static_cast<unsigned char>(at[blockChunks * chunkSize]);
    const __m512i wordAfter = _mm512_set1_epi64(wordCharacters.bits[after]);
    const __m512i afterWords =
        _mm512_or_si512(shiftLeft(words, 1), topBitsBelow(words, carries.words));
    const __m512i beforeWords =
        _mm512_or_si512(shiftRight(words, 1), bottomBitsAbove(words, wordAfter));
    const __m512i lineStarts =
        _mm512_or_si512(shiftLeft(newlines, 1), topBitsBelow(newlines, carries.newlines));
    // The sum that finds the ends of field names, lane by lane, then the
    // carry of each lane added to the next.
    const __m512i partial =
        _mm512_add_epi64(fieldNameCharacters, _mm512_and_si512(lineStarts, fieldNameCharacters));
    const __mmask8 carried = _mm512_cmplt_epu64_mask(partial, fieldNameCharacters);
    const auto carriedIn = static_cast<__mmask8>((carried << 1) | carries.nameCarry);
    const __mmask8 carriedAgain =
        carriedIn & _mm512_cmpeq_epi64_mask(partial, ones); // all ones plus one
    if (carriedAgain != 0) {
        return false;
    }
    const __m512i sum = _mm512_mask_add_epi64(partial, carriedIn, partial, _mm512_set1_epi64(1));
    // sum & ~fieldNameCharacters & separators
    const __m512i fieldNameEnds = _mm512_ternarylogic_epi64(sum, fieldNameCharacters, separators,
                                                            0x20); // a & ~b & c
    // blanks & afterWords & beforeWords & ~fieldNameEnds
    const __m512i joints =
        _mm512_and_si512(_mm512_ternarylogic_epi64(blanks, afterWords, beforeWords, 0x80),
                         _mm512_xor_si512(fieldNameEnds, ones));
    // (words & ~afterWords) | endMarks
    const __m512i events = _mm512_ternarylogic_epi64(words, afterWords, endMarks, 0xba);
    // (separators & ~joints) | specials
    const __m512i plainEnds = _mm512_ternarylogic_epi64(separators, joints, specials, 0xba);
    const __m512i jointsBefore =
        _mm512_or_si512(shiftLeft(joints, 1), topBitsBelow(joints, carries.joints));
    const __m512i runStarts = _mm512_andnot_si512(jointsBefore, events);
    const __m512i notPlainEnds = _mm512_xor_si512(plainEnds, ones);
    const __m512i noRunEndBefore =
        _mm512_or_si512(shiftLeft(notPlainEnds, 1),
                        topBitsBelow(notPlainEnds, _mm512_xor_si512(carries.plainEnds, ones)));
    const __m512i runEnds = _mm512_and_si512(plainEnds, noRunEndBefore);
    // runEnds & separators & ~endMarks
    const __m512i runTails = _mm512_ternarylogic_epi64(runEnds, separators, endMarks, 0x40);
    const __m512i masksByKind[11] = {
        separators,
        newlines,
        lineStarts,
        _mm512_xor_si512(fieldNameCharacters, ones),
        events,
        fieldNameEnds,
        joints,
        plainEnds,
        _mm512_or_si512(runStarts, runEnds),
        _mm512_andnot_si512(plainEnds, runStarts),
        runTails,
    };
    storeRecords(out, masksByKind);
    wordChunk = wordChunk || _mm512_testn_epi64_mask(separators, separators) != 0;
    carries = {words, newlines, joints, plainEnds, static_cast<unsigned>(carried >> 7) & 1};
    return true;
}

} // namespace

bool indexChunksAvx512(const char* text, std::size_t first, std::size_t last, chunkMasks* masks) {
    if (last < first + blockChunks) {
        return classifyChunksWith<tableKinds>(text, first, last, masks);
    }
    // What the chunk-at-a-time loop starts from.
    const auto before = static_cast<unsigned char>(first > 0 ? text[first * chunkSize - 1] : ' ');
    blockCarries carries{
        laneSevenTop(wordCharacters.bits[before]),
        laneSevenTop(before == '\n' ? 1 : 0),
        laneSevenTop(first > 0 ? masks[first - 1].joints >> (chunkSize - 1) : 0),
        laneSevenTop(first > 0 ? masks[first - 1].plainEnds >> (chunkSize - 1) : 1),
        static_cast<unsigned>(fieldNameGoesOn(text, first)),
    };
    bool wordChunk = false;
    std::size_t chunk = first;
    // The kinds of the next block are found while the block before is
    // worked on: the masks wait for them to be stored and read back.
    blockKinds kinds[2];
    findKinds(text + chunk * chunkSize, kinds[0]);
    for (unsigned turn = 0; chunk + blockChunks <= last; chunk += blockChunks, turn ^= 1) {
        if (chunk + 2 * blockChunks <= last) {
            findKinds(text + (chunk + blockChunks) * chunkSize, kinds[turn ^ 1]);
        }
        if (!classifyBlock(text + chunk * chunkSize, kinds[turn], masks + chunk, carries,
                           wordChunk)) {
            break;
        }
    }
    // The chunks after the last whole block, or from the block that the
    // loop above left, one at a time; they start from the masks before them.
    if (chunk < last) {
        wordChunk = classifyChunksWith<tableKinds>(text, chunk, last, masks) || wordChunk;
    }
    return wordChunk;
}

} // namespace pellum
