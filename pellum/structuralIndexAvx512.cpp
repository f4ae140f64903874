// The classification 64 characters a step through a table of their kinds,
// turned into one mask word per kind with an affine transform of bits, and
// the masks made from those kinds eight chunks at a time, one chunk in each
// 64-bit lane of a 512-bit register; this file alone is compiled for
// processors with the 512-bit byte permutes and the transforms over GF(2).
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
    unsigned nameCarry; // a FIELD_NAME runs on into the block
};

__m512i laneSevenTop(std::uint64_t bit) {
    return _mm512_set1_epi64(static_cast<long long>(bit) << 63);
}

// Eight registers of 64-bit lanes turned into eight of the same lanes
// across them: lane j of out[i] is lane i of in[j].
[[gnu::always_inline]] inline void transpose(const __m512i (&in)[8], __m512i (&out)[8]) {
    // pairs[k] holds the even lanes of registers 2k and 2k + 1, side by
    // side in its four 128-bit lanes; pairs[k + 4] their odd lanes.
    __m512i pairs[8];
    for (std::size_t k = 0; k < 4; ++k) {
        pairs[k] = _mm512_unpacklo_epi64(in[2 * k], in[2 * k + 1]);
        pairs[k + 4] = _mm512_unpackhi_epi64(in[2 * k], in[2 * k + 1]);
    }
    for (std::size_t parity = 0; parity < 2; ++parity) {
        const __m512i* p = pairs + 4 * parity;
        const __m512i low0 = _mm512_shuffle_i64x2(p[0], p[1], 0x88);
        const __m512i high0 = _mm512_shuffle_i64x2(p[2], p[3], 0x88);
        const __m512i low1 = _mm512_shuffle_i64x2(p[0], p[1], 0xdd);
        const __m512i high1 = _mm512_shuffle_i64x2(p[2], p[3], 0xdd);
        out[parity] = _mm512_shuffle_i64x2(low0, high0, 0x88);
        out[parity + 4] = _mm512_shuffle_i64x2(low0, high0, 0xdd);
        out[parity + 2] = _mm512_shuffle_i64x2(low1, high1, 0x88);
        out[parity + 6] = _mm512_shuffle_i64x2(low1, high1, 0xdd);
    }
}

// The chunks' records from eight registers of one mask each, the mask
// words in the order of chunkMasks: a record per register, stored whole.
void storeRecords(chunkMasks* out, const __m512i (&masks)[8]) {
    __m512i records[8];
    transpose(masks, records);
    for (std::size_t chunk = 0; chunk < blockChunks; ++chunk) {
        _mm512_storeu_si512(out + chunk, records[chunk]);
    }
}

// The kinds of a block's characters: for each chunk, one mask word per
// kind of characterKinds, in the order of its bits.
struct blockKinds {
    alignas(64) std::uint64_t bits[blockChunks][8];
};

// Each chunk's characters looked up in the table of their kinds, then the
// kind bytes of each eight characters turned into eight bytes of one kind
// each with an affine transform over GF(2) (bit i of the kind byte of
// character k becomes bit k of byte i), and the bytes of each kind
// gathered into one mask word.
[[gnu::always_inline]] inline void findKinds(const char* at, blockKinds& kinds) {
    const __m512i low = _mm512_loadu_si512(characterKinds.kinds);
    const __m512i high = _mm512_loadu_si512(characterKinds.kinds + 64);
    // The transform reads a group's characters last first.
    const __m512i reverseGroups = _mm512_set_epi64(
        0x08090a0b0c0d0e0f, 0x0001020304050607, 0x08090a0b0c0d0e0f, 0x0001020304050607,
        0x08090a0b0c0d0e0f, 0x0001020304050607, 0x08090a0b0c0d0e0f, 0x0001020304050607);
    // Byte i of each group selects bit i.
    const __m512i bitOfByte = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201));
    // Byte 8i + j of the result is byte 8j + i of the transform's.
    const __m512i byKind = _mm512_set_epi64(
        0x3f372f271f170f07, 0x3e362e261e160e06, 0x3d352d251d150d05, 0x3c342c241c140c04,
        0x3b332b231b130b03, 0x3a322a221a120a02, 0x3931292119110901, 0x3830282018100800);
    for (std::size_t chunk = 0; chunk < blockChunks; ++chunk) {
        const __m512i c =
            _mm512_shuffle_epi8(_mm512_loadu_si512(at + chunk * chunkSize), reverseGroups);
        const __m512i kind = _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(c), low, c, high);
        const __m512i planes = _mm512_gf2p8affine_epi64_epi8(bitOfByte, kind, 0);
        _mm512_store_si512(kinds.bits[chunk], _mm512_permutexvar_epi8(byKind, planes));
    }
}

// Classifies the eight chunks from `at`, whose kinds are `kinds`, into
// `out`; false, with nothing stored, where a field name's carry would run
// through a whole chunk, which the chunk-at-a-time loop then takes.
bool classifyBlock(const char* at, const blockKinds& kinds, chunkMasks* out, blockCarries& carries,
                   bool& wordChunk) {
    __m512i rows[8];
    for (std::size_t chunk = 0; chunk < blockChunks; ++chunk) {
        rows[chunk] = _mm512_load_si512(kinds.bits[chunk]);
    }
    // kind[i]: the masks of kind bit i of the block's chunks.
    __m512i kind[8];
    transpose(rows, kind);
    const __m512i separators = kind[0];
    const __m512i newlines = kind[1];
    const __m512i fieldNameCharacters = kind[2];
    const __m512i endMarks = kind[3];
    const __m512i blanks = kind[4];
    const __m512i ones = _mm512_set1_epi64(-1);
    const __m512i words = _mm512_xor_si512(separators, ones);
    // The chunk after the block, for its first character.
    const auto after = static_cast<unsigned char>(at[blockChunks * chunkSize]);
    const __m512i wordAfter = _mm512_set1_epi64(wordCharacters.bits[after]);
    const __m512i pOrNAfter = _mm512_set1_epi64(after == 'P' || after == 'N' ? 1 : 0);
    // ':', '$', and '.' before 'P' or 'N'.
    const __m512i specials = _mm512_ternarylogic_epi64(
        kind[5], kind[6],
        _mm512_or_si512(shiftRight(kind[7], 1), bottomBitsAbove(kind[7], pOrNAfter)),
        0xf8); // a | (b & c)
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
    const __m512i masksByKind[8] = {
        separators, newlines,      lineStarts, _mm512_xor_si512(fieldNameCharacters, ones),
        events,     fieldNameEnds, joints,     plainEnds,
    };
    storeRecords(out, masksByKind);
    wordChunk = wordChunk || _mm512_testn_epi64_mask(separators, separators) != 0;
    carries = {words, newlines, static_cast<unsigned>(carried >> 7) & 1};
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
