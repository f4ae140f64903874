// Writes the sample site: a binary definition file with five record types,
// the eleven global menus, the conversion menu, record type menus, device
// choices with their support modules, a driver table, a named table, a
// summary and a few records. With a second argument it also writes the C
// header of every record type and of the common fields into that directory.
//
//   makeSite <out.kymsdr> [<header directory>]
#include "kymsdrBuilder.h"
#include "siteModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace site {

namespace {

// Gives the bytes a field takes in the record, from its type alone wherever the type fixes it.
// LONG and ULONG take 4 bytes whatever the size of long on the machine running this program, so
// sizeof must not replace these numbers.
int16_t naturalSize(const siteField& field) {
    switch (field.fieldType) {
    case CHAR:
    case UCHAR:
        return 1;
    case SHORT:
    case USHORT:
    case ENUM:
    case MENU_GLOBAL:
    case MENU_CONVERT:
    case MENU_RECORD:
    case DEVICE:
        return 2;
    case LONG:
    case ULONG:
    case FLOAT:
        return 4;
    case DOUBLE:
        return 8;
    case INLINK:
    case OUTLINK:
    case FWDLINK:
        return static_cast<int16_t>(kymsdr::linkValueSize);
    default:
        return field.size; // texts and no-access fields give theirs
    }
}

// The result is a divisor in layOut, so it must not be 0. Types left to the default case align to
// their own size, 2 or 4.
size_t alignmentOf(const siteField& field, int16_t size) {
    switch (field.fieldType) {
    case STRING:
    case CHAR:
    case UCHAR:
        return 1;
    case DOUBLE:
    case INLINK:
    case OUTLINK:
    case FWDLINK:
        return 8; // a link value holds a double
    case NOACCESS:
        // A no-access field may be a pointer, a structure or plain bytes, and only its size tells
        // them apart here: 4 or 184 bytes align to 4, a single pad byte goes anywhere.
        return size % 4 == 0 ? 4 : 1;
    default:
        return static_cast<size_t>(size);
    }
}

// The C type of a field followed by the tabs that line the member names up.
std::string cTypeOf(const siteField& field) {
    // A type given by the field itself is used unchanged, so it must bring its own tabs, and a '*'
    // at its end if it is a pointer.
    if (field.cType != nullptr) {
        return field.cType;
    }
    // Stands for the types the switch does not name, among them USHORT, ENUM, the menus and
    // DEVICE, which are all stored as 2-byte numbers.
    const char* type = "unsigned short";
    switch (field.fieldType) {
    case STRING:
    case CHAR:
        type = "char";
        break;
    case UCHAR:
        type = "unsigned char";
        break;
    case SHORT:
        type = "short";
        break;
    case LONG:
        type = "long";
        break;
    case ULONG:
        type = "unsigned long";
        break;
    case FLOAT:
        type = "float";
        break;
    case DOUBLE:
        type = "double";
        break;
    case INLINK:
    case OUTLINK:
    case FWDLINK:
        type = "struct link";
        break;
    default:
        break;
    }
    // Member names start two tab stops after the type begins: "double" has 6 characters and needs
    // two tabs, "struct link" has 11 and needs one.
    return std::string(type) + (std::strlen(type) < 8 ? "\t\t" : "\t");
}

// Makes one header line from a field. NAME with size 29 becomes "char", two tabs, "name[29];" and
// the prompt as a comment.
std::string declarationOf(const siteField& field, int16_t size) {
    std::string member = field.name;
    std::transform(member.begin(), member.end(), member.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string type = cTypeOf(field);
    // A pointer type ends in '*'. Its size is that of the pointer, so it must not become an array
    // length.
    const bool pointer = !type.empty() && type.back() == '*';
    // rfind with position 0 tests for a prefix. It lets a no-access field with a char type become
    // an array, while "unsigned char" does not match.
    const bool characters = field.fieldType == STRING || type.rfind("char", 0) == 0;
    if (characters && !pointer && size > 1) {
        // Appended piece by piece: "[" + text trips a false -Wrestrict of GCC 12 at -O3.
        member += '[';
        member += std::to_string(size);
        member += ']';
    }
    return "\t" + type + member + ";\t/*" + (field.isPad ? "Created Pad" : field.prompt) + "*/";
}

} // namespace

// Places the fields in the given order and returns the record size through recSize. An offset
// depends only on the fields before it, so a shared leading list, such as the common fields, gets
// the same offsets in every record type. Offsets and size are narrowed to int16_t, which limits a
// record to 32767 bytes.
std::vector<placedField> layOut(const std::vector<siteField>& fields, int16_t& recSize) {
    std::vector<placedField> placed;
    size_t next = 0;
    for (const siteField& field : fields) {
        // Stops the program rather than writing a field whose prompt exceeds 23 characters or
        // whose name exceeds 4.
        if (std::strlen(field.prompt) > 23 || std::strlen(field.name) > 4) {
            (void)std::fprintf(stderr, "makeSite: field %s: name or prompt too long\n", field.name);
            std::exit(1);
        }
        const int16_t size = naturalSize(field);
        const size_t alignment = alignmentOf(field, size);
        // Rounds up to the next multiple of the alignment: 87 with alignment 2 gives 88, and 88
        // stays 88. In the common fields, pad0 fills byte 87 and scan follows at 88.
        next = (next + alignment - 1) / alignment * alignment;
        kymsdr::fieldSpec described{.prompt = field.prompt,
                                    .name = field.name,
                                    .offset = static_cast<int16_t>(next),
                                    .size = size,
                                    .special = field.specialCode,
                                    .fieldType = field.fieldType,
                                    .ppFlag = field.ppFlag,
                                    .menuIndex = field.menuIndex,
                                    .hexBase = field.hexBase,
                                    .promptGroup = field.promptGroup,
                                    .interest = field.interestLevel,
                                    .accessLevel = field.accessLevel,
                                    .initial = field.initialValue};
        placed.push_back({described, declarationOf(field, size)});
        next += static_cast<size_t>(size);
    }
    // Rounds the end up to a multiple of 8, the largest alignment in use: 1001 becomes 1008, so
    // records laid end to end keep their doubles aligned.
    recSize = static_cast<int16_t>((next + 7) / 8 * 8);
    return placed;
}

} // namespace site

namespace {

using kymsdr::textList;
using std::nullopt;

// The eleven global menus, by global menu index.
const kymsdr::menuList globalMenus = {
    textList{"NO", "YES"},
    textList{"Passive", "Event", "I/O Intr", "10 second", "5 second", "2 second", "1 second",
             ".5 second", ".2 second", ".1 second"},
    textList{"NO ALARM", "MINOR", "MAJOR", "INVALID"},
    textList{"NO ALARM", "READ",  "WRITE",       "HIHI",        "HIGH",    "LOLO",
             "LOW",      "STATE", "COS",         "COMM",        "TIMEOUT", "HWLIMIT",
             "CALC",     "SCAN",  "LINK",        "SOFT",        "BAD_SUB", "UDF",
             "DISABLE",  "SIMM",  "READ_ACCESS", "WRITE_ACCESS"},
    textList{"CHAR", "UCHAR", "SHORT", "USHORT", "LONG", "ULONG", "FLOAT", "DOUBLE"},
    textList{"supervisory", "closed_loop"},
    textList{"NO CONVERSION", "LINEAR"},
    textList{"STRING", "CHAR", "UCHAR", "SHORT", "USHORT", "LONG", "ULONG", "FLOAT", "DOUBLE",
             "ENUM"},
    textList{"N to 1 Low Value", "N to 1 High Value", "N to 1 Average", "Average"},
    textList{"LOW", "MEDIUM", "HIGH"},
    textList{"Continue normally", "Don't drive outputs", "Set output to IVOV"},
};

// A choice is identified by its position, so new entries belong at the end. Position 4, typeKdegF,
// is the one for which buildSite supplies a breakpoint table.
const textList conversionMenu = {
    "NO CONVERSION", "LINEAR",    "typeJdegF", "typeJdegC", "typeKdegF", "typeKdegC", "typeEdegF",
    "typeEdegC",     "typeTdegF", "typeTdegC", "typeRdegF", "typeRdegC", "typeSdegF", "typeSdegC",
};

// Must stay above recordTypeMenus, which copies it: objects in one source file are initialized in
// the order of their definitions.
const textList alarmSeverities = {"NO ALARM", "MINOR", "MAJOR", "INVALID"};

// Record type menus by record type index: ai's second menu is used by no field.
const kymsdr::recordMenusTable recordTypeMenus = {
    nullopt,
    kymsdr::menuList{alarmSeverities, textList{"Off", "On"}},
    kymsdr::menuList{textList{"Full", "Incremental"}},
    kymsdr::menuList{alarmSeverities},
    nullopt,
    nullopt,
};

// One device of a record type: its choice and its support module.
struct device {
    // Kind of link the device expects; a record that selects this device should carry a link of
    // the same kind.
    int32_t linkType;
    // The position in the list, counted from 0, is the number a record stores in DTYP.
    const char* choice;
    // Goes into a separate table at the same position as the choice, so one DTYP value finds both.
    const char* module;
};

// Devices by record type index; calc has none.
const std::vector<std::vector<device>> devices = {
    {},
    {{site::CONSTANT, "Soft Channel", "devAiSoft"},
     {site::CONSTANT, "Raw Soft Channel", "devAiSoftRaw"},
     {site::VME_IO, "VME ADC 12 bit", "devAiVmeAdc"},
     {site::CAMAC_IO, "CAMAC ADC", "devAiCamac"},
     {site::AB_IO, "AB Analog Input", "devAiAbIn"},
     {site::GPIB_IO, "GPIB Meter", "devAiGpib"},
     {site::INST_IO, "Instrument Sim", "devAiInst"}},
    {{site::CONSTANT, "Soft Channel", "devAoSoft"},
     {site::CONSTANT, "Raw Soft Channel", "devAoSoftRaw"},
     {site::VME_IO, "VME DAC 16 bit", "devAoVmeDac"},
     {site::AB_IO, "AB Analog Output", "devAoAbOut"},
     {site::GPIB_IO, "GPIB Supply", "devAoGpib"}},
    {{site::CONSTANT, "Soft Channel", "devBiSoft"},
     {site::CONSTANT, "Raw Soft Channel", "devBiSoftRaw"},
     {site::VME_IO, "VME Binary In", "devBiVme"},
     {site::CAMAC_IO, "CAMAC Binary In", "devBiCamac"},
     {site::AB_IO, "AB Binary Input", "devBiAbIn"},
     {site::BITBUS_IO, "Bitbus Input", "devBiBitBus"}},
    {{site::CONSTANT, "Soft Channel", "devBoSoft"},
     {site::CONSTANT, "Raw Soft Channel", "devBoSoftRaw"},
     {site::VME_IO, "VME Relay Out", "devBoVme"},
     {site::AB_IO, "AB Binary Output", "devBoAbOut"},
     {site::GPIB_IO, "GPIB Switch", "devBoGpib"}},
    {},
};

const textList drivers = {"drvVme", "drvAb", "drvCamac", "drvGpib", "drvBitBus", "drvVxi"};

// The type names and counts are typed by hand; adding a record type, menu or driver means changing
// this text as well.
const char* const summaryText = "sample site: ai ao bi bo calc, 11 menus, 6 drivers";

struct layout {
    const char* name;
    // Filled in by site::layOut through its reference parameter.
    int16_t recSize = 0;
    std::vector<site::placedField> fields{}; // common fields first
};

// Lays out each record type with the common fields in front. The result keeps the order of
// site::recordTypes(), so element 0 is record type index 1; the records table, the devices and the
// menus rely on that order.
std::vector<layout> layOutSite() {
    std::vector<layout> all;
    for (const site::siteRecordType& type : site::recordTypes()) {
        std::vector<site::siteField> fields = site::commonFields();
        fields.insert(fields.end(), type.fields.begin(), type.fields.end());
        layout placed{type.name};
        placed.fields = site::layOut(fields, placed.recSize);
        all.push_back(std::move(placed));
    }
    return all;
}

// Finds the offset by name, so the records table does not depend on the layout. An unknown name
// ends the program, which turns a typing error in that table into a message instead of a misplaced
// value.
size_t offsetOf(const layout& type, const char* field) {
    for (const site::placedField& placed : type.fields) {
        if (placed.described.name == field) {
            return static_cast<size_t>(placed.described.offset);
        }
    }
    (void)std::fprintf(stderr, "makeSite: %s has no field %s\n", type.name, field);
    std::exit(1);
}

// A few records per type, so that the file holds instances as a site's does.
struct record {
    size_t recordType; // index into the layouts, record type index - 1
    const char* name;
    // Field name and link value; the name is looked up with offsetOf when the image is built.
    std::vector<std::pair<const char*, kymsdr::linkImage>> links;
    std::vector<std::pair<const char*, uint16_t>> choices; // menu and device fields
};

// DTYP counts within the device list of the record's own type and must fit the link beside it:
// tank1:level has DTYP 2, which is "VME ADC 12 bit" among the ai devices, and a VME link. Names of
// fields must exist in the layout that the first number selects.
const std::vector<record> records = {
    {0, "tank1:level", {{"INP", kymsdr::vmeLink(3, 7, "")}}, {{"DTYP", 2}, {"SCAN", 6}}},
    {0, "tank1:temp", {{"INP", kymsdr::camacLink(0, 1, 5, 2, 0, "")}}, {{"DTYP", 3}, {"SCAN", 5}}},
    {0, "tank1:setpointRb", {{"INP", kymsdr::constantLink(42.5)}}, {}},
    {1, "tank1:setpoint", {{"OUT", kymsdr::abLink(1, 0, 4, 2, 0, "")}}, {{"DTYP", 3}}},
    {2, "pump1:running", {{"INP", kymsdr::vmeLink(1, 12, "")}}, {{"DTYP", 2}, {"SCAN", 2}}},
    {3, "pump1:start", {{"OUT", kymsdr::gpibLink(0, 9, "SW1")}}, {{"DTYP", 4}}},
    {4,
     "tank1:volume",
     {{"INPA", kymsdr::pvLink("tank1:level", "VAL", 0, 1)}, {"INPB", kymsdr::constantLink(3.25)}},
     {{"SCAN", 6}}},
};

// Builds the images of one type's records, in the order of the records table. recordType counts
// from 0 here, unlike the record type index in the file. The result is empty when the table has no
// record of that type.
std::vector<kymsdr::byteVector> imagesOf(const layout& type, size_t recordType) {
    std::vector<kymsdr::byteVector> images;
    for (const record& r : records) {
        if (r.recordType != recordType) {
            continue;
        }
        kymsdr::recordImage image(static_cast<size_t>(type.recSize));
        image.name(r.name);
        // DISV and UDF are common fields, so these two lookups succeed for every record type.
        image.i16(offsetOf(type, "DISV"), 1);
        image.u8(offsetOf(type, "UDF"), 1);
        for (const auto& [field, link] : r.links) {
            image.link(offsetOf(type, field), link);
        }
        for (const auto& [field, choice] : r.choices) {
            image.u16(offsetOf(type, field), choice);
        }
        // 4 is calc in the layouts. The expression multiplies the two inputs that tank1:volume
        // links, tank1:level and the constant 3.25; the limit of 40 is the size of the CALC field.
        if (recordType == 4) {
            image.text(offsetOf(type, "CALC"), "A*B", 40);
        }
        images.push_back(image.bytes());
    }
    return images;
}

// Collects every section of the definition file. Tables by record type start with an empty entry,
// so the type at position t in types has index t + 1. The devices table brings its own empty first
// row and must have one row more than there are types.
kymsdr::fileBuilder buildSite(const std::vector<layout>& types) {
    kymsdr::fileBuilder file;
    textList names = {nullopt};
    std::vector<std::optional<kymsdr::recordTypeSpec>> descriptions = {nullopt};
    for (const layout& type : types) {
        names.push_back(type.name);
        kymsdr::recordTypeSpec described{.recSize = type.recSize};
        for (const site::placedField& placed : type.fields) {
            described.fields.push_back(placed.described);
        }
        descriptions.push_back(std::move(described));
    }
    kymsdr::deviceChoiceTable choices;
    kymsdr::deviceSupportTable support;
    for (const std::vector<device>& list : devices) {
        // An empty row still adds an entry to both tables; leaving it out would shift the devices
        // of all later types by one.
        if (list.empty()) {
            choices.push_back(nullopt);
            support.push_back(nullopt);
            continue;
        }
        kymsdr::devChoiceList options;
        textList modules;
        for (const device& d : list) {
            // Choice and module are added together, which keeps the two lists in the same order.
            options.push_back(kymsdr::devChoiceSpec{d.linkType, d.choice});
            modules.push_back(d.module);
        }
        choices.push_back(std::move(options));
        support.push_back(std::move(modules));
    }
    // A thermocouple breakpoint table: (raw, engineering) pairs nobody reads.
    std::vector<std::optional<kymsdr::byteVector>> breakpoints;
    // Only the first element spells out std::pair; the type of the whole list is deduced from it.
    // The three items map 0 to 32, 2047 to 750 and 4095 to 1472.
    for (const auto& [raw, eng] : {std::pair{0.0, 32.0}, {2047.0, 750.0}, {4095.0, 1472.0}}) {
        kymsdr::byteVector item(16);
        // Each item is two doubles in this machine's byte order, raw value at byte 0 and
        // engineering value at byte 8.
        std::memcpy(item.data(), &raw, 8);
        std::memcpy(item.data() + 8, &eng, 8);
        breakpoints.push_back(item);
    }

    file.typeNames(names);
    file.recordDescriptions(descriptions);
    file.globalMenus(globalMenus);
    file.convMenu(conversionMenu);
    file.recordTypeMenus(recordTypeMenus);
    file.deviceChoices(choices);
    file.deviceSupport(support);
    file.namedTables({kymsdr::valTableSpec{"typeKdegF", breakpoints}});
    file.drivers(drivers);
    file.summary(summaryText);
    for (size_t t = 0; t < types.size(); ++t) {
        std::vector<kymsdr::byteVector> images = imagesOf(types[t], t);
        // A type without records gets no record section at all.
        if (!images.empty()) {
            file.records(static_cast<int32_t>(t + 1), types[t].recSize, images);
        }
    }
    return file;
}

// Writes one struct as a header, replacing a file of that name. structName serves as file name,
// struct tag and part of the include guard: aiRecord gives aiRecord.h and INCaiRecordH.
bool writeHeader(const std::string& directory, const std::string& structName,
                 const std::vector<site::placedField>& fields) {
    std::string text = "/* " + structName + ".h: record layout of the sample site, one member " +
                       "per field */\n#ifndef INC" + structName + "H\n#define INC" + structName +
                       "H\nstruct " + structName + " {\n";
    for (const site::placedField& field : fields) {
        text += field.declaration + "\n";
    }
    text += "};\n#endif /*INC" + structName + "H*/\n";
    const std::string path = directory + "/" + structName + ".h";
    std::FILE* out = std::fopen(path.c_str(), "w");
    bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Output is buffered, so a full disk may show only at fclose. The file is closed after a short
    // write as well, and either failure makes the result false.
    if (out != nullptr && std::fclose(out) != 0) {
        written = false;
    }
    if (!written) {
        (void)std::fprintf(stderr, "makeSite: cannot write %s\n", path.c_str());
    }
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        (void)std::fprintf(stderr, "usage: makeSite <out.kymsdr> [<header directory>]\n");
        return 1;
    }
    // The file and the headers are both made from these layouts, so offsets and member order come
    // from a single calculation.
    const std::vector<layout> types = layOutSite();
    if (!buildSite(types).writeTo(argv[1])) {
        (void)std::fprintf(stderr, "makeSite: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        const std::vector<site::placedField>& common = types.front().fields;
        // The common fields come first in every layout, so the leading part of the first type is
        // enough for dbCommon.h; its length is the number of common fields.
        const std::vector<site::placedField> commonOnly(
            common.begin(), common.begin() + static_cast<long>(site::commonFields().size()));
        if (!writeHeader(argv[2], "dbCommon", commonOnly)) {
            return 1;
        }
        for (const layout& type : types) {
            // The first failure ends the program with 1; the definition file and the headers
            // written before it stay in place.
            if (!writeHeader(argv[2], std::string(type.name) + "Record", type.fields)) {
                return 1;
            }
        }
    }
    return 0;
}
