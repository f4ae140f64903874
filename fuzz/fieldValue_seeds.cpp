// Writes seeds for the field value fuzz target into the directory given as
// the argument: for every field of its record type the texts that field takes
// and a few it refuses, and for the link fields every link text form under
// the link type it belongs to. Each seed is the field's number, the link type
// and the text.
#include "fieldValueSite.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct linkText {
    uint8_t linkType;
    const char* text;
};

const linkText linkTexts[] = {
    {0, "12.5"},
    {0, ""},
    {0, "recA.VAL PP MS"},
    {1, "recA.DES NPP NMS"},
    {1, "-1.5e-3"},
    {1, "inf"},
    {2, "#C3 S7 @abc def"},
    {2, "#C3"},
    {3, "#B1 C2 N3 A4 F5 @prm"},
    {4, "#L1 A2 C3 S4 F1 @x"},
    {4, "#L1 A2 C3 S4 @Fast"},
    {5, "#L1 A22 @cmd"},
    {6, "#L300 N-1 P256 S4 @b"},
    {12, "  @abc def "},
    {13, "#L1 B2 G3 @g"},
    {14, "#R1 M2 D3 E4"},
    {15, "#V1 C2 S3 @p"},
    {15, "#V5 S3 @Crate"},
    {15, "#V5 S3 @p"},
    {10, "anything"},
    {17, "#C1 S2"},
};

const char* valueTexts[] = {
    "",         "0",
    "-1",       "300",
    "0x1F",     "010",
    "12abc",    "99999999999",
    "1.5",      "1e400",
    "nan",      "-inf",
    "0x1p3",    "Event",
    "1 second", "LINEAR",
    "MINOR",    "dev2",
    "dev15",    "A+B*2",
    "A+",       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
};

bool writeSeed(const std::string& path, uint8_t field, uint8_t linkType, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(field));
    out.put(static_cast<char>(linkType));
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s seed_directory\n", argv[0]);
        return 1;
    }
    const std::string directory = argv[1];
    const std::vector<fieldValueSite::fieldOf>& fields = fieldValueSite::fields();
    int written = 0;
    bool ok = true;
    for (size_t index = 0; index < fields.size(); ++index) {
        const fieldValueSite::fieldOf& field = fields[index];
        const auto number = static_cast<uint8_t>(index);
        const bool isLink =
            field.type == DBF_INLINK || field.type == DBF_OUTLINK || field.type == DBF_FWDLINK;
        std::vector<std::pair<uint8_t, std::string>> texts;
        if (isLink) {
            for (const linkText& link : linkTexts) {
                texts.emplace_back(link.linkType, link.text);
            }
            texts.emplace_back(1, std::string(79, 'r'));
            texts.emplace_back(1, std::string(80, 'r'));
        } else {
            for (const char* text : valueTexts) {
                texts.emplace_back(0, text);
            }
            texts.emplace_back(0, std::string(160, 's'));
        }
        for (const auto& [linkType, text] : texts) {
            const std::string path = directory + "/" + field.name + "-" + std::to_string(written++);
            ok = writeSeed(path, number, linkType, text) && ok;
        }
    }
    if (!ok) {
        (void)std::fprintf(stderr, "cannot write the seeds into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
