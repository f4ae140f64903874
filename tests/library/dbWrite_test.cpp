// The writer: the copied prefix, record sections in record type and name
// order, every refusal, and the round trip of edited sites.
#include "dbHandles.h"
#include "kymsdrBuilder.h"
#include "kymsdrSite.h"
#include "kymsdrTestIo.h"
#include "sectionTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iomanip>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kymsdr::byteVector;
using readerTest::aiImage;
using readerTest::aiSize;
using readerTest::boSize;
using readerTest::libReport;
using readerTest::namesOf;
using readerTest::readInto;
using readerTest::valOffset;

// The indices of ai and bo in the lists that definitions() builds. A plain enum over int16_t, so
// that they can be assigned to recTypeIndex and passed as a type number without a cast.
enum : int16_t { AI = 1, BO = 2 };
const std::string incompleteRead = "dbWrite: incomplete read of kymsdr file ";
const std::string incompleteWrite = "dbWrite: incomplete write";

// ai and bo with a description each, slot 3 without one.
kymsdr::fileBuilder definitions() {
    // The two lists run side by side: slot 0 is empty in both, and slot 3 has a name but no
    // description, a gap the reader and the writer have to cope with.
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "bo", "nodesc"});
    file.recordDescriptions(
        {std::nullopt, readerTest::aiType(), readerTest::boType(), std::nullopt});
    file.drivers({"drvVme"});
    return file;
}

// Takes the builder by value, so the caller's own stays without a summary. Reading a summary sets
// root->sumPos, the length of the prefix that dbWrite copies; without one it stays 0 and the write
// is refused.
kymsdr::fileBuilder withSummary(kymsdr::fileBuilder file) {
    file.summary("site");
    return file;
}

// Reads from the start of the stream and not from its current position, so bytes that were there
// before the write are included.
byteVector contentsOf(std::FILE* stream) {
    byteVector bytes;
    // The flush sends out what is still buffered, and C requires a flush or a seek between writing
    // to a stream and reading from it.
    if (std::fflush(stream) != 0 || std::fseek(stream, 0, SEEK_SET) != 0) {
        ADD_FAILURE() << "cannot read the written stream back";
        return bytes;
    }
    uint8_t piece[4096];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, stream)) > 0;) {
        bytes.insert(bytes.end(), piece, piece + got);
    }
    return bytes;
}

struct writeResult {
    int32_t status = 0;
    // The lines written to standard error during the dbWrite call, in order.
    std::vector<std::string> reports;
    byteVector bytes; // what the new stream holds afterwards
};

// Writes root with oldStream as the file it was read from into newStream
// (a fresh temporary file unless given); closes both.
writeResult writeWith(dbRoot* root, std::FILE* oldStream, std::FILE* newStream = nullptr) {
    writeResult result;
    // Has to be noted before newStream is replaced below, as afterwards the pointer no longer
    // tells whose stream it is.
    const bool temporary = newStream == nullptr;
    if (temporary) {
        newStream = std::tmpfile();
    }
    if (oldStream == nullptr || newStream == nullptr) {
        ADD_FAILURE() << "no stream to write with";
        return result;
    }
    // The capture covers the dbWrite call alone, so messages from the helpers before and after it
    // can't get into the reports.
    testing::internal::CaptureStderr();
    result.status = dbWrite(root, oldStream, newStream);
    result.reports = kymsdr::reportLines(testing::internal::GetCapturedStderr());
    // A stream given by the caller may not be readable, such as a pipe or a full device, so bytes
    // stays empty for it.
    if (temporary) {
        result.bytes = contentsOf(newStream);
    }
    (void)std::fclose(oldStream);
    (void)std::fclose(newStream);
    return result;
}

// The usual way in: the old file comes from memory and the output goes to a temporary stream whose
// contents are returned.
writeResult write(dbRoot* root, const byteVector& oldFile) {
    return writeWith(root, kymsdr::openStream(oldFile));
}

// Without records the output is the old file byte for byte, and its length is sumPos. The second
// case has no record types at all, so the writer must also cope with a root that lacks those
// lists.
TEST(dbWrite, aRootWithoutRecordsWritesThePrefixAlone) {
    kymsdr::fileBuilder noRecordTypes;
    noRecordTypes.drivers({"drvVme", "drvAb"});
    const std::vector<std::pair<const char*, kymsdr::fileBuilder>> cases = {
        {"definitionsWithoutRecords", withSummary(definitions())},
        {"noRecordLists", withSummary(noRecordTypes)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        ownedRoot root = newOwnedRoot();
        ASSERT_EQ(readInto(root.get(), file).status, 0);
        const writeResult result = write(root.get(), file.bytes());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.reports, std::vector<std::string>{});
        EXPECT_EQ(result.bytes, file.bytes());
        EXPECT_EQ(static_cast<int32_t>(result.bytes.size()), root->sumPos);
    }
}

TEST(dbWrite, recordsFollowThePrefixInNameOrderFromTheStreamsPosition) {
    const kymsdr::fileBuilder file = withSummary(definitions());
    ownedRoot root = newOwnedRoot();
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    ownedCursor cursor(root.get());
    // Created out of order on purpose: the expected sections below have a, b, c, so the order must
    // come from the names and not from the time of creation.
    for (const char* name : {"c", "a", "b"}) {
        // dbCreateRecord takes the record type from the cursor, so the index is set before each
        // call.
        cursor->recTypeIndex = AI;
        ASSERT_EQ(dbCreateRecord(cursor.get(), name), 0);
    }
    cursor->recTypeIndex = BO;
    ASSERT_EQ(dbCreateRecord(cursor.get(), "z"), 0);

    std::FILE* newStream = std::tmpfile();
    ASSERT_NE(newStream, nullptr);
    ASSERT_EQ(std::fwrite("XYZ", 1, 3, newStream), 3u); // the sections go after what is there
    std::FILE* oldStream = kymsdr::openStream(file.bytes());
    ASSERT_NE(oldStream, nullptr);
    ASSERT_EQ(std::fseek(oldStream, 0, SEEK_END), 0); // sought back to its start by the writer
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbWrite(root.get(), oldStream, newStream), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const byteVector written = contentsOf(newStream);
    (void)std::fclose(oldStream);
    (void)std::fclose(newStream);

    kymsdr::fileBuilder expected = file;
    // The value 1.5 is what a newly created ai record is expected to hold; nothing in this test
    // stores it.
    expected.records(AI, aiSize, {aiImage("a", 1.5), aiImage("b", 1.5), aiImage("c", 1.5)});
    expected.records(BO, boSize, {kymsdr::recordImage(boSize).name("z").bytes()});
    // The three bytes already in the stream must survive, with the complete file starting at
    // offset 3 behind them.
    byteVector wanted = {'X', 'Y', 'Z'};
    const byteVector sections = expected.bytes();
    wanted.insert(wanted.end(), sections.begin(), sections.end());
    EXPECT_EQ(written, wanted);
}

TEST(dbWrite, aRecordTypeWhoseRecordsWereAllRemovedKeepsAnEmptySection) {
    kymsdr::fileBuilder file = withSummary(definitions());
    file.records(AI, aiSize, {aiImage("x", 1), aiImage("y", 2)});
    file.records(BO, boSize, {kymsdr::recordImage(boSize).name("z").bytes()});
    ownedRoot root = newOwnedRoot();
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    ownedCursor cursor(root.get());
    for (const char* name : {"x", "y"}) {
        // The lookup puts the cursor on the record that dbRemoveRecord then takes out.
        ASSERT_EQ(dbLookupRecord(cursor.get(), name), 0);
        ASSERT_EQ(dbRemoveRecord(cursor.get()), 0);
    }
    const writeResult result = write(root.get(), file.bytes());
    ASSERT_EQ(result.status, 0);

    kymsdr::fileBuilder expected = withSummary(definitions());
    // A type that once had records differs from one that never did: its emptied list still gives a
    // section, while the definitions in the first test give none.
    expected.records(AI, aiSize, {}); // length 24, no images
    expected.records(BO, boSize, {kymsdr::recordImage(boSize).name("z").bytes()});
    EXPECT_EQ(result.bytes, expected.bytes());

    // The empty section must be readable as well: no report, no ai records, and bo still found
    // behind it.
    ownedRoot again = newOwnedRoot();
    const auto reread = readInto(again.get(), result.bytes);
    EXPECT_EQ(reread.status, 0);
    EXPECT_EQ(reread.reports, std::vector<std::string>{});
    EXPECT_EQ(namesOf(again.get(), AI), std::vector<std::string>{});
    EXPECT_EQ(namesOf(again.get(), BO), std::vector<std::string>{"z"});
}

// In all three cases the new stream stays empty, even where most of the prefix could be read, so
// the writer must have the whole prefix before it puts out the first byte.
TEST(dbWrite, aPrefixThatCannotBeReadWritesNothing) {
    const kymsdr::fileBuilder file = withSummary(definitions());
    const byteVector bytes = file.bytes();
    ownedRoot root = newOwnedRoot();
    ASSERT_EQ(readInto(root.get(), file).status, 0);
    ownedRoot noSummary = newOwnedRoot();
    ASSERT_EQ(readInto(noSummary.get(), definitions()).status, 0);
    ASSERT_EQ(noSummary->sumPos, 0);

    const writeResult without = write(noSummary.get(), definitions().bytes());
    EXPECT_EQ(without.status, -1);
    EXPECT_EQ(without.reports, std::vector<std::string>{libReport(incompleteRead)});
    EXPECT_EQ(without.bytes, byteVector{});

    const writeResult shorter =
        write(root.get(), byteVector(bytes.begin(), bytes.begin() + root->sumPos - 1));
    EXPECT_EQ(shorter.status, -1);
    EXPECT_EQ(shorter.reports, std::vector<std::string>{libReport(incompleteRead)});
    EXPECT_EQ(shorter.bytes, byteVector{});

    // A pipe cannot go back to its start: refused, not a file of whatever follows.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The complete file is in the pipe before the write end is closed, so a plain read would
    // succeed. The refusal can therefore come from the seek alone.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    // The stream takes over the read end of the pipe, so the fclose in writeWith closes it.
    const writeResult piped = writeWith(root.get(), ::fdopen(ends[0], "rb"));
    EXPECT_EQ(piped.status, -1);
    ASSERT_EQ(piped.reports.size(), 1u);
    // A search with rfind from position 0 can match only at the start, so this tests a prefix. The
    // system's error text after it is left open.
    EXPECT_EQ(piped.reports[0].rfind(
                  libReport("dbWrite: cannot seek to the start of the kymsdr file: "), 0),
              0u)
        << piped.reports[0];
    EXPECT_EQ(piped.bytes, byteVector{});
}

struct writeFailure {
    const char* name;
    int records;                        // of type ai, to fill a stream's buffer or not
    // A function and not a stream, so that each output is opened in its own turn, after SIGPIPE
    // has been set aside.
    std::function<std::FILE*()> output; // the stream that cannot take the file
};

// Whatever the cause, the outcome is the same: status -1 and a single report.
TEST(dbWrite, aWriteThatFailsAnywhereIsAFailure) {
    const std::string readOnlyPath = testing::TempDir() + "dbWrite_readOnly";
    // The file has to exist, because it is opened for reading; writing to that stream then fails.
    ASSERT_TRUE(kymsdr::fileBuilder{}.writeTo(readOnlyPath));
    // Gives back a function that opens /dev/full, a Linux device on which each write fails for
    // lack of space. Without a buffer the first write fails at once; with one, the error shows
    // when the buffer is sent out.
    const auto fullDisk = [](bool buffered) {
        return [buffered] {
            std::FILE* stream = std::fopen("/dev/full", "wb");
            // setvbuf must come before any other operation on the stream, so it is done right
            // after opening.
            if (stream != nullptr && !buffered) {
                (void)std::setvbuf(stream, nullptr, _IONBF, 0);
            }
            return stream;
        };
    };
    // The number of records decides where the error appears. Two records are few enough to wait in
    // the buffer until the final flush, while 2000 overflow it and fail in the middle of the
    // sections.
    const std::vector<writeFailure> cases = {
        {"fullDiskAtThePrefix", 0, fullDisk(false)},
        {"fullDiskAtTheFinalFlush", 2, fullDisk(true)},
        {"fullDiskAmongTheRecords", 2000, fullDisk(true)},
        {"streamOpenForReading", 2, [&] { return std::fopen(readOnlyPath.c_str(), "rb"); }},
        {"pipeWithoutReader", 2000,
         [] {
             int ends[2];
             if (::pipe(ends) != 0) {
                 return static_cast<std::FILE*>(nullptr);
             }
             ::close(ends[0]);
             return ::fdopen(ends[1], "wb");
         }},
    };
    // A closed pipe must show as a failed write, not end the test program.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const writeFailure& c : cases) {
        SCOPED_TRACE(c.name);
        kymsdr::fileBuilder file = withSummary(definitions());
        std::vector<byteVector> images;
        images.reserve(static_cast<size_t>(c.records));
        for (int k = 0; k < c.records; ++k) {
            // Starting at 100000 gives all the numbers six digits, so r100000 to r101999 have the
            // same order as names and as numbers.
            images.push_back(aiImage("r" + std::to_string(100000 + k), k));
        }
        file.records(AI, aiSize, images);
        ownedRoot root = newOwnedRoot();
        ASSERT_EQ(readInto(root.get(), file).status, 0);
        // Opened here and closed by writeWith, like the old stream.
        std::FILE* output = c.output();
        ASSERT_NE(output, nullptr);
        const writeResult result = writeWith(root.get(), kymsdr::openStream(file.bytes()), output);
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(result.reports, std::vector<std::string>{libReport(incompleteWrite)});
    }
    (void)std::signal(SIGPIPE, previous);
    (void)std::remove(readOnlyPath.c_str());
}

// ---- Round trip of edited sites ----

std::string hex(const uint8_t* data, size_t size) {
    std::ostringstream out;
    for (size_t i = 0; i < size; ++i) {
        // The width holds for one output only and is therefore set for each byte. The conversion
        // to int matters, as a uint8_t would be printed as a character.
        out << std::hex << std::setw(2) << std::setfill('0') << int{data[i]};
    }
    return out.str();
}

std::string text(const char* value) {
    // The quotes keep a null pointer, shown as -, apart from a text that consists of a dash, shown
    // as '-'.
    return value != nullptr ? "'" + std::string(value) + "'" : "-";
}

void describeMenu(std::ostringstream& out, const choiceList* menu) {
    if (menu == nullptr) {
        out << " none";
        return;
    }
    for (const char* choice : menu->choices) {
        out << ' ' << text(choice);
    }
}

// Everything a root holds that a written file carries, as text to compare.
std::string describe(dbRoot* root) {
    // Each list is checked for null before it is walked, because a root read from a file with few
    // sections doesn't have all of them. Two roots are equal for the test when their texts are
    // equal.
    std::ostringstream out;
    for (int32_t t = 0; root->recType && t < root->recType->count; ++t) {
        out << "type " << t << ' ' << text(root->recType->names[t]) << '\n';
    }
    for (size_t t = 0; root->recDes && t < root->recDes->types.size(); ++t) {
        const typeDes* des = root->recDes->types[t].get();
        if (des == nullptr) {
            continue;
        }
        out << "description " << t << " size " << des->recSize << " links";
        for (int16_t link : des->linkFields) {
            out << ' ' << link;
        }
        out << '\n';
        for (size_t k = 0; k < des->fields.size(); ++k) {
            const fldDes* f = des->fields[k].get();
            // Prints the sorted name table beside the fields by position only; entry k of the
            // table need not belong to field k. Both parts have to match after the round trip.
            out << "  field " << des->sortedNames[k] << '/' << des->sortedIndex[k] << ' '
                << text(f->fldName) << ' ' << text(f->prompt) << ' ' << f->offset << ' ' << f->size
                << ' ' << f->special << ' ' << f->fieldType << ' ' << f->ppFlag << ' '
                << f->menuIndex << ' ' << f->hexBase << ' ' << f->promptGroup << ' ' << f->interest
                << ' ' << f->accessLevel << ' ' << hex(f->initial, 8) << '\n';
        }
    }
    for (size_t i = 0; root->globalMenus && i < root->globalMenus->menus.size(); ++i) {
        out << "global " << i;
        describeMenu(out, root->globalMenus->menus[i].get());
        out << '\n';
    }
    out << "conversion";
    describeMenu(out, root->convMenu.get());
    out << '\n';
    for (size_t t = 0; root->choiceRec && t < root->choiceRec->types.size(); ++t) {
        // The type's pointer is tested first in the condition, so a type without menus ends the
        // loop before its list is touched.
        for (size_t m = 0; root->choiceRec->types[t] && m < root->choiceRec->types[t]->menus.size();
             ++m) {
            out << "menu " << t << '/' << m;
            describeMenu(out, root->choiceRec->types[t]->menus[m].get());
            out << '\n';
        }
    }
    // Choices and device support are parallel lists: entry t/j of one belongs to entry t/j of the
    // other. A type without device support prints a dash for the name.
    for (size_t t = 0; root->choiceDev && t < root->choiceDev->types.size(); ++t) {
        const devMenu* menu = root->choiceDev->types[t].get();
        for (size_t j = 0; menu != nullptr && j < menu->options.size(); ++j) {
            out << "device " << t << '/' << j << ' ' << menu->options[j]->linkType << ' '
                << text(menu->texts[j]) << ' '
                << text(root->devSup->types[t] ? root->devSup->types[t]->names[j] : nullptr)
                << '\n';
        }
    }
    for (size_t i = 0; root->drvTable && i < root->drvTable->names.size(); ++i) {
        out << "driver " << text(root->drvTable->names[i]) << '\n';
    }
    out << "summary " << text(root->sdrSum) << " ends at " << root->sumPos << '\n';
    for (int16_t t = 1; root->recType && t < root->recType->count; ++t) {
        ownedCursor cursor(root);
        cursor->recTypeIndex = t;
        // The loop runs while the cursor calls return 0; a type with no records gives another
        // status at once and adds no line.
        for (int32_t s = dbGotoFirstRecord(cursor.get()); s == 0;
             s = dbGotoNextRecord(cursor.get())) {
            out << "record " << t << ' ' << dbCurrentRecordName(cursor.get()) << ' '
                << hex(cursor->recNode->data, static_cast<size_t>(cursor->recNode->dataSize))
                << '\n';
        }
    }
    return out.str();
}

// A site read from one or more files and edited through the library, with
// the records it should hold beside it.
class editedSite {
  public:
    explicit editedSite(uint32_t seed) : random_(seed), site_(kymsdr::randomSite(random_)) {}

    // The site's records spread over one to three files; a later file may
    // overwrite a record of an earlier one.
    std::vector<byteVector> files() {
        // One to three files, since 1 is added to a number below 3.
        const uint32_t count = 1 + kymsdr::below(random_, 3);
        std::vector<kymsdr::siteRecords> parts(count);
        for (size_t t = 1; t < site_.types.size(); ++t) {
            if (!site_.types[t] || kymsdr::below(random_, 3) == 0) {
                continue;
            }
            for (uint32_t k = kymsdr::below(random_, 6); k > 0; --k) {
                const auto part = kymsdr::below(random_, count);
                // Picks a list from this file or one before it. The square brackets create an
                // empty list for the type if that file has none yet.
                auto& earlier = parts[kymsdr::below(random_, part + 1)][static_cast<int16_t>(t)];
                // About one time in three an existing name is used again instead of a new one, so
                // that reading a later file has to replace a record and not add a second one.
                const bool overwrite =
                    part > 0 && !earlier.empty() && kymsdr::below(random_, 3) == 0;
                const std::string name = overwrite ? earlier.begin()->first : freshName();
                auto image = kymsdr::randomImage(*site_.types[t], name, random_);
                parts[part][static_cast<int16_t>(t)][name] = image;
                expected_[static_cast<int16_t>(t)][name] = image; // the later file wins
            }
        }
        std::vector<byteVector> built;
        // Each file carries the full definitions in front of its own records, so they agree on the
        // prefix and any of them could serve as the old file for dbWrite.
        for (const kymsdr::siteRecords& part : parts) {
            kymsdr::fileBuilder file;
            kymsdr::addDefinitions(file, site_);
            kymsdr::addRecordSections(file, site_, part);
            built.push_back(file.bytes());
        }
        return built;
    }

    // Creates, renames, changes and removes records at random, in the root and in the model.
    void edit(dbRoot* root) {
        ownedCursor cursor(root);
        for (uint32_t step = kymsdr::below(random_, 16); step > 0; --step) {
            // 0 creates, 1 renames, 2 changes a field and 3 removes. With no record to work on,
            // the step creates one instead.
            const uint32_t action = kymsdr::below(random_, 4);
            if (action == 0 || expected_.empty() || names_.empty()) {
                create(cursor.get());
                continue;
            }
            auto [type, name] = anyRecord();
            if (type == 0) {
                continue;
            }
            // The ASSERT macros leave this function only, not the test that called it, which is
            // why the caller asks for fatal failures afterwards.
            ASSERT_EQ(dbLookupRecord(cursor.get(), name.c_str()), 0) << name;
            auto& records = expected_[type];
            if (action == 1) {
                const std::string newName = freshName();
                ASSERT_EQ(dbChangeRecordName(cursor.get(), newName.c_str()), 0);
                byteVector image = records[name];
                // The name is at the start of the image. Only the new name and its closing zero
                // are replaced: abcdef renamed to xy leaves def behind the zero, and the written
                // file is compared with these bytes too.
                std::memcpy(image.data(), newName.c_str(), newName.size() + 1);
                records.erase(name);
                // Frees the old name for later steps; freshName has already entered the new one.
                names_.erase(name);
                records[newName] = image;
            } else if (action == 2) {
                change(cursor.get(), type, records[name]);
            } else {
                ASSERT_EQ(dbRemoveRecord(cursor.get()), 0);
                records.erase(name); // the emptied list keeps its section
                names_.erase(name);
            }
        }
    }

    // The file the writer should make of the edited root.
    byteVector expectedFile() const {
        kymsdr::fileBuilder file;
        kymsdr::addDefinitions(file, site_);
        kymsdr::addRecordSections(file, site_, expected_);
        return file.bytes();
    }

  private:
    std::string freshName() {
        std::string name;
        // insert reports false for a name already in the set, and then another is drawn. Names are
        // thus unique over all record types, not just within one.
        do {
            name = kymsdr::randomRecordName(random_);
        } while (!names_.insert(name).second);
        return name;
    }

    // Lists the records of all types first, so that each is equally likely to be drawn, however
    // many its type has. Type 0 means that there are none.
    std::pair<int16_t, std::string> anyRecord() {
        std::vector<std::pair<int16_t, std::string>> all;
        for (const auto& [type, records] : expected_) {
            for (const auto& entry : records) {
                all.emplace_back(type, entry.first);
            }
        }
        if (all.empty()) {
            return {0, ""};
        }
        return all[kymsdr::below(random_, static_cast<uint32_t>(all.size()))];
    }

    void create(dbCursor* cursor) {
        const auto type = static_cast<int16_t>(
            1 + kymsdr::below(random_, static_cast<uint32_t>(site_.types.size() - 1)));
        // A slot without a description can't hold records, so this step does nothing. The test
        // comes before freshName, so no name is used up.
        if (!site_.types[type]) {
            return;
        }
        const std::string name = freshName();
        cursor->recTypeIndex = type;
        ASSERT_EQ(dbCreateRecord(cursor, name.c_str()), 0) << name;
        const recNode* node = cursor->recNode;
        // The model takes the new record's bytes from the library. What a fresh record contains is
        // thus not checked here, just that it is written and read back unchanged.
        expected_[type][name] = byteVector(node->data, node->data + node->dataSize);
    }

    // Changes one field's value, in the record and in its image: a number or a
    // text through dbPutString for the field types that read one back, random
    // bytes for the others (choices, links, fields without access).
    void change(dbCursor* cursor, int16_t type, byteVector& image) {
        const auto& fields = site_.types[type]->layout.fields;
        // Field 0 is not drawn; names change through dbChangeRecordName in edit() instead, which
        // also keeps names_ up to date.
        const kymsdr::fieldSpec& chosen =
            *fields[1 + kymsdr::below(random_, static_cast<uint32_t>(fields.size() - 1))];
        ASSERT_EQ(dbFindField(cursor, chosen.name.c_str()), 0) << chosen.name;
        ASSERT_NE(cursor->fieldData, nullptr);
        const int width = kymsdr::fieldWidth(chosen);
        if (const std::string text = valueText(chosen); !text.empty()) {
            ASSERT_EQ(dbPutString(cursor, text.c_str()), 0) << chosen.name << " " << text;
            // Reading the text back at once shows a failed conversion here, by field name, and not
            // later as a difference between two files.
            ASSERT_STREQ(dbGetFieldText(cursor), text.c_str()) << chosen.name;
        } else {
            for (int i = 0; i < width; ++i) {
                cursor->fieldData[i] = static_cast<uint8_t>(kymsdr::below(random_, 256));
            }
        }
        // Copies the full width from the record, so bytes behind the end of a shorter text match
        // as well.
        std::memcpy(image.data() + chosen.offset, cursor->fieldData, static_cast<size_t>(width));
    }

    // A text that dbPutString stores into field and dbGetFieldText gives back
    // unchanged, or empty for a field type that has none here.
    std::string valueText(const kymsdr::fieldSpec& field) {
        // Gives a number from low to low + span - 1: number(-128, 256) covers -128 to 127, the
        // range of a signed byte.
        const auto number = [&](int64_t low, uint64_t span) {
            return std::to_string(low + static_cast<int64_t>(random_() % span));
        };
        switch (field.fieldType) {
        case DBF_STRING:
            // The letter, at most size - 2 digits and the closing zero fit the field: a size of 16
            // gives a number from 0 to 13, such as "v13". The lower bound of 1 keeps the span from
            // being 0, which would divide by zero.
            return "v" + number(0, static_cast<uint64_t>(std::max(1, field.size - 2)))
                             .substr(0, static_cast<size_t>(std::max(0, field.size - 2)));
        case DBF_CHAR:
            return number(-128, 256);
        case DBF_SHORT:
            return number(-32768, 65536);
        case DBF_USHORT:
        case DBF_ENUM:
            return number(0, 65536);
        case DBF_LONG:
            return number(-2147483648LL, 4294967296ULL);
        default:
            // The empty text sends change() to its other branch, which fills the field with random
            // bytes.
            return "";
        }
    }

    // Must be declared before site_: members are initialised in the order of declaration, and
    // site_ is built with this generator.
    std::mt19937 random_;
    kymsdr::site site_;
    kymsdr::siteRecords expected_;
    std::set<std::string> names_;
};

TEST(roundTrip, anEditedSiteWritesWhatItHoldsAndReadsBackTheSame) {
    // Fixed seeds make each run the same, and a failure can be repeated from the seed in its
    // trace.
    for (uint32_t seed = 20240611; seed < 20240611 + 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        editedSite site(seed);
        const std::vector<byteVector> files = site.files();
        ownedRoot root = newOwnedRoot();
        // All files go into one root, so later ones add to or replace the records of the earlier
        // ones.
        for (const byteVector& file : files) {
            ASSERT_EQ(readInto(root.get(), file).status, 0);
        }
        site.edit(root.get());
        if (testing::Test::HasFatalFailure()) {
            return;
        }

        // The common prefix once, then the records of every file as edited.
        const writeResult result = write(root.get(), files[0]);
        ASSERT_EQ(result.status, 0);
        EXPECT_EQ(result.reports, std::vector<std::string>{});
        // Fatal, because reading back a file that is already wrong would tell nothing more.
        ASSERT_EQ(result.bytes, site.expectedFile());

        ownedRoot again = newOwnedRoot();
        const auto reread = readInto(again.get(), result.bytes);
        EXPECT_EQ(reread.status, 0);
        EXPECT_EQ(reread.reports, std::vector<std::string>{});
        // Compares the two roots and not just the bytes, so a value that the reader or the writer
        // loses in memory shows up here by its line.
        EXPECT_EQ(describe(again.get()), describe(root.get()));
    }
}

} // namespace
