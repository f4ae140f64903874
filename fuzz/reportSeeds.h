// Short-form reports that reach every part of the report grammar, the
// common seeds of the fuzz targets that read reports.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Each seed as (name, report).
inline std::vector<std::pair<std::string, std::string>> reportSeeds() {
    using namespace std::string_literals;
    // Ends with its line feed, so text appended to it starts on a fresh line; as a std::string it
    // also lets + join the literals below.
    const std::string head = "PV: r1 Type: ai\n";
    // Seeds with an embedded NUL need the s suffix, since a plain literal converted to std::string
    // would stop at \0; on adjacent literals one suffix covers the whole run. The DESC lines of
    // the last two seeds are 5 + 16381 = 16386 and 5 + 16382 = 16387 bytes before the line feed,
    // one byte apart.
    return {
        {"tanks", "  SHORT FORM REPORT OF TANKS\n\f\nPV: tank1_level Type: meter 1\n"
                  "DTYP \"raw input\"\nINP #C0 S4 @\nLINR\nEGUL 0\nEGUH 100\n$$end\n"
                  "PV: tank1_alarm Type: alarm\nINP tank1_level.VAL.NPP.NMS\n"
                  "OUT pump1.VAL .PP.MS\nVAL level is\n  above limit\n\f\n"},
        {"links", head + "INP a.PP.NMS b.NPP.MS\nOUT x .NPP.NMS\n  y.PP.MS\r\n$$end\r\n\f"},
        {"separators", "PV: a\0b Type: `ai` \"x\"\n\\DTYP\x7f\x01 v\n$$end"s},
        {"accented", head + "DESC Temp\xc3\xa9rature \xc3\xa9tat\n\xc3\x89TAT\n$$end\n"},
        {"recordBoundaries",
         head + "A x\n$$end\nPV: r2 Type: bo 1\r\nB\n\f\nPV: \"r3\" Type: ai\nC y\n"
                "$$end\nPV: r4\0 Type: ai\nD\n$$end\nPV: r5 Type: ai\fE\n"s},
        {"errorInHead", "PV: r1 Type:\n$$end\n"},
        {"errorAfterTrailer", head + "A\n$$end\n\fPV: r2 Type: ai\n"},
        {"longest", head + "DESC " + std::string(16381, 'w') + "\n$$end\n"},
        {"overflow", head + "DESC " + std::string(16382, 'w') + "\n$$end\n"},
    };
}
