// Writes a large, realistic short-form report: a preamble, then records of
// 10 to 40 fields each whose values hold hardware addresses, numbers,
// descriptions running on over continuation lines, and links with their
// process and maximise-severity options. With "longfield" it writes one
// record whose one field holds all the megabytes instead, as words over
// continuation lines: the longest field line the converter must hold. With
// "smallrecords" it writes many small records instead: 4 to 8 fields each,
// values of one or two short words, about a third of them a link word with
// its options, so that the work at record and field boundaries counts most.
//
//   pellum_report_gen OUTPUT_FILE MEGABYTES [longfield|smallrecords]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Small deterministic generator, so every run writes the same report.
class Random {
  public:
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_);
    }
    std::uint32_t below(std::uint32_t limit) { return next() % limit; }

  private:
    std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

const char* const recordTypes[] = {"ai", "ao", "bi", "bo", "calc", "longin", "mbbi", "stringin"};
const char* const fieldNames[] = {"DESC", "SCAN", "DTYP", "INP",  "OUT",  "FLNK", "EGU",  "EGUF",
                                  "EGUL", "HOPR", "LOPR", "HIHI", "HIGH", "LOW",  "LOLO", "HHSV",
                                  "HSV",  "LSV",  "LLSV", "PREC", "DOL",  "OMSL", "CALC", "INPA",
                                  "INPB", "INPC", "ZNAM", "ONAM", "ZSV",  "OSV",  "PINI", "PHAS",
                                  "EVNT", "PRIO", "ADEL", "MDEL", "SMOO", "LINR", "ASLO", "AOFF"};
const char* const words[] = {
    "pump",     "tank",   "level", "valve", "flow",   "pressure", "inlet",   "outlet",
    "setpoint", "alarm",  "north", "south", "heater", "cooling",  "station", "Temp\xc3\xa9rature",
    "primary",  "reserve"};
const char* const shortWords[] = {"on", "off", "1", "0.5", "Soft", "pump", "ai", "10", "mA", "low"};
const char* const linkOptions[] = {".PP.MS", ".NPP.NMS", ".PP.NMS", ".NPP.MS"};

void appendValue(std::string& out, Random& random, std::uint32_t recordCount) {
    switch (random.below(6)) {
    case 0: // a hardware address
        out +=
            "#C" + std::to_string(random.below(8)) + " S" + std::to_string(random.below(32)) + " @";
        break;
    case 1: // a link, its options joined to it or standing apart
        out += "rec" + std::to_string(random.below(recordCount + 1)) + ".VAL";
        out += random.below(2) == 0 ? "" : " ";
        out += linkOptions[random.below(4)];
        break;
    case 2: // a description that runs on over continuation lines
        for (std::uint32_t line = 0, lines = 1 + random.below(3); line < lines; ++line) {
            if (line > 0) {
                out += "\n  ";
            }
            for (std::uint32_t i = 0, n = 2 + random.below(5); i < n; ++i) {
                out += (i == 0 ? "" : " ");
                out += words[random.below(sizeof words / sizeof *words)];
            }
        }
        break;
    case 3: // a number
        out += std::to_string(random.below(100000)) + "." + std::to_string(random.below(100));
        break;
    case 4: // a choice
        out += words[random.below(sizeof words / sizeof *words)];
        break;
    default: // no value at all
        out.pop_back();
        break;
    }
}

// A small record's value: one or two short words, or a link with options.
void appendSmallValue(std::string& out, Random& random, std::uint32_t recordCount) {
    if (random.below(3) == 0) {
        out += 'r';
        out += std::to_string(random.below(recordCount + 1));
        out += ".VAL";
        out += random.below(2) == 0 ? "" : " ";
        out += linkOptions[random.below(4)];
        return;
    }
    for (std::uint32_t i = 0, n = 1 + random.below(2); i < n; ++i) {
        out += (i == 0 ? "" : " ");
        out += shortWords[random.below(sizeof shortWords / sizeof *shortWords)];
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool longField = argc == 4 && std::string(argv[3]) == "longfield";
    const bool smallRecords = argc == 4 && std::string(argv[3]) == "smallrecords";
    if (argc != 3 && !longField && !smallRecords) {
        (void)std::fprintf(stderr, "usage: %s output_file megabytes [longfield|smallrecords]\n",
                           argv[0]);
        return 1;
    }
    const std::uint64_t target = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        (void)std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    Random random;
    std::string out = "  KYM SHORT FORM REPORT\n  generated for the converter benchmark\n\f\n";
    std::uint64_t written = 0;
    bool complete = true;
    if (longField) {
        out += "PV: rec0 Type: ai\nDESC";
        while (written + out.size() < target) {
            out += random.below(8) == 0 ? "\n  " : " ";
            out += words[random.below(sizeof words / sizeof *words)];
            if (out.size() > (1u << 20)) {
                complete = complete && std::fwrite(out.data(), 1, out.size(), file) == out.size();
                written += out.size();
                out.clear();
            }
        }
        out += "\n$$end\n";
    }
    for (std::uint32_t record = 0; !longField && written + out.size() < target; ++record) {
        out += "PV: rec" + std::to_string(record) +
               " Type: " + recordTypes[random.below(sizeof recordTypes / sizeof *recordTypes)];
        out += random.below(4) == 0 ? " 1\n" : "\n";
        const std::uint32_t fields = smallRecords ? 4 + random.below(5) : 10 + random.below(31);
        for (std::uint32_t i = 0; i < fields; ++i) {
            out += fieldNames[(i + random.below(3)) % (sizeof fieldNames / sizeof *fieldNames)];
            out += ' ';
            if (smallRecords) {
                appendSmallValue(out, random, record);
            } else {
                appendValue(out, random, record);
            }
            out += '\n';
        }
        out += random.below(8) == 0 ? "\f\n" : "$$end\n";
        if (out.size() > (1u << 20)) {
            complete = complete && std::fwrite(out.data(), 1, out.size(), file) == out.size();
            written += out.size();
            out.clear();
        }
    }
    complete = complete && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !complete) {
        (void)std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
