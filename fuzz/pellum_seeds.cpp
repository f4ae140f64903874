// Writes seed reports for the report converter's fuzz target into the
// directory given as the argument. Each seed starts with the byte that
// chooses how the fuzz target cuts the input into reads.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace std::string_literals;

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    // A complete record head with its newline, so a seed that starts with it continues directly
    // with field lines.
    const std::string head = "PV: r1 Type: ai\n";
    // The s suffix keeps the text after an embedded NUL, which a plain literal converted to a
    // string would lose. The words in longest and overflow differ by one byte, 16381 against
    // 16382.
    const std::vector<std::pair<std::string, std::string>> seeds = {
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
    const std::string directory = argv[1];
    // Zero makes the fuzz target offer the first seed's report without cutting it into smaller
    // reads.
    unsigned char schedule = 0;
    for (const auto& [name, report] : seeds) {
        std::string path = directory;
        path += '/';
        path += name;
        // Binary mode keeps the carriage returns, NULs and high bytes of the reports as they are.
        std::ofstream out(path, std::ios::binary);
        out.put(static_cast<char>(schedule));
        out << report;
        // Wraps modulo 256, giving 0, 11, 162, 117 and so on. In the target, 11 means reads of at
        // most 12 bytes and 162, with bit 0x80 set, at most 9000. The byte depends on a seed's
        // place in the list, so inserting one changes those after it.
        schedule = static_cast<unsigned char>(schedule * 37 + 11);
        if (!out) {
            (void)std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
