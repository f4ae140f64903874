// A diagnostic walk over a whole binary definition file.
//
// dbRead stops at the first problem, as a loader must. The walk reads the same
// file through the same checks, section by section, into a root of its own,
// but collects every problem and goes on with the next section: it says what
// each section holds, what dbRead would make of it, and where every problem
// lies. After a header it cannot trust (a wrong magic, a negative length, a
// length beyond the end of the file) it cannot know where the next section
// starts, so it stops there and says so.
//
//   dbFileWalk walk;
//   const int32_t status = dbWalkFile(bytes.data(), bytes.size(), &walk);
//   // status is what dbRead returns on the same bytes (0: it accepts them);
//   // walk.root holds what the sections loaded, as dbRead would have loaded
//   // it had it gone on past every refused section.
#pragma once

#include "dbModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// What became of one section.
enum class dbSectionFate {
    loaded,    // taken as dbRead takes it (a skipped section included)
    discarded, // a later section of a definition type: dbRead lets it go unread
    refused,   // dbRead fails here
};

// The facts of a record section (type 1).
struct dbRecordSectionFacts {
    int32_t recSize = 0;      // the size R of one image, as the section gives it
    int32_t recTypeIndex = 0; // the record type of its images, as the section gives it
    uint32_t images = 0;      // whole images after the preamble
    uint32_t records = 0;     // images that are not empty slots
};

// A summary section's text.
struct dbSummaryText {
    const char* text = nullptr;
};

// What a section holds, decoded; monostate for a section that holds nothing
// usable (types 3 and 11) or could not be decoded. Visit it with an overload
// set of one function per alternative and no catch-all, so that an
// alternative added here is not shown until every rendering knows it:
//
//   std::visit(overloads{[](std::monostate) {...}, [](const recTypeTable* names) {...}, ...},
//              section.contents);
using dbSectionContents =
    std::variant<std::monostate, const recTypeTable*, const recDesTable*, const globalMenuTable*,
                 const choiceList*, const recMenusTable*, const devMenuTable*, const devSupTable*,
                 const valTableList*, const driverTable*, dbSummaryText, dbRecordSectionFacts>;

// The lambdas given, as one overload set for std::visit.
template <typename... Visitors> struct overloads : Visitors... { using Visitors::operator()...; };
template <typename... Visitors> overloads(Visitors...) -> overloads<Visitors...>;

// One section as found in the file.
struct dbSectionReport {
    int64_t offset = 0; // of its header in the file
    int32_t length = 0; // of its body, as the header gives it
    int16_t type = 0;   // as the header gives it
    dbSectionFate fate = dbSectionFate::loaded;
    dbSectionContents contents; // for a discarded section, what it would have held
    // The record type names in force when the section was read (those of the
    // root), for naming record type slots; null before any.
    const recTypeTable* typeNames = nullptr;
};

// One problem: what dbRead refuses, and what it takes without complaint but
// leaves as the file did not mean (a discarded section, a record that is
// skipped or overwritten).
struct dbFileProblem {
    int section = -1; // index into dbFileWalk::sections; -1 for the file as a whole
    // The byte of the file where it lies; for a reference to a place outside
    // its section's body, the start of that body (the message names the place).
    int64_t fileOffset = 0;
    int32_t status = 0;   // the status dbRead returns for it; 0 when dbRead goes on
    bool refused = false; // dbRead fails here
    std::string message;  // what is wrong
};

// Something worth knowing that is no problem (bytes after the last section).
struct dbFileNote {
    int64_t fileOffset = 0;
    std::string message;
};

struct dbSetAside; // storage of what discarded sections hold

struct dbFileWalk {
    dbFileWalk();
    ~dbFileWalk();
    dbFileWalk(const dbFileWalk&) = delete;
    dbFileWalk& operator=(const dbFileWalk&) = delete;

    std::unique_ptr<dbRoot> root;          // what the sections loaded
    std::vector<dbSectionReport> sections; // in file order
    std::vector<dbFileProblem> problems;   // in file order
    std::vector<dbFileNote> notes;         // in file order
    int32_t readerStatus = 0;              // what dbRead returns: its first failure, or 0
    int64_t size = 0;                      // bytes walked
    // Where the walk stopped at a header it could not trust; -1 when it read
    // to the end of the file.
    int64_t stoppedAt = -1;
    std::vector<std::unique_ptr<dbSetAside>> setAside;
};

// Walks size bytes as a binary definition file, as dbRead reads a file with
// readMode 0 into a new root. Returns walk->readerStatus.
int32_t dbWalkFile(const uint8_t* bytes, size_t size, dbFileWalk* walk);
