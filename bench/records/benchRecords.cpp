/*
 * Supplies benchmarks with a record type, sample records of it, and readings of memory and time. A
 * caller takes the builder from definitions(), adds images made by recordImage() and writes the
 * file. The two share one byte layout, held as plain offsets in both, so a field moved in one must
 * move in the other.
 */
#include "benchRecords.h"

#include "dbStaticLib.h"

#include <cstdio>
#include <optional>

namespace benchRecords {

namespace {

kymsdr::fieldSpec field(const char* name, int16_t type, int16_t offset, int16_t size,
                        int16_t promptGroup, kymsdr::initialBytes initial = {}) {
    return kymsdr::fieldSpec{.prompt = name,
                             .name = name,
                             .offset = offset,
                             .size = size,
                             .fieldType = type,
                             .promptGroup = promptGroup,
                             .initial = initial};
}

} // namespace

kymsdr::fileBuilder definitions() {
    kymsdr::recordTypeSpec ai{.recSize = recordSize};
    // Each field starts where the one before ends, the link at 72 with 48 bytes leading to HOPR at
    // 120, and the doubles fall on multiples of 8.
    ai.fields = {field("NAME", DBF_STRING, 0, 29, 1),
                 field("DESC", DBF_STRING, 29, 29, 1),
                 field("SCAN", DBF_MENU_GLOBAL, 58, 2, 2, kymsdr::initialUshort(0)),
                 field("DTYP", DBF_DEVICE, 60, 2, 3),
                 field("PREC", DBF_SHORT, 62, 2, 4, kymsdr::initialShort(2)),
                 field("VAL", DBF_DOUBLE, 64, 8, 0),
                 field("INP", DBF_INLINK, 72, 48, 3),
                 field("HOPR", DBF_DOUBLE, 120, 8, 6, kymsdr::initialDouble(100)),
                 field("LOPR", DBF_DOUBLE, 128, 8, 6),
                 field("HYST", DBF_FLOAT, 136, 4, 7),
                 field("PINI", DBF_UCHAR, 140, 1, 7)};
    kymsdr::fileBuilder file;
    // The three tables are matched by position: each leaves entry 0 empty, so ai, its description
    // and its device choices all stand at index 1.
    file.typeNames({std::nullopt, "ai"});
    file.recordDescriptions({std::nullopt, ai});
    file.deviceChoices({std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{2, "VME"},
                                                            kymsdr::devChoiceSpec{0, "Soft"}}});
    return file;
}

// Offsets 29, 64 and 72 are DESC, VAL and INP above. Serial 33 gives a VAL of 16.5 and a link with
// 33 % 32 = 1.
kymsdr::byteVector recordImage(const std::string& name, int serial) {
    return kymsdr::recordImage(recordSize)
        .name(name)
        .text(29, "benchmark record", 29)
        .f64(64, serial * 0.5)
        .link(72, kymsdr::vmeLink(1, static_cast<int16_t>(serial % 32), "x"))
        .bytes();
}

// The kernel's high-water mark for the whole process: it covers everything run before the call,
// not one step. The result is -1 when the file cannot be opened or has no such line.
long peakKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // Other lines fail on the literal prefix and leave kib untouched.
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            break;
        }
    }
    (void)std::fclose(status);
    return kib;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace benchRecords
