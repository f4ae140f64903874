// What the conversion programs would make of the file under inspection: for
// each program whose refusal the file alone decides, whether it refuses the
// file and why, decided by the programs' own functions.
#pragma once

#include "dbFileWalk.h"

#include <cstdint>
#include <string>
#include <vector>

// quernel's verdict for one record type.
struct recordTypeCheck {
    std::string name;    // as quernel is given it; "dbCommon" for the common fields
    std::string refusal; // as quernel prints it; empty when it would go on to the header
};

struct programCheck {
    const char* program = "";         // darrow, tobrin, mevask or quernel
    std::vector<std::string> reasons; // as the program prints them; none when it converts
    // quernel: dbCommon, then every record type the file names, in its order.
    std::vector<recordTypeCheck> recordTypes;
    bool refuses() const { return !reasons.empty(); }
};

// The four programs in the order darrow, tobrin, mevask, quernel, for the
// file at path whose bytes were walked. A file the reader refuses is refused
// by each of them with the reader's status, as their report line gives it
// after the source ("S_sdr_badMagic (32899079): dbRead").
std::vector<programCheck> checkPrograms(const std::string& path, const std::vector<uint8_t>& bytes,
                                        const dbFileWalk& walk);
