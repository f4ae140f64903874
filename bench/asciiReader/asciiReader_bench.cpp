// The ASCII reader on a database file of about 100 MB, laid out as the report
// converter writes one: records of ten to twenty fields, names with colons,
// values of links, numbers, menu choices and descriptions. Bytes per second
// is the figure; the records read are counted so that the work is checked.
#include "dbAsciiReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// The text is built on the first call, by the initialiser of the static, and later calls hand back
// the same string, so repeated runs of the benchmark parse identical bytes.
const std::string& largeDatabase() {
    static const std::string text = [] {
        constexpr std::size_t targetSize = 100U << 20;
        static const char* const types[] = {"ai", "ao", "bi", "bo", "calc"};
        static const char* const fields[] = {"DESC", "SCAN", "DTYP", "INP",  "OUT",  "LINR",
                                             "EGUF", "EGUL", "EGU",  "HIGH", "HSV",  "HIHI",
                                             "HHSV", "PREC", "FLNK", "CALC", "ZNAM", "ONAM"};
        static const char* const values[] = {"Tank 1 level, measured at the outlet",
                                             "1 second",
                                             "VME ADC 12 bit",
                                             "#C3 S7 @",
                                             "pump1.VAL PP MS",
                                             "LINEAR",
                                             "250.0",
                                             "-10",
                                             "degC",
                                             "MINOR",
                                             "A*0.5+B",
                                             ""};
        // The seed is fixed and the standard lays down the engine's sequence; taking remainders of
        // it, not a library distribution, keeps the text the same across standard libraries.
        std::mt19937 random(20240611);
        std::string out;
        // Size is tested only between records, so the last one runs past the target; the spare
        // 4096 bytes hold it without a reallocation.
        out.reserve(targetSize + 4096);
        char line[160];
        for (unsigned record = 0; out.size() < targetSize; ++record) {
            (void)std::snprintf(line, sizeof line, "\trecord(%s,\"area%u:device%u:signal\") {\n",
                                types[record % 5], record / 100, record);
            // The record number in the name keeps names unique: record 1234 is a calc called
            // area12:device1234:signal.
            out += line;
            const unsigned count = 10 + random() % 11;
            // Names are taken in turn from a start that moves with the record, wrapping after 18:
            // record 17 begins with ONAM, then DESC. With 19 or 20 fields the first names come
            // round again. Values are drawn without regard to the field.
            for (unsigned field = 0; field < count; ++field) {
                (void)std::snprintf(line, sizeof line, "\t\tfield(%s,\"%s\")\n",
                                    fields[(record + field) % 18], values[random() % 12]);
                out += line;
            }
            out += "\t}\n";
        }
        out += "\n";
        return out;
    }();
    return text;
}

void readLargeDatabase(benchmark::State& state) {
    // Fetched ahead of the loop so that building the text is not timed.
    const std::string& text = largeDatabase();
    std::size_t records = 0;
    for ([[maybe_unused]] auto _ : state) {
        // The result lives for one iteration, so destroying it counts in the time as well.
        const asciiReadResult result = readAsciiDefinition(text, "large.db");
        if (!result.ok()) {
            state.SkipWithError(result.error().text().c_str());
            return;
        }
        records = result.file().records().size();
        benchmark::DoNotOptimize(records);
    }
    // The total over all iterations, from which the library derives bytes per second; UseRealTime
    // bases that rate on wall time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["records"] = static_cast<double>(records);
    state.counters["megabytes"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(readLargeDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
