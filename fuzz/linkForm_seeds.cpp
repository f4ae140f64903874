// Writes seeds for the link form fuzz target into the directory given as the
// argument: one link of every link type with a plausible address, and texts
// for its lines (numbers in every base, a rejected number, long parameters).
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The members are in the order main writes them: link type at byte 0, forty address bytes at 1 to
// 40, options at 41, then the lines. The link form fuzz target reads this same layout, so a change
// must be made in both.
struct seed {
    const char* name;
    uint8_t linkType;
    std::vector<std::pair<int, std::string>> address; // byte offset in the link, bytes
    uint8_t options;
    std::string lines;
};

// Packs each value as two bytes, low byte first, so -4 becomes fc ff. Masking after the shift
// keeps a negative value's sign bits out of the second byte.
std::string shorts(std::initializer_list<int16_t> values) {
    std::string bytes;
    for (int16_t value : values) {
        bytes.push_back(static_cast<char>(value & 0xff));
        bytes.push_back(static_cast<char>((value >> 8) & 0xff));
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    const std::string longText(40, 'p');
    // Options 0x40 selects the record with OUT, and 0x80 | 3 changes the link to type 3 once its
    // form exists. The split literals in bitbus and bbgpib stop a hex escape from taking the
    // following b as another digit.
    const std::vector<seed> seeds = {
        {"constant", 0, {{8, std::string("\0\0\0\0\0\0\x04@", 8)}}, 0, "1.5e3"},
        {"pv", 1, {{8, shorts({1, 0}) + "rec"}, {44, "VAL "}}, 0, "other\nVAL\nyes\nNay"},
        {"pvLongName", 1, {{12, std::string(32, 'n')}}, 0, longText + "\nEGULX\nNo\n"},
        {"vme", 2, {{8, shorts({1, 2}) + "S3"}}, 0, "0x10\n010\nparm"},
        {"camac", 3, {{8, shorts({1, 2, 3, 4, 5}) + "cp"}}, 0, "1\n2\n3\n4\n5\n" + longText},
        {"ab", 4, {{8, shorts({1, 2, 3, 4, 1}) + "ap"}}, 0, "1\n12 \n3\n4\nNo\nap"},
        {"gpib", 5, {{8, shorts({7, 8}) + "gp"}}, 0, "-3\n99999999999\ngp"},
        {"bitbus",
         6,
         {{8, "\x01\xc8\x7f\xff"
              "bp"}},
         0,
         "1\n200\n-56\n0x1ff\nbp"},
        {"db", 10, {}, 0, "1\n2"},
        {"inst", 12, {{8, "@inst"}}, 0, longText},
        {"bbgpib",
         13,
         {{8, "\x01\x02\x82\x00"
              "bb"}},
         0,
         "1\n2\n3\nbb"},
        {"rf", 14, {{10, shorts({1, 2, 3, -4})}}, 0, "1\n2\n3\n-4"},
        {"vxiStatic", 15, {{8, shorts({1, 3, 4, 9, 5}) + "vp"}}, 0, "No\n\n\n9\n5\nvp"},
        {"vxiDynamic", 15, {{8, shorts({0, 3, 4, 9, 5}) + "vp"}}, 0, "Yes\n3\n4\n\n5\nvp"},
        {"outOnly", 2, {{8, shorts({4, 5}) + "out"}}, 0x40, "4\n5\nout"},
        {"retyped", 2, {{8, shorts({1, 2})}}, 0x80 | 3, "1\n2\n3\n4\n5\n6"},
        {"unknownType", 200, {}, 0, "1"},
    };
    const std::string directory = argv[1];
    for (const seed& s : seeds) {
        // Bytes that no address entry covers stay zero, so db and unknownType get an all-zero
        // address.
        std::array<char, 48> link{};
        for (const auto& [offset, bytes] : s.address) {
            // The second test clips an entry at the link's end. In pv, four bytes at offset 44
            // fill 44 to 47 exactly.
            for (size_t k = 0; k < bytes.size() && offset + k < link.size(); ++k) {
                link[offset + k] = bytes[k];
            }
        }
        std::ofstream out(directory + "/" + s.name, std::ios::binary);
        out.put(static_cast<char>(s.linkType));
        // Address offsets count from the start of the link, but its first eight bytes are not
        // written, so offset 8 lands at file byte 1.
        out.write(link.data() + 8, 40);
        out.put(static_cast<char>(s.options));
        out << s.lines;
        // A failed open leaves the stream failed through the later writes, so one test here also
        // catches a missing directory.
        if (!out) {
            (void)std::fprintf(stderr, "cannot write seed %s\n", s.name);
            return 1;
        }
    }
    return 0;
}
