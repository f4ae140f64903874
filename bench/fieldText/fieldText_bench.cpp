// Real numbers to text: formatReal and dbGetFieldText on a mix of doubles and
// floats, beside snprintf("%.14g") of the same values in the same run.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// A fixed mix of what sites hold: small integers, plain decimals, values
// near a carry, and very large or small magnitudes that take the exponential form.
std::vector<double> doubleMix() {
    // The fixed seed makes each call in one build return the same 1024 values, so floatMix() holds
    // the numbers of doubles() narrowed to float.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    values.reserve(1024);
    // Each pass adds exactly one value, so i and the size move in step and each of the eight kinds
    // gets 1024 / 8 = 128 values.
    for (int i = 0; values.size() < 1024; ++i) {
        switch (i % 8) {
        case 0:
            values.push_back(std::floor(unit(random) * 1000.0)); // integer
            break;
        case 1:
            // A draw of 0.123456 becomes 12345.6, rounds to 12346 and ends as 123.46.
            values.push_back(std::round(unit(random) * 1e5) / 100.0); // two decimals
            break;
        case 2:
            values.push_back(unit(random) * 10.0 - 5.0); // full precision
            break;
        case 3:
            // With 57 added, 57.29999999999999 cut to 14 digits rounds up through its run of nines
            // to 57.3.
            values.push_back(0.29999999999999 + std::floor(unit(random) * 100.0)); // carry
            break;
        case 4:
            values.push_back(unit(random) * 1e12); // exponential, large
            break;
        case 5:
            values.push_back(unit(random) * 1e-5); // exponential, small
            break;
        case 6:
            values.push_back(-unit(random) * 1e3);
            break;
        default:
            // The divisor runs from 1 to 50 and is never zero: 1/4 ends early, while 1/3 fills all
            // the digits.
            values.push_back(1.0 / (1.0 + std::floor(unit(random) * 50.0)));
            break;
        }
    }
    return values;
}

std::vector<float> floatMix() {
    std::vector<float> values;
    for (double value : doubleMix()) {
        values.push_back(static_cast<float>(value));
    }
    return values;
}

const std::vector<double>& doubles() {
    // Built once, on the first call. The benchmarks call this for an argument, so the building
    // happens before their timed loop.
    static const std::vector<double> values = doubleMix();
    return values;
}
const std::vector<float>& floats() {
    static const std::vector<float> values = floatMix();
    return values;
}

// One record type with a float and a double field, and one record of it.
struct benchSite {
    benchSite() {
        kymsdr::recordTypeSpec type{.recSize = 48};
        type.fields = {
            kymsdr::fieldSpec{.name = "NAME", .offset = 0, .size = 29, .fieldType = DBF_STRING},
            kymsdr::fieldSpec{.name = "FLT", .offset = 32, .size = 4, .fieldType = DBF_FLOAT},
            kymsdr::fieldSpec{.name = "DBL", .offset = 40, .size = 8, .fieldType = DBF_DOUBLE}};
        kymsdr::fileBuilder file;
        // Both lists start with an empty entry, so "bench" and its description share index 1, the
        // value given to recTypeIndex below.
        file.typeNames({std::nullopt, "bench"});
        file.recordDescriptions({std::nullopt, type});
        std::FILE* stream = kymsdr::openStream(file.bytes());
        if (stream == nullptr || dbRead(root.get(), stream) != 0) {
            (void)std::fprintf(stderr, "the benchmark's site does not load\n");
            std::exit(1);
        }
        (void)std::fclose(stream);
        // The type is chosen by index before dbCreateRecord, which is passed only the cursor and
        // the record's name.
        cursor->recTypeIndex = 1;
        if (dbCreateRecord(cursor.get(), "bench1") != 0) {
            std::exit(1);
        }
    }
    uint8_t* select(const char* field) {
        // Leaves the cursor on the field, so that dbGetFieldText reads the same bytes the caller
        // writes through the returned pointer.
        if (dbFindField(cursor.get(), field) != 0 || cursor->fieldData == nullptr) {
            std::exit(1);
        }
        return cursor->fieldData;
    }

    // Must stay above cursor: members are initialised in this order and the cursor is made from
    // root.get(). Destruction runs the other way, cursor first.
    ownedRoot root = newOwnedRoot();
    ownedCursor cursor{root.get()};
};

template <typename T>
void runFormatReal(benchmark::State& state, const std::vector<T>& values, int32_t kind) {
    char text[FORMAT_REAL_SIZE];
    for (auto _ : state) {
        for (T value : values) {
            formatReal(value, text, kind);
            // Nothing reads the text, so this keeps the formatting from being optimised away.
            benchmark::DoNotOptimize(text);
        }
    }
    // One iteration covers the whole list, so the item rate is per number, not per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

// Floats are widened and printed at 14 digits too, so 0.1f gives 0.10000000149012.
template <typename T> void runSnprintf(benchmark::State& state, const std::vector<T>& values) {
    char text[FORMAT_REAL_SIZE];
    for (auto _ : state) {
        for (T value : values) {
            (void)std::snprintf(text, sizeof text, "%.14g", static_cast<double>(value));
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

template <typename T>
void runFieldText(benchmark::State& state, const std::vector<T>& values, const char* field) {
    benchSite site;
    uint8_t* data = site.select(field);
    for (auto _ : state) {
        for (T value : values) {
            // Copies 4 or 8 raw bytes, so T must match the field: a double sent to "FLT" would run
            // past its 4 bytes.
            std::memcpy(data, &value, sizeof value);
            benchmark::DoNotOptimize(dbGetFieldText(site.cursor.get()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void formatRealDouble(benchmark::State& state) {
    runFormatReal(state, doubles(), DOUBLE_PRECISION);
}
void formatRealFloat(benchmark::State& state) {
    runFormatReal(state, floats(), FLOAT_PRECISION);
}
void snprintfDouble(benchmark::State& state) {
    runSnprintf(state, doubles());
}
void snprintfFloat(benchmark::State& state) {
    runSnprintf(state, floats());
}
void fieldTextDouble(benchmark::State& state) {
    runFieldText(state, doubles(), "DBL");
}
void fieldTextFloat(benchmark::State& state) {
    runFieldText(state, floats(), "FLT");
}

BENCHMARK(formatRealDouble);
BENCHMARK(snprintfDouble);
BENCHMARK(fieldTextDouble);
BENCHMARK(formatRealFloat);
BENCHMARK(snprintfFloat);
BENCHMARK(fieldTextFloat);

} // namespace
