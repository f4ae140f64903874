// dbPutString of number texts into DBF_DOUBLE, DBF_FLOAT, DBF_LONG and
// DBF_SHORT fields, next to the C library's strtod and strtol on the same
// texts in the same run: what the store adds to the bare conversion (field
// dispatch, the 32-bit ranges, the cut to the field's width).
//
// The texts are fixed (seeded): doubles as the library writes them (up to 15
// significant digits, exponential forms), floats at 7 digits, integers of
// every size with a few hexadecimal and octal ones.
#include "dbHandles.h"
#include "kymsdrBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t textCount = 4096;

// The seed does not depend on digits, so the 15-digit and 7-digit lists are the same numbers
// written at two precisions.
std::vector<std::string> realTexts(int digits) {
    std::mt19937_64 random(1234);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::vector<std::string> texts;
    char text[64];
    for (size_t k = 0; k < textCount; ++k) {
        // Magnitudes stay below 1e13, well inside the range of a float. At either precision -2.5
        // with exponent 3 is written -2500, and with exponent -7 it is written -2.5e-07.
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        (void)std::snprintf(text, sizeof text, "%.*g", digits, value);
        texts.emplace_back(text);
    }
    return texts;
}

std::vector<std::string> integerTexts(int64_t low, int64_t high) {
    std::mt19937_64 random(5678);
    std::uniform_int_distribution<int64_t> number(low, high);
    std::vector<std::string> texts;
    char text[64];
    for (size_t k = 0; k < textCount; ++k) {
        const int64_t value = number(random);
        // Of every 16 texts one is hexadecimal, one octal and fourteen decimal, which makes 256 of
        // each of the first two in 4096.
        switch (k % 16) {
        // The mask keeps 15 bits, so the result is never negative and at most 32767, which fits a
        // short as well as a long: -1 is written 0x7fff.
        case 0:
            (void)std::snprintf(text, sizeof text, "0x%llx",
                                static_cast<unsigned long long>(value & 0x7fff));
            break;
        // The leading 0 marks octal for a base 0 conversion: 8 is written 010.
        case 1:
            (void)std::snprintf(text, sizeof text, "0%llo",
                                static_cast<unsigned long long>(value & 0x7fff));
            break;
        default:
            (void)std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
            break;
        }
        texts.emplace_back(text);
    }
    return texts;
}

const std::vector<std::string>& doubles() {
    static const std::vector<std::string> texts = realTexts(15);
    return texts;
}
const std::vector<std::string>& floats() {
    static const std::vector<std::string> texts = realTexts(7);
    return texts;
}
const std::vector<std::string>& longs() {
    // The bounds are the whole signed 32-bit range, so no text in this list lies outside it.
    static const std::vector<std::string> texts = integerTexts(-2147483648LL, 2147483647LL);
    return texts;
}
const std::vector<std::string>& shorts() {
    static const std::vector<std::string> texts = integerTexts(-32768, 32767);
    return texts;
}

// One record of a record type with the four number fields.
class numberRecord {
  public:
    numberRecord() : root(newOwnedRoot()), cursor(root.get()) {
        // Takes type, offset and size in that order. All three are int16_t, so a swapped pair
        // would still compile.
        auto field = [](const char* name, int16_t type, int16_t offset, int16_t size) {
            return kymsdr::fieldSpec{
                .prompt = name, .name = name, .offset = offset, .size = size, .fieldType = type};
        };
        // The last field ends at byte 50, and 56 is the next multiple of 8, the size of the
        // double.
        kymsdr::recordTypeSpec numbers{.recSize = 56};
        numbers.fields = {field("NAME", DBF_STRING, 0, 29), field("DBL", DBF_DOUBLE, 32, 8),
                          field("FLT", DBF_FLOAT, 40, 4), field("LONG", DBF_LONG, 44, 4),
                          field("SHRT", DBF_SHORT, 48, 2)};
        kymsdr::fileBuilder file;
        file.typeNames({std::nullopt, "numbers"});
        file.recordDescriptions({std::nullopt, numbers});
        const kymsdr::byteVector bytes = file.bytes();
        // The stream reads from bytes in place, so that vector must live until fclose. The cast
        // only meets fmemopen's signature, since mode "rb" does not write.
        std::FILE* stream = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
        if (stream == nullptr || dbRead(root.get(), stream) != 0) {
            std::abort();
        }
        (void)std::fclose(stream);
        // The lookup has to come first, because dbCreateRecord is given no type, only the cursor.
        if (dbLookupRecType(cursor.get(), "numbers") != 0 ||
            dbCreateRecord(cursor.get(), "n1") != 0) {
            std::abort();
        }
    }
    // The cursor is tied to this object's own root, so the pair is not copied.
    numberRecord(const numberRecord&) = delete;
    numberRecord& operator=(const numberRecord&) = delete;

    // The returned cursor belongs to this object and stays positioned on the field, so callers may
    // put many values after one lookup, but only while the record lives.
    dbCursor* on(const char* name) {
        if (dbFindField(cursor.get(), name) != 0) {
            std::abort();
        }
        return cursor.get();
    }

  private:
    // Declared before cursor, which is constructed from root.get() and must be destroyed first.
    ownedRoot root;
    ownedCursor cursor;
};

// Each iteration stores one text, overwriting the last one in the same field, and k wraps to 0
// after the final text. The record is loaded and the field found before timing starts.
void putStrings(benchmark::State& state, const char* field, const std::vector<std::string>& texts) {
    numberRecord record;
    dbCursor* cursor = record.on(field);
    size_t k = 0;
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(dbPutString(cursor, texts[k].c_str()));
        k = (k + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void bmPutStringDouble(benchmark::State& state) {
    putStrings(state, "DBL", doubles());
}
void bmPutStringFloat(benchmark::State& state) {
    putStrings(state, "FLT", floats());
}
void bmPutStringLong(benchmark::State& state) {
    putStrings(state, "LONG", longs());
}
void bmPutStringShort(benchmark::State& state) {
    putStrings(state, "SHRT", shorts());
}

// Walks the texts in the same order and with the same wrap as putStrings, so the difference
// between the two times is the cost of the store.
void strtodOf(benchmark::State& state, const std::vector<std::string>& texts) {
    size_t k = 0;
    for ([[maybe_unused]] auto _ : state) {
        char* end = nullptr;
        benchmark::DoNotOptimize(std::strtod(texts[k].c_str(), &end));
        benchmark::DoNotOptimize(end);
        k = (k + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void strtolOf(benchmark::State& state, const std::vector<std::string>& texts) {
    size_t k = 0;
    for ([[maybe_unused]] auto _ : state) {
        char* end = nullptr;
        // Base 0 lets strtol accept the mixed forms of integerTexts: 0x1f gives 31 and 017 gives
        // 15.
        benchmark::DoNotOptimize(std::strtol(texts[k].c_str(), &end, 0));
        benchmark::DoNotOptimize(end);
        k = (k + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void bmStrtodDouble(benchmark::State& state) {
    strtodOf(state, doubles());
}
// The 7-digit texts also go through strtod, so this differs from the double case in its texts, not
// in the function called.
void bmStrtodFloat(benchmark::State& state) {
    strtodOf(state, floats());
}
void bmStrtolLong(benchmark::State& state) {
    strtolOf(state, longs());
}
void bmStrtolShort(benchmark::State& state) {
    strtolOf(state, shorts());
}

} // namespace

// Each bare conversion is registered just before its dbPutString counterpart, so the two results
// print together.
BENCHMARK(bmStrtodDouble);
BENCHMARK(bmPutStringDouble);
BENCHMARK(bmStrtodFloat);
BENCHMARK(bmPutStringFloat);
BENCHMARK(bmStrtolLong);
BENCHMARK(bmPutStringLong);
BENCHMARK(bmStrtolShort);
BENCHMARK(bmPutStringShort);
