// Reports: the record listing and the hardware link table, byte for byte, on
// a site with records of several record types and link types; and a report
// to a full disk, which the stream's error state shows.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using kymsdr::fieldSpec;
using kymsdr::linkImage;

// The one name serves as both prompt and field name. A promptGroup of 0 keeps a field out of the
// listing: NAME, VAL and LNK2 are given 0 and have no line in the expected texts, while fields
// left at 1 do.
fieldSpec field(const char* name, int16_t type, int16_t offset, int16_t size,
                int16_t promptGroup = 1) {
    return fieldSpec{.prompt = name,
                     .name = name,
                     .offset = offset,
                     .size = size,
                     .fieldType = type,
                     .promptGroup = promptGroup};
}

// These numbers are positions in the lists given to the file builder, where slot 0 is empty. The
// unnamed slot 3 still counts, so calc is 4. The type at 5 has no records and needs no constant
// here.
enum : int16_t { AI = 1, BO = 2, CALC = 4, QUIET = 6 };

// ai: a device, a conversion, an input link and engineering limits; bo: two
// output links and no conversion; slot 3 has no name; calc: a link and no
// device field; empty: no records; quiet: no prompted fields.
kymsdr::byteVector siteBytes() {
    // The offsets and sizes here must agree with those that aiRecord writes below. FLNK, for
    // example, starts at 152 and takes 48 bytes, which ends exactly at the record size of 200.
    kymsdr::recordTypeSpec ai{.recSize = 200};
    ai.fields = {field("NAME", DBF_STRING, 0, 29, 0), field("DESC", DBF_STRING, 32, 40),
                 field("DTYP", DBF_DEVICE, 72, 2),    field("LINR", DBF_MENU_CONVERT, 74, 2),
                 field("INP", DBF_INLINK, 80, 48),    field("EGUL", DBF_DOUBLE, 128, 8),
                 field("EGUH", DBF_DOUBLE, 136, 8),   field("VAL", DBF_DOUBLE, 144, 8, 0),
                 field("FLNK", DBF_FWDLINK, 152, 48)};
    // LNK2 has prompt group 0, so the listing omits it, yet the hardware link table still
    // considers it. That difference is what bo3 relies on.
    kymsdr::recordTypeSpec bo{.recSize = 128};
    bo.fields = {field("NAME", DBF_STRING, 0, 29, 0), field("DTYP", DBF_DEVICE, 30, 2),
                 field("OUT", DBF_OUTLINK, 32, 48), field("LNK2", DBF_OUTLINK, 80, 48, 0)};
    kymsdr::recordTypeSpec calc{.recSize = 80};
    calc.fields = {field("NAME", DBF_STRING, 0, 29, 0), field("INPA", DBF_INLINK, 32, 48)};
    kymsdr::recordTypeSpec empty{.recSize = 32};
    empty.fields = {field("NAME", DBF_STRING, 0, 29)};
    kymsdr::recordTypeSpec quiet{.recSize = 32};
    quiet.fields = {field("NAME", DBF_STRING, 0, 29, 0)};

    kymsdr::fileBuilder file;
    // The names, descriptions, device choices and device support all have seven slots, indexed by
    // record type number. An empty slot must stay in place, or later types would take the wrong
    // entries.
    file.typeNames({std::nullopt, "ai", "bo", std::nullopt, "calc", "empty", "quiet"});
    file.recordDescriptions({std::nullopt, ai, bo, std::nullopt, calc, empty, quiet});
    // A record's LINR is an index into these choices: ai2 stores 2 and lists as LINEAR, ai1 stores
    // 0 and lists as NO CONVERSION.
    file.convMenu({"NO CONVERSION", "SLOPE", "LINEAR"});
    // DTYP indexes the list of its own record type, so device 1 is "VME Adc" for an ai and "RF
    // Out" for a bo. The support names below run parallel, three for ai and two for bo.
    file.deviceChoices({std::nullopt,
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{CONSTANT, "Soft Channel"},
                                              kymsdr::devChoiceSpec{VME_IO, "VME Adc"},
                                              kymsdr::devChoiceSpec{CAMAC_IO, "CAMAC Adc"}},
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{GPIB_IO, "GPIB Out"},
                                              kymsdr::devChoiceSpec{RF_IO, "RF Out"}},
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    file.deviceSupport({std::nullopt, kymsdr::textList{"devAiSoft", "devAiVme", "devAiCamac"},
                        kymsdr::textList{"devBoGpib", "devBoRf"}, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt});
    file.summary("report site");

    auto aiRecord = [](const char* name, const char* desc, uint16_t device, uint16_t linr,
                       const linkImage& inp, double egul, double eguh, const linkImage& flnk) {
        return kymsdr::recordImage(200)
            .name(name)
            .text(32, desc, 40)
            .u16(72, device)
            .u16(74, linr)
            .link(80, inp)
            .f64(128, egul)
            .f64(136, eguh)
            .link(152, flnk)
            .bytes();
    };
    // The records are added as ai2, ai1, ai3 on purpose out of name order. The expected texts have
    // them as ai1, ai2, ai3, so a listing in insertion order would fail.
    file.records(
        AI, 200,
        {aiRecord("ai2", "", 2, 2, kymsdr::camacLink(1, 2, 3, 4, 5, "cp"), 0, 10,
                  kymsdr::pvLink("ai1", "VAL ", 1, 1)),
         aiRecord("ai1", "first", 1, 0, kymsdr::vmeLink(1, 2, ""), 0, 0, kymsdr::constantLink(0)),
         aiRecord("ai3", "soft", 0, 0, kymsdr::pvLink("bo1", "VAL ", 0, 0), 0, 0,
                  kymsdr::constantLink(0))});
    auto boRecord = [](const char* name, uint16_t device, const linkImage& out,
                       const linkImage& lnk2) {
        return kymsdr::recordImage(128)
            .name(name)
            .u16(30, device)
            .link(32, out)
            .link(80, lnk2)
            .bytes();
    };
    // The four numbers from offset 10 onward come out as "#R1 M2 D3 E4".
    const linkImage rf = linkImage(RF_IO).i16(10, 1).i16(12, 2).i16(14, 3).i16(16, 4);
    // Offsets 14 and 16 give V7 and S8, and the text at 18 gives "@x". The 1 at offset 8 does not
    // appear in the expected line.
    const linkImage vxi = linkImage(VXI_IO).i16(8, 1).i16(14, 7).i16(16, 8).text(18, "x", 26);
    // bo1 has hardware links in both OUT and LNK2, to show that a record gets one table line. bo3
    // has a DB link without a name in OUT, so its first hardware link is the VXI one in LNK2.
    file.records(BO, 128,
                 {boRecord("bo1", 0, kymsdr::gpibLink(3, 4, "g"), kymsdr::vmeLink(5, 6, "")),
                  boRecord("bo2", 1, rf, kymsdr::constantLink(0)),
                  boRecord("bo3", 0, linkImage(DB_LINK), vxi)});
    file.records(CALC, 80,
                 {kymsdr::recordImage(80).name("calc1").link(32, kymsdr::vmeLink(7, 8, "")).bytes(),
                  kymsdr::recordImage(80).name("calc2").link(32, kymsdr::constantLink(0)).bytes()});
    file.records(QUIET, 32, {kymsdr::recordImage(32).name("q1").bytes()});
    return file.bytes();
}

// The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a function that returns
// void. The caller owns the root, and it is used after the stream it was read from has been
// closed.
ownedRoot loadSite() {
    ownedRoot root = newOwnedRoot();
    std::FILE* stream = kymsdr::openStream(siteBytes());
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(dbRead(root.get(), stream), 0);
    (void)std::fclose(stream);
    return root;
}

// What report writes on standard output, with file descriptor 1 sent to a
// temporary file meanwhile.
std::string standardOutputOf(const std::function<void()>& report) {
    (void)std::fflush(stdout);
    // The flush before this sends text that is already buffered to the real output, so it cannot
    // end up in the capture. A file from tmpfile goes away when it is closed.
    std::FILE* capture = std::tmpfile();
    EXPECT_NE(capture, nullptr);
    if (capture == nullptr) {
        return {};
    }
    const int saved = dup(STDOUT_FILENO);
    // From here on, descriptor 1 and the capture stream share one open file and one file position.
    // The flush after the report must come before descriptor 1 is restored, or the buffered text
    // would go to the real output.
    dup2(fileno(capture), STDOUT_FILENO);
    report();
    (void)std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    std::string text;
    // Writing through descriptor 1 left the shared position at the end of the text, so reading has
    // to start with a rewind.
    std::rewind(capture);
    // The character is held in an int so that EOF stays distinct from a byte of value 255.
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) {
        text.push_back(static_cast<char>(c));
    }
    (void)std::fclose(capture);
    return text;
}

// The table goes to a stream passed by the caller, so unlike standardOutputOf this needs no
// redirected descriptor.
std::string hardwareLinksOf(dbRoot* root) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) {
        return {};
    }
    dbListHardwareLinks(root, file);
    // This has to be checked before the rewind, which clears the stream's error indicator.
    EXPECT_EQ(std::ferror(file), 0);
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text.push_back(static_cast<char>(c));
    }
    (void)std::fclose(file);
    return text;
}

// Each record block begins with a newline because the "record type: ai" heading has none of its
// own. A PV link in INP shows its flags, as "NPP NMS" for ai3, while ai2's forward link shows just
// the name and field although both its flags are 1.
const std::string aiRecords = "\n  Record: ai1\n"
                              "    DESC first\n"
                              "    DTYP VME Adc\n"
                              "    LINR NO CONVERSION\n"
                              "    INP  #C1 S2 @\n"
                              "    EGUL 0\n"
                              "    EGUH 0\n"
                              "    FLNK 0\n"
                              "\n  Record: ai2\n"
                              "    DESC \n"
                              "    DTYP CAMAC Adc\n"
                              "    LINR LINEAR\n"
                              "    INP  #B1 C2 N3 A4 F5 @cp\n"
                              "    EGUL 0\n"
                              "    EGUH 10\n"
                              "    FLNK ai1.VAL \n"
                              "\n  Record: ai3\n"
                              "    DESC soft\n"
                              "    DTYP Soft Channel\n"
                              "    LINR NO CONVERSION\n"
                              "    INP  bo1.VAL  NPP NMS\n"
                              "    EGUL 0\n"
                              "    EGUH 0\n"
                              "    FLNK 0\n";
// bo3's OUT line keeps its two trailing spaces: the link has no name, so its text is empty. No
// LNK2 line appears for any of the three.
const std::string boRecords = "\n  Record: bo1\n"
                              "    DTYP GPIB Out\n"
                              "    OUT  #L3 A4 @g\n"
                              "\n  Record: bo2\n"
                              "    DTYP RF Out\n"
                              "    OUT  #R1 M2 D3 E4\n"
                              "\n  Record: bo3\n"
                              "    DTYP GPIB Out\n"
                              "    OUT  \n";

struct listingCase {
    const char* name;
    const char* recordType; // null: every record type
    // When nonzero, fields at their defaults are left out. For ai2 that drops the empty DESC and
    // the EGUL of 0 but keeps the EGUH of 10. DTYP is listed even at index 0, as ai3's "Soft
    // Channel" shows.
    int32_t skipDefaults;
    std::string expected;
};

TEST(reports, recordListings) {
    ownedRoot root = loadSite();
    // One loaded root serves every case, so a listing that changed the database could upset the
    // cases after it. The closing "End of all Records" line appears even for a type without
    // records, but not when no record type is found.
    const std::vector<listingCase> cases = {
        {"everyRecordType", nullptr, 0,
         "record type: ai" + aiRecords + "record type: bo" + boRecords +
             "record type: calc"
             "\n  Record: calc1\n"
             "    INPA #C7 S8 @\n"
             "\n  Record: calc2\n"
             "    INPA 0\n"
             "record type: empty  No Records\n"
             "record type: quiet"
             "\n  Record: q1\n"
             "    No Fields\n"
             "End of all Records\n"},
        {"oneRecordType", "bo", 0, "record type: bo" + boRecords + "End of all Records\n"},
        {"defaultsSkipped", "ai", 1,
         "record type: ai"
         "\n  Record: ai1\n"
         "    DESC first\n"
         "    DTYP VME Adc\n"
         "    INP  #C1 S2 @\n"
         "\n  Record: ai2\n"
         "    DTYP CAMAC Adc\n"
         "    LINR LINEAR\n"
         "    INP  #B1 C2 N3 A4 F5 @cp\n"
         "    EGUH 10\n"
         "    FLNK ai1.VAL \n"
         "\n  Record: ai3\n"
         "    DESC soft\n"
         "    DTYP Soft Channel\n"
         "    INP  bo1.VAL  NPP NMS\n"
         "End of all Records\n"},
        {"recordAtItsDefaultsShowsOnlyItsName", "calc", 1,
         "record type: calc"
         "\n  Record: calc1\n"
         "    INPA #C7 S8 @\n"
         "\n  Record: calc2\n"
         "End of all Records\n"},
        {"withoutRecords", "empty", 0, "record type: empty  No Records\nEnd of all Records\n"},
        {"unknownRecordType", "nosuch", 0, "No record description\n"},
    };
    for (const listingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            standardOutputOf([&] { dbListRecords(root.get(), c.recordType, c.skipDefaults); }),
            c.expected);
    }
}

TEST(reports, aRootWithoutRecordTypesHasNoRecordDescription) {
    ownedRoot root = newOwnedRoot();
    EXPECT_EQ(standardOutputOf([&] { dbListRecords(root.get(), nullptr, 0); }),
              "No record description\n");
    // With nothing to list, the table is wholly empty: it has no heading line and no message.
    EXPECT_EQ(hardwareLinksOf(root.get()), "");
}

// One line per record with a hardware link, for its first in link order: DB
// links and constants are passed over; calc has no device field, ai3 a PV link.
TEST(reports, hardwareLinkTable) {
    ownedRoot root = loadSite();
    // ai2 has a nonzero LINR, so its line ends with its limits 0 and 10 as "cvt(010)"; the other
    // lines end in padding, which is part of the comparison. bo3's DTYP is 0, hence "GPIB Out"
    // beside a VXI link.
    EXPECT_EQ(hardwareLinksOf(root.get()),
              "VME      #C1 S2 @             VME Adc              ai1                  \n"
              "CAMAC    #B1 C2 N3 A4 F5 @cp  CAMAC Adc            ai2                  cvt(010)\n"
              "GPIB     #L3 A4 @g            GPIB Out             bo1                  \n"
              "RF       #R1 M2 D3 E4         RF Out               bo2                  \n"
              "VXI      #V7 S8 @x            GPIB Out             bo3                  \n");
}

// A LINR too narrow to hold 16 bits (here the last byte of the record's data)
// asks for no conversion; its neighbour is never read.
TEST(reports, aNarrowLinrAsksForNoConversion) {
    // LINR sits at offset 82 with size 1, so the record ends right after it. Reading 16 bits there
    // would take in one byte beyond the 83.
    kymsdr::recordTypeSpec narrow{.recSize = 83};
    narrow.fields = {field("NAME", DBF_STRING, 0, 29, 0), field("DTYP", DBF_DEVICE, 30, 2),
                     field("INP", DBF_INLINK, 32, 48), field("LINR", DBF_CHAR, 82, 1)};
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "narrow"});
    file.recordDescriptions({std::nullopt, narrow});
    file.deviceChoices(
        {std::nullopt, kymsdr::devChoiceList{kymsdr::devChoiceSpec{VME_IO, "VME Adc"}}});
    file.deviceSupport({std::nullopt, kymsdr::textList{"devVme"}});
    file.summary("narrow");
    // The LINR byte is 5, not 0, so treating it as a conversion request would add a "cvt" part to
    // the line and fail the test.
    file.records(
        1, 83,
        {kymsdr::recordImage(83).name("n1").link(32, kymsdr::vmeLink(1, 2, "")).u8(82, 5).bytes()});
    ownedRoot root = newOwnedRoot();
    std::FILE* stream = kymsdr::openStream(file.bytes());
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(dbRead(root.get(), stream), 0);
    (void)std::fclose(stream);
    EXPECT_EQ(hardwareLinksOf(root.get()),
              "VME      #C1 S2 @             VME Adc              n1                   \n");
}

TEST(reports, aFullDiskShowsInTheStreamsErrorState) {
    ownedRoot root = loadSite();

    // On Linux, writes to /dev/full fail with "no space left on device", while opening it
    // succeeds.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    dbListHardwareLinks(root.get(), full);
    // Five short lines can fit in the stream's buffer, so the error is visible here only if the
    // call has flushed them before returning.
    EXPECT_NE(std::ferror(full), 0);
    (void)std::fclose(full);

    (void)std::fflush(stdout);
    const int device = open("/dev/full", O_WRONLY);
    ASSERT_GE(device, 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(device, STDOUT_FILENO);
    // Descriptor 1 now refers to the same open device, so the first descriptor is no longer
    // needed.
    close(device);
    dbListRecords(root.get(), nullptr, 0);
    // The state is saved first because clearerr wipes it. Clearing and restoring come before the
    // EXPECT, so that a failure message reaches the real output through a stream without an old
    // error.
    const bool failed = std::ferror(stdout) != 0;
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_TRUE(failed);
}

} // namespace
