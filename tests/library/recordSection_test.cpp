// Record instance sections: records created, overwritten and skipped, and
// sections refused before any record changes.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrTestIo.h"
#include "linkValue.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using readerTest::aiImage;
using readerTest::aiSize;
using readerTest::boSize;
using readerTest::namesOf;
using readerTest::readInto;
using readerTest::valOffset;
using readerTest::xOffset;

// Builds record sections in memory and reads them into a database root, then compares the returned
// status, the report lines and the records left behind. A test starts from a fileBuilder, adds
// record images of a fixed size, and hands the file to readInto, which loads it into a root that
// can be read into again. Type names and descriptions have to reach the root before a record
// section can be used, so definitions() supplies them first, and later files may hold records
// alone. Results are checked through the ordered list of a type with namesOf and by name lookup
// with valueOf.
enum : int16_t { AI = 1, BO = 2, NODESC = 3, SMALL = 4 };
const std::string source = "../dbStaticLib: ";

using kymsdr::namedField;

// The position of an entry in each list is its record type index, so both lists must stay in step
// with the enum and leave index 0 empty. Type 3, nodesc, has a name but no description, which
// several tests need.
kymsdr::fileBuilder definitions() {
    // A record of 20 bytes: the name takes bytes 0 to 15 and V the last four, 16 to 19.
    kymsdr::recordTypeSpec small{.recSize = 20};
    small.fields = {namedField("NAME", DBF_STRING, 0, 16), namedField("V", DBF_LONG, 16, 4)};
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "bo", "nodesc", "small"});
    file.recordDescriptions(
        {std::nullopt, readerTest::aiType(), readerTest::boType(), std::nullopt, small});
    return file;
}

// Reads the double at valOffset through a cursor of its own, so cursors held by the test are not
// moved. The result is -1 when the lookup fails, which tests use to check that a name is absent.
double valueOf(dbRoot* root, const char* name) {
    ownedCursor cursor(root);
    double value = -1;
    if (dbLookupRecord(cursor.get(), name) == 0) {
        // The data is a plain byte array, so the double is copied out instead of being read
        // through a cast pointer.
        std::memcpy(&value, cursor->recNode->data + valOffset, sizeof value);
    }
    return value;
}

// Builds one expected report line. The format must hold exactly one %s for the name, and a text
// longer than 199 characters would be cut.
std::string reportOf(const char* format, const char* name) {
    char text[200];
    (void)std::snprintf(text, sizeof text, format, name);
    return source + text;
}

class recordSections : public ::testing::Test {
  protected:
    // The fixture is constructed anew for each test, so records loaded by one test are not seen by
    // another.
    ownedRoot root = newOwnedRoot();
};

// The images arrive as b, a, an all-zero slot and c, and the list must read a, b, c: its order
// comes from the names, not from the file.
TEST_F(recordSections, imagesInAnyOrderBecomeRecordsInNameOrder) {
    auto file = definitions();
    file.records(
        AI, aiSize,
        {aiImage("b", 2), aiImage("a", 1), kymsdr::byteVector(aiSize, 0), aiImage("c", 3)});
    const auto result = readInto(root.get(), file);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.reports, std::vector<std::string>{}); // the empty slot is skipped silently
    EXPECT_EQ(namesOf(root.get(), AI), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(valueOf(root.get(), "a"), 1); // the image replaces the default 1.5
    EXPECT_EQ(valueOf(root.get(), "c"), 3);
}

// The second read meets the same type names, descriptions and summary again, and these add no
// report of their own. Only the two overwritten records are reported, in file order, b before a,
// and the status stays 0.
TEST_F(recordSections, readingAFileTwiceOverwritesEveryRecord) {
    auto file = definitions();
    file.summary("site");
    file.records(AI, aiSize, {aiImage("b", 2), aiImage("a", 1)});
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    const auto again = readInto(root.get(), file);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.reports,
              (std::vector<std::string>{
                  reportOf("dbRead: adj_dbRecords: record (%s) overwritten ", "b"),
                  reportOf("dbRead: adj_dbRecords: record (%s) overwritten ", "a")}));
    // Overwriting reuses the existing records, so the list still holds each name once.
    EXPECT_EQ(namesOf(root.get(), AI), (std::vector<std::string>{"a", "b"}));

    // This file has no type names or descriptions; the root still has those of the first read.
    kymsdr::fileBuilder later;
    later.records(AI, aiSize, {aiImage("a", 42)});
    EXPECT_EQ(readInto(root.get(), later).status, 0);
    EXPECT_EQ(valueOf(root.get(), "a"), 42);
}

TEST_F(recordSections, aNameOfAnotherTypeIsSkipped) {
    auto file = definitions();
    // The bo section comes first, so the name is already taken when the ai section brings it
    // again.
    file.records(BO, boSize, {kymsdr::recordImage(boSize).name("shared").i32(xOffset, 77).bytes()});
    file.records(AI, aiSize, {aiImage("shared", 9), aiImage("own", 1)});
    const auto result = readInto(root.get(), file);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.reports,
              (std::vector<std::string>{
                  reportOf("dbRead: adj_dbRecords: record (%s) skipped - wrong type ", "shared")}));
    // One skipped image does not stop its section: the image after it still becomes a record.
    EXPECT_EQ(namesOf(root.get(), AI), (std::vector<std::string>{"own"}));
    ownedCursor cursor(root.get());
    ASSERT_EQ(dbLookupRecord(cursor.get(), "shared"), 0);
    EXPECT_EQ(cursor->recTypeIndex, BO);
    int32_t x = 0;
    // The value 77 shows that the skipped ai image wrote nothing into the bo record, which has a
    // different layout.
    std::memcpy(&x, cursor->recNode->data + xOffset, sizeof x);
    EXPECT_EQ(x, 77);
}

TEST_F(recordSections, imagesOfATypeWithoutDescriptionAreReportedAndTheLoadGoesOn) {
    auto file = definitions();
    file.records(NODESC, aiSize, {aiImage("x", 1), aiImage("y", 2)});
    file.records(9, aiSize, {aiImage("z", 1)});          // beyond the record types
    // 65536 + 1 is 65537, whose low 16 bits are 1. An index narrowed to int16_t before its range
    // check would turn this image into an ai record.
    file.records(65536 + AI, aiSize, {aiImage("w", 1)}); // not type 1 in 16 bits
    file.records(AI, aiSize, {aiImage("after", 1)});
    const auto result = readInto(root.get(), file);
    EXPECT_EQ(result.status, 0);
    // The two spaces before "failed" are part of the expected text.
    const std::string failed = source + "dbRead: adj_dbRecords: dbCreateRecord  failed";
    // There is one report per image, not per section: two for NODESC and one for each of the two
    // indexes out of range.
    EXPECT_EQ(result.reports, (std::vector<std::string>{failed, failed, failed, failed}));
    EXPECT_EQ(namesOf(root.get(), AI), (std::vector<std::string>{"after"}));
}

// Each missing prerequisite has its own message. Type names are looked for first, so a file
// lacking both is reported for recType.
TEST_F(recordSections, recordSectionsNeedTypeNamesAndDescriptions) {
    kymsdr::fileBuilder noNames;
    noNames.records(AI, aiSize, {aiImage("a", 1)});
    auto result = readInto(root.get(), noNames);
    EXPECT_EQ(result.status, S_sdr_noPrereq);
    // This has to be an ASSERT, because the next check indexes the first report and an empty
    // vector has none.
    ASSERT_FALSE(result.reports.empty());
    EXPECT_EQ(result.reports[0],
              source + "S_sdr_noPrereq (32899073): dbRead: adj_dbRecords() recType == NULL");

    // The root got no type names from the refused read, so this file brings them itself and the
    // check moves on to the descriptions.
    kymsdr::fileBuilder namesOnly;
    namesOnly.typeNames({std::nullopt, "ai"});
    namesOnly.records(AI, aiSize, {aiImage("a", 1)});
    result = readInto(root.get(), namesOnly);
    EXPECT_EQ(result.status, S_sdr_noPrereq);
    ASSERT_FALSE(result.reports.empty());
    EXPECT_EQ(result.reports[0],
              source + "S_sdr_noPrereq (32899073): dbRead: adj_dbRecords() recDes == NULL");
}

TEST_F(recordSections, aMalformedSectionIsRefusedBeforeAnyRecordChanges) {
    // Filled to the last byte with a nonzero character, so the name has no end anywhere in the
    // image.
    kymsdr::byteVector unterminated(aiSize, 'x');
    kymsdr::byteVector smallUnterminated(20, 's');
    // Each row breaks one rule: the record size must be positive and equal to the size of the
    // described type, the body must be a whole number of images after its preamble, and the name
    // must end within its space. The ragged row adds 3 bytes to one whole image, and the last row
    // cuts the body to 20 bytes.
    const struct {
        const char* what;
        int32_t recTypeIndex;
        int32_t recSize;
        std::vector<kymsdr::byteVector> images;
        int extraBytes; // appended to the body
        int truncateTo; // body cut to this size, -1 to keep it
    } cases[] = {
        {"zero record size", AI, 0, {}, 0, -1},
        {"negative record size", AI, -64, {aiImage("good", 1)}, 0, -1},
        {"ragged body", AI, aiSize, {aiImage("good", 1)}, 3, -1},
        {"size unlike the type", AI, 32, {kymsdr::byteVector(32, 0)}, 0, -1},
        {"name without NUL", AI, aiSize, {aiImage("good", 1), unterminated}, 0, -1},
        {"short name space", SMALL, 20, {smallUnterminated}, 0, -1},
        {"short preamble", AI, aiSize, {}, 0, 20},
    };
    for (const auto& c : cases) {
        // A new root for each row keeps a record let in by one row from showing up in the next.
        auto fresh = newOwnedRoot();
        auto file = definitions();
        file.records(c.recTypeIndex, c.recSize, c.images);
        // The builder writes a well-formed body, so the faults of length are made afterwards. The
        // reference must be to the body itself, since a copy would leave the file unchanged.
        auto& body = file.last().body.bytes();
        body.insert(body.end(), static_cast<size_t>(c.extraBytes), 0);
        if (c.truncateTo >= 0) {
            body.resize(static_cast<size_t>(c.truncateTo));
        }
        const auto result = readInto(fresh.get(), file);
        EXPECT_EQ(result.status, S_sdr_outOfBounds) << c.what;
        ASSERT_FALSE(result.reports.empty()) << c.what;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the report begins with this text. The reason that follows differs from row to row and is
        // left open.
        EXPECT_EQ(result.reports[0].rfind(source + "S_sdr_outOfBounds (32899093): dbRead: section "
                                                   "type 1 refused: ",
                                          0),
                  0u)
            << c.what << ": " << result.reports[0];
        // In the row "name without NUL" the first image, good, is valid, yet it must not become a
        // record: the names are checked before the first record is made.
        EXPECT_EQ(namesOf(fresh.get(), AI), std::vector<std::string>{}) << c.what;
    }
}

// A refused or short section changes nothing, however far into it the
// fault lies: neither the records it would overwrite nor those it would make.
TEST_F(recordSections, aSectionIsAllOrNothing) {
    auto file = definitions();
    // The starting state is a = 1 and b = 2, and both cases below must leave it exactly so. That
    // is why they can share one root.
    file.records(AI, aiSize, {aiImage("b", 2), aiImage("a", 1)});
    ASSERT_EQ(readInto(root.get(), file).status, 0);

    // Used as the fourth image, which the report calls image 3 because images are counted from 0.
    kymsdr::byteVector unterminated(aiSize, 'x');
    const struct {
        const char* what;
        bool shortBody; // the header claims more than the file holds
        int32_t status;
        std::vector<std::string> reports;
    } cases[] = {
        {"refused",
         false,
         S_sdr_outOfBounds,
         {source + "S_sdr_outOfBounds (32899093): dbRead: section type 1 refused: name of record "
                   "image 3 does not end within 29 bytes",
          source + "S_sdr_outOfBounds (32899093): dbRead: Warning: adj_fun failed"}},
        {"short",
         true,
         S_sdr_readFail,
         {source + "S_sdr_readFail (32899077): dbRead: Error reading file"}},
    };
    for (const auto& c : cases) {
        kymsdr::fileBuilder later;
        // The valid images cover the three kinds of change: overwriting a, making new, and
        // overwriting the record made earlier in the same section.
        std::vector<kymsdr::byteVector> images = {aiImage("a", 10), aiImage("new", 3),
                                                  aiImage("new", 4)};
        if (!c.shortBody) {
            images.push_back(unterminated);
        }
        later.records(AI, aiSize, images);
        if (c.shortBody) {
            // The header claims exactly one more image than is present, so the length still fits a
            // whole number of images and the fault appears only when the file runs out.
            later.last().length = static_cast<int32_t>(later.last().body.size()) + aiSize;
        }
        const auto result = readInto(root.get(), later);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.reports, c.reports) << c.what;
        EXPECT_EQ(namesOf(root.get(), AI), (std::vector<std::string>{"a", "b"})) << c.what;
        // Still 1, not the 10 of the first image, although that image is valid and comes before
        // the fault.
        EXPECT_EQ(valueOf(root.get(), "a"), 1) << c.what;
        EXPECT_EQ(valueOf(root.get(), "new"), -1) << c.what; // not in the directory either
    }
}

// Enough records to fill several of the blocks a section is read into, with
// empty slots and repeated names, so that the records made move down across
// blocks; then sections that go into a full list one by one and in one pass.
TEST_F(recordSections, manyRecordsKeepTheirOrderValuesAndNames) {
    constexpr int count = 30000;
    auto nameOf = [](int i) {
        // Six characters and the NUL fit easily; the larger numbers used further down have six
        // digits and take one more.
        char name[16];
        (void)std::snprintf(name, sizeof name, "r%05d", i);
        return std::string(name);
    };
    // The map orders its keys by bytes, as the record list must, so walking it gives the expected
    // list as well as the values.
    std::map<std::string, double> expected;
    std::vector<kymsdr::byteVector> images;
    for (int i = 0; i < count; ++i) {
        // Slots 3, 10, 17 and so on are left empty, which spreads the gaps over the whole section.
        if (i % 7 == 3) {
            images.emplace_back(aiSize, 0); // an empty slot
            continue;
        }
        // 7919 shares no factor with 30000, so the products modulo count run through all numbers
        // once in scattered order. Image 5 takes the number of image 4, 4 * 7919 % 30000 = 1676,
        // and so the name r01676 comes twice. If the image before was an empty slot, as for image
        // 60, the borrowed name is used for the first time.
        const int shuffled = (i * 7919) % count;
        // Every eleventh image repeats the name of an earlier one.
        const std::string name = nameOf(i % 11 == 5 ? (((i - 1) * 7919) % count) : shuffled);
        images.push_back(aiImage(name, i));
        // A repeated name replaces the earlier value here, just as the later image must replace
        // the earlier one in the section.
        expected[name] = i;
    }
    auto file = definitions();
    file.records(AI, aiSize, images);
    ASSERT_EQ(readInto(root.get(), file).status, 0);

    // Compares the whole list first and then looks up each name, so that both the order and the
    // directory are covered. A failed ASSERT leaves only this lambda; the test itself goes on.
    auto expectRecords = [&](const char* when) {
        std::vector<std::string> names;
        names.reserve(expected.size());
        for (const auto& [name, value] : expected) {
            names.push_back(name);
        }
        ASSERT_EQ(namesOf(root.get(), AI), names) << when;
        for (const auto& [name, value] : expected) {
            ASSERT_EQ(valueOf(root.get(), name.c_str()), value) << when << ": " << name;
        }
    };
    expectRecords("first section");

    // Few beside the list: placed one by one. Then as many again: merged.
    for (const int added : {40, 20000}) {
        kymsdr::fileBuilder later;
        std::vector<kymsdr::byteVector> more;
        for (int i = 0; i < added; ++i) {
            // Even i give a name with an x, such as r00000x, that the first section cannot hold.
            // Odd i give plain names such as r00007, which may exist already. In the second round
            // the first 40 names are those of the first round, so they are overwritten.
            const std::string name = nameOf(i * 7) + (i % 2 == 0 ? "x" : "");
            more.push_back(aiImage(name, -i));
            expected[name] = -i; // new, or an overwritten record
        }
        later.records(AI, aiSize, more);
        ASSERT_EQ(readInto(root.get(), later).status, 0);
        expectRecords(added == 40 ? "a few more" : "many more");
    }

    // Records removed, made and renamed one at a time keep the same order.
    ownedCursor cursor(root.get());
    int step = 0;
    for (auto it = expected.begin(); it != expected.end(); ++step) {
        ASSERT_EQ(dbLookupRecord(cursor.get(), it->first.c_str()), 0);
        // Removal is tested before renaming, so step 15, a multiple of both 3 and 5, is a removal,
        // while steps 5 and 10 are renames.
        if (step % 3 == 0) {
            ASSERT_EQ(dbRemoveRecord(cursor.get()), 0);
            it = expected.erase(it);
            continue;
        }
        if (step % 5 == 0) {
            // The z sorts after the r names, so the record moves towards the end and this same
            // loop can meet it again later, perhaps to rename it once more.
            const std::string renamed = "z" + it->first;
            ASSERT_EQ(dbChangeRecordName(cursor.get(), renamed.c_str()), 0);
            // Taken before the erase, which destroys the entry that it points to.
            const double value = it->second;
            it = expected.erase(it);
            expected[renamed] = value;
            continue;
        }
        ++it;
    }
    for (int i = 0; i < 50; ++i) {
        // The type of a new record is taken from the cursor, which the lookups and creations
        // before may have moved.
        cursor->recTypeIndex = AI;
        // 37 and 50 share no factor, so the names are all different and arrive out of order:
        // made0, made37, made24, made11.
        const std::string name = "made" + std::to_string(i * 37 % 50);
        ASSERT_EQ(dbCreateRecord(cursor.get(), name.c_str()), 0);
        expected[name] = 1.5; // the default
    }
    expectRecords("after single changes");

    // A section's nodes and data lie in different blocks: each record stays
    // whole until its own removal, whichever goes first.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
        // The cursor must be on the record before it can be removed, while valueOf checks the data
        // through another cursor.
        ASSERT_EQ(dbLookupRecord(cursor.get(), it->first.c_str()), 0) << it->first;
        ASSERT_EQ(valueOf(root.get(), it->first.c_str()), it->second) << it->first;
        ASSERT_EQ(dbRemoveRecord(cursor.get()), 0);
    }
    // Cleared only now, because the loop above walks this map.
    expected.clear();
    expectRecords("after every removal");
}

TEST_F(recordSections, recordsSmallerThanThePreambleLoad) {
    auto file = definitions();
    std::vector<kymsdr::byteVector> images;
    for (const char* name : {"s3", "s1", "s2"}) {
        // V goes at offset 16, directly after the name space, and fills the record to its 20
        // bytes.
        images.push_back(kymsdr::recordImage(20).name(name).i32(16, 5).bytes());
    }
    file.records(SMALL, 20, images);
    const auto result = readInto(root.get(), file);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(namesOf(root.get(), SMALL), (std::vector<std::string>{"s1", "s2", "s3"}));
}

TEST_F(recordSections, namesAreMatchedWhole) {
    auto file = definitions();
    file.records(AI, aiSize, {aiImage("abc", 1), aiImage("p.q", 2)});
    ASSERT_EQ(readInto(root.get(), file).status, 0);

    // abc.VAL reads as a field of abc through a lookup, but is another name:
    // abc keeps its data, and p.q is found again to be overwritten.
    kymsdr::fileBuilder later;
    // The first image cannot be created, because the lookup of its name leads to abc; the section
    // still goes on to p.q.
    later.records(AI, aiSize, {aiImage("abc.VAL", 7), aiImage("p.q", 8)});
    const auto result = readInto(root.get(), later);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.reports,
              (std::vector<std::string>{
                  source + "dbRead: adj_dbRecords: dbCreateRecord  failed",
                  reportOf("dbRead: adj_dbRecords: record (%s) overwritten ", "p.q")}));
    EXPECT_EQ(namesOf(root.get(), AI), (std::vector<std::string>{"abc", "p.q"}));
    // Still 1 and not 7. The value of p.q is not read this way, since a lookup would split its
    // name at the period.
    EXPECT_EQ(valueOf(root.get(), "abc"), 1);
}

TEST_F(recordSections, linkValuesOfAnImageKeepEveryMemberInPlace) {
    // The last link starts at 271 and takes 48 bytes, so it ends at 319, just inside the record.
    constexpr int linkSize = 320;
    kymsdr::recordTypeSpec links{.recSize = linkSize};
    links.fields = {namedField("NAME", DBF_STRING, 0, 29)};
    const char* names[] = {"PV", "VME", "CAM", "AB", "GPIB", "INST"};
    // The first five links follow each other without a gap: 30 + 48 = 78, and so on up to 222,
    // which ends at 270. One byte is then left out to make the last offset odd.
    const int16_t offsets[] = {30, 78, 126, 174, 222, 271}; // the last one odd
    for (int k = 0; k < 6; ++k) {
        links.fields.push_back(namedField(names[k], DBF_INLINK, offsets[k], 48));
    }
    // The longest record name, 28 characters.
    const std::string pvName(28, 'p');
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "links"});
    file.recordDescriptions({std::nullopt, links});
    file.records(1, linkSize,
                 {kymsdr::recordImage(linkSize)
                      .name("l1")
                      .link(30, kymsdr::pvLink(pvName, "VAL", 1, 1))
                      .link(78, kymsdr::vmeLink(3, -7, "vme parm"))
                      .link(126, kymsdr::camacLink(1, 2, 3, 4, 5, "camac"))
                      .link(174, kymsdr::abLink(6, 7, 8, 9, 1, "ab"))
                      .link(222, kymsdr::gpibLink(10, 11, "gpib"))
                      .link(271, kymsdr::instLink(std::string(40, 'i')))
                      .bytes()});
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    ownedCursor cursor(root.get());
    ASSERT_EQ(dbLookupRecord(cursor.get(), "l1"), 0);
    const uint8_t* data = cursor->recNode->data;
    namespace L = linkLayout;

    const uint8_t* pv = data + 30;
    EXPECT_EQ(linkGet(pv, L::type), uint32_t{PV_LINK});
    EXPECT_EQ(linkGet(pv, L::pv::processPassive), 1);
    EXPECT_EQ(linkGet(pv, L::pv::maximizeSeverity), 1);
    EXPECT_EQ(std::string(linkTextOf(pv, L::pv::pvName)), pvName); // its NUL within the 32 bytes
    // The field name is compared by an explicit length of four, padded with a space, so the check
    // does not depend on a NUL after it.
    EXPECT_EQ(std::string(linkTextOf(pv, L::pv::pvField), 4), "VAL ");

    const uint8_t* vme = data + 78;
    EXPECT_EQ(linkGet(vme, L::type), uint32_t{VME_IO});
    EXPECT_EQ(linkGet(vme, L::vme::card), 3);
    // A negative number shows that the sign survives the load.
    EXPECT_EQ(linkGet(vme, L::vme::signal), -7);
    EXPECT_STREQ(linkTextOf(vme, L::vme::parm), "vme parm");

    const uint8_t* camac = data + 126;
    EXPECT_EQ(linkGet(camac, L::type), uint32_t{CAMAC_IO});
    // The five numbers differ, so two members exchanged or shifted by the load would show up here.
    EXPECT_EQ(linkGet(camac, L::camac::branch), 1);
    EXPECT_EQ(linkGet(camac, L::camac::crate), 2);
    EXPECT_EQ(linkGet(camac, L::camac::station), 3);
    EXPECT_EQ(linkGet(camac, L::camac::subaddress), 4);
    EXPECT_EQ(linkGet(camac, L::camac::function), 5);
    EXPECT_STREQ(linkTextOf(camac, L::camac::parameter), "camac");

    const uint8_t* ab = data + 174;
    EXPECT_EQ(linkGet(ab, L::type), uint32_t{AB_IO});
    EXPECT_EQ(linkGet(ab, L::ab::link), 6);
    EXPECT_EQ(linkGet(ab, L::ab::adapter), 7);
    EXPECT_EQ(linkGet(ab, L::ab::card), 8);
    EXPECT_EQ(linkGet(ab, L::ab::signal), 9);
    EXPECT_EQ(linkGet(ab, L::ab::plc_flag), 1);
    EXPECT_STREQ(linkTextOf(ab, L::ab::parm), "ab");

    const uint8_t* gpib = data + 222;
    EXPECT_EQ(linkGet(gpib, L::type), uint32_t{GPIB_IO});
    EXPECT_EQ(linkGet(gpib, L::gpib::link), 10);
    EXPECT_EQ(linkGet(gpib, L::gpib::addr), 11);
    EXPECT_STREQ(linkTextOf(gpib, L::gpib::parm), "gpib");

    // At an odd offset, and a parm cut to its 35 characters.
    const uint8_t* inst = data + 271;
    EXPECT_EQ(linkGet(inst, L::type), uint32_t{INST_IO});
    // The image was given 40 characters, so the 35 expected here also show that the text ends
    // where it was cut.
    EXPECT_EQ(std::string(linkTextOf(inst, L::inst::parm)), std::string(35, 'i'));
}

} // namespace
