/*
 * Builds one sample site in memory and turns it into a binary definition file, two C header texts
 * and one report. faithfulSite fills a plain, editable object; sources lays it out through
 * fileBuilder on each call, so changes made to the object before that call reach the output. The
 * single record type, ai, sits at index 1 of the tables kept by record type, behind an empty slot
 * 0.
 */
#include "builtSite.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace verify {

using namespace kymsdr;

namespace {

// Field type and prompt group codes, as the file numbers them.
enum : int16_t {
    typeString = 0,
    typeShort = 3,
    typeUshort = 4,
    typeLong = 5,
    typeUlong = 6,
    typeFloat = 7,
    typeDouble = 8,
    typeMenuGlobal = 10,
    typeMenuConvert = 11,
    typeMenuRecord = 12,
    typeDevice = 13,
    // linkFields is left unset below, so the builder lists the fields of types 14 to 16 in order:
    // FLNK at field index 6, then INP at 8.
    typeInlink = 14,
    typeFwdlink = 16,
    typeNoaccess = 17,
};

fieldSpec field(const std::string& name, int16_t type, int16_t offset, int16_t size,
                std::string prompt, int16_t promptGroup, initialBytes initial = {}) {
    fieldSpec description = namedField(name, type, offset, size);
    description.prompt = std::move(prompt);
    description.promptGroup = promptGroup;
    description.initial = initial;
    // The level for all fields made here; faithfulSite lowers it to 0 for VAL afterwards.
    description.accessLevel = 1;
    return description;
}

} // namespace

// Returns a reference into ai.fields, valid until that vector is reassigned or grows. Empty slots
// are skipped, and an unknown name aborts, so a misspelling cannot go unnoticed.
fieldSpec& builtSite::field(const std::string& name) {
    for (std::optional<fieldSpec>& description : ai.fields) {
        if (description && description->name == name) {
            return *description;
        }
    }
    std::abort();
}

builtSite faithfulSite() {
    builtSite site;
    for (int i = 0; i < 11; ++i) {
        site.globalMenus.push_back(textList{"NO", "YES"});
    }
    // The empty entry at index 3 still takes a position, so ".5 second" keeps index 4.
    site.globalMenus[1] = textList{"Passive", "I/O Intr", "1 second", std::nullopt, ".5 second"};
    site.aiMenus = {textList{"NO ALARM", "MINOR"}, textList{"unused"}};
    site.aiDevices = {devChoiceSpec{0, "Soft Channel"}, devChoiceSpec{2, "VME card"},
                      devChoiceSpec{12, "Instrument"}};
    // Parallel to aiDevices by position: the third choice, Instrument, has no support name.
    site.aiSupport = {"devAiSoft", "devAiVme", std::nullopt};
    site.drivers = {"drvVme", std::nullopt, "drvAb"};

    site.ai.recSize = 256;
    // Offsets ascend without overlap and end within recSize: PBRK covers bytes 232 to 239 of 256.
    // Gaps such as 29 to 31 after NAME belong to no field. Several initial values test the edges
    // of their types: 4000000000 would read as -294967296 if taken as signed, and -0.0 differs
    // from 0.0 only in its sign bit.
    site.ai.fields = {
        field("NAME", typeString, 0, 29, "Record Name", 1),
        field("DESC", typeString, 32, 29, "Descriptor", 1, initialLong(7)),
        field("SCAN", typeMenuGlobal, 62, 2, "Scan Mechanism", 25, initialUshort(2)),
        field("DTYP", typeDevice, 64, 2, "Device Type", 11),
        field("PAD0", typeNoaccess, 66, 2, "", 0),
        field("TIME", typeNoaccess, 68, 4, "", 0),
        field("FLNK", typeFwdlink, 72, 48, "Forward Process Link", 12),
        field("VAL", typeDouble, 120, 8, "Current EGU Value", 11, initialDouble(0.1)),
        field("INP", typeInlink, 128, 48, "Input Link", 11),
        field("PREC", typeShort, 176, 2, "Display Precision", 9, initialShort(-5)),
        field("SIMS", typeMenuRecord, 178, 2, "Sim mode Alarm Svrty", 2, initialUshort(1)),
        field("LINR", typeMenuConvert, 180, 2, "Linearization", 8),
        field("RVAL", typeLong, 184, 4, "Raw Value", 0, initialLong(-100000)),
        field("ORAW", typeUlong, 188, 4, "Previous Raw Value", 0, initialUlong(4000000000U)),
        field("EGUF", typeFloat, 192, 4, "Engineer Units Full", 8, initialFloat(1234567.0F)),
        field("EGUL", typeFloat, 196, 4, "Engineer Units Low", 8, initialFloat(0.5F)),
        field("HOPR", typeDouble, 200, 8, "High Operating Range", 9, initialDouble(1e300)),
        field("LOPR", typeDouble, 208, 8, "Low Operating Range", 9,
              initialDouble(std::numeric_limits<double>::quiet_NaN())),
        field("HIHI", typeDouble, 216, 8, "Hihi Alarm Limit", 2, initialDouble(-0.0)),
        field("HIGH", typeFloat, 224, 4, "High Alarm Limit", 2,
              initialFloat(std::numeric_limits<float>::denorm_min())),
        field("MLST", typeUshort, 228, 2, "Last Value Monitored", 0, initialUshort(65535)),
        field("PBRK", typeNoaccess, 232, 8, "", 0),
    };
    site.field("VAL").accessLevel = 0;
    site.field("VAL").ppFlag = 1;
    site.field("INP").special = 4;
    site.field("INP").interest = 1;
    site.field("RVAL").hexBase = 1;
    site.field("PREC").special = 7; // a code without a name keeps its number
    site.field("SCAN").special = 3;

    // Declares pad0 and time, the lower-case counterparts of the typeNoaccess fields PAD0 and
    // TIME; aiHeader does the same for PBRK.
    site.commonHeader = "/* the common fields */\n"
                        "struct dbCommon {\n"
                        "\tchar\t\tname[29];\n"
                        "\tchar\t\tpad0[2]; /* Created Pad */\n"
                        "\tunsigned long\ttime;\t/* time stamp */\n"
                        "};\n";
    site.aiHeader = "struct aiRecord {\n"
                    "\tvoid\t\t*pbrk;\n"
                    "};\n";
    // Two records, each closed by $$end. The FLNK line of the first names the second, so renaming
    // tank1:volume takes a change in both places.
    site.report = "  REPORT OF THE SITE\n"
                  "\f\n"
                  "PV: tank1:level Type: ai 1\n"
                  "DESC \"Tank 1 level\"\n"
                  "INP #C3 S7 @\n"
                  "FLNK tank1:volume.VAL.PP.MS\n"
                  "$$end\n"
                  "PV: tank1:volume Type: ai\n"
                  "VAL 12.5\n"
                  "  cubic metres\n"
                  "$$end\n";
    return site;
}

siteSources builtSite::sources() const {
    fileBuilder file;
    file.typeNames({std::nullopt, "ai"});
    file.recordDescriptions({std::nullopt, ai});
    file.globalMenus(globalMenus);
    file.convMenu({"NO CONVERSION", "LINEAR"});
    file.recordTypeMenus({std::nullopt, aiMenus});
    file.deviceChoices({std::nullopt, aiDevices});
    file.deviceSupport({std::nullopt, aiSupport});
    file.drivers(drivers);
    file.summary("built site");
    siteSources sources;
    sources.definition = file.bytes();
    sources.headers = {{"dbCommon", commonHeader}, {"ai", aiHeader}};
    sources.reports = {{"site", report}};
    return sources;
}

} // namespace verify
