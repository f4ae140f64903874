// Verification of the suite's outputs: each written file is read back with
// the ASCII reader and what it says is compared with what it came from, the
// binary definition file (through its loaded root), a record type's C header,
// or a short-form report. The comparisons derive what each output must say
// from the conversion rules themselves and call none of the writers, so a
// fault of a writer shows up here instead of passing on both sides.
//
//   ownedRoot root = ...;                                // dbRead of the site's file
//   verification menu = verifyMenuFile(*root, 1, text);  // menuScan.dbd
//   for (const difference& d : menu.differences) {
//       std::puts(differenceText(d).c_str());
//   }
//
// One call per output; each takes the output's whole text. A file that does
// not read back is one difference at the line where reading stopped. Entries
// that the conversion rules leave out (an empty driver entry, a support module
// without a device choice) are expected to be absent. What cannot be carried
// by the new language faithfully (a quote, backslash or control character in a
// text, two choices with one identifier, a name that is no bare word, a
// mapping that merges distinct source values) is a difference even when the
// file is exactly what the programs write: the site learns of it here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct dbRoot;

namespace verify {

// One thing an output says differently from its source.
struct difference {
    std::string file;    // the output's file name
    uint32_t line = 0;   // line in it, from 1; 0 for the file as a whole
    std::string item;    // what is compared ("field VAL of ai: promptgroup")
    std::string source;  // what the source holds
    std::string written; // what the file holds

    bool operator==(const difference&) const = default;
};

// The outcome of verifying one output.
struct verification {
    std::string file;                    // the output's file name
    std::vector<difference> differences; // in the order found, empty when verified

    [[nodiscard]] bool verified() const { return differences.empty(); }
};

// "menuScan.dbd:4: menu menuScan choice 2 identifier: source menuScanI_O_Intr,
// file menuScanIO"; the line part is left out for line 0.
std::string differenceText(const difference& found);

// A global menu file with global menu menuIndex (0 to 10) of root. fileName
// defaults to the menu's name followed by ".dbd".
verification verifyMenuFile(const dbRoot& root, int menuIndex, std::string_view text,
                            std::string_view fileName = {});

// The global menu index of a menu file name ("menuScan.dbd" gives 1), or -1.
int globalMenuOfFile(std::string_view fileName);

// device.dbd with the device choices and device support of root.
verification verifyDeviceFile(const dbRoot& root, std::string_view text,
                              std::string_view fileName = "device.dbd");

// driver.dbd with the driver table of root.
verification verifyDriverFile(const dbRoot& root, std::string_view text,
                              std::string_view fileName = "driver.dbd");

// <recordType>Record.dbd, or dbCommon.dbd when recordType is exactly
// "dbCommon", with the record type's description and menus in root and the
// bytes of its C header (read only for fields without access). fileName
// defaults to the name the generator gives the output.
verification verifyRecordTypeFile(const dbRoot& root, std::string_view recordType,
                                  std::string_view header, std::string_view text,
                                  std::string_view fileName = {});

// A database file with the bytes of the short-form report it was converted from.
verification verifyDatabaseFile(std::string_view report, std::string_view text,
                                std::string_view fileName);

} // namespace verify
