// Declarations of no-access fields, looked up in the record type's C header.
//
// The header is read as lines through an 80-byte buffer, so a line longer than
// 79 characters is seen as several pieces, each examined as a line of its own,
// and the text of a piece ends at its first NUL byte. The search starts after
// the first piece that contains "struct "; the declaration of a field is the
// first later piece in which the field's lower-cased name stands as a whole word
// (no ASCII letter or digit on either side).
//
// Every no-access field goes back to the start of the header. Rather than read
// the file again each time, the header is read once into memory, split into
// exactly those pieces, and the words of the pieces after the struct line are
// indexed by their first occurrence; names that are not plain words (empty, or
// with other characters) fall back to a scan of the pieces in memory. Both give
// the same piece and position as reading the file piece by piece would.
#pragma once

#include "dbModel.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the lookup of one field gave.
enum class declarationStatus {
    found,          // the declaration line is given
    none,           // not in the header (reported) or a created pad (silent): leave the field out
    notIncludeFile, // the header has no "struct " line: reported, the run fails
    readError,      // the header could not be read, or is beyond the size limit: reported,
                    // the run fails
};

// The largest header read. Real headers are kilobytes; a stream that never
// ends (a device, a FIFO that keeps writing) is refused at this size instead
// of being read until memory runs out.
constexpr size_t headerSizeLimit = size_t{16} << 20;

struct headerDeclaration {
    declarationStatus status = declarationStatus::none; // outcome
    std::string_view line; // the declaration piece while found; valid as long as the headerFile
};

// One open header file, read on the first lookup and kept in memory afterwards.
class headerFile {
  public:
    // stream stays the caller's; messages receive the reports (standard error in a run).
    headerFile(FILE* stream, std::string name, FILE* messages = stderr,
               size_t sizeLimit = headerSizeLimit);

    const std::string& name() const { return name_; }

    friend headerDeclaration findHeaderDeclaration(headerFile& header, const fldDes& field);

  private:
    // A counting occurrence of a search text: the piece and the position in it.
    struct occurrence {
        size_t piece = 0;
        size_t position = 0;
    };
    static constexpr size_t noPiece = static_cast<size_t>(-1);

    bool load();
    void buildWordIndex();
    bool firstOccurrence(std::string_view searchText, occurrence& found);

    FILE* stream_;                         // the open header
    std::string name_;                     // its name as given on the command line
    FILE* messages_;                       // where reports go
    size_t sizeLimit_;                     // the most bytes read
    bool loaded_ = false;                  // the stream was read
    bool readFailed_ = false;              // reading the stream failed
    bool tooLarge_ = false;                // the stream holds more than sizeLimit_ bytes
    std::string content_;                  // the whole header
    std::vector<std::string_view> pieces_; // each piece up to its first NUL, views into content_
    size_t structPiece_ = noPiece;         // first piece holding "struct ", noPiece for none
    bool indexed_ = false;                 // wordIndex_ was built
    std::unordered_map<std::string_view, occurrence> wordIndex_; // first occurrence of each word
};

// The header line that declares a no-access field, or none: a field not in the
// header after its struct line (reported as "field %s not found in %s\n"), and a
// field whose declaration carries "Created Pad" at or after its name (a pad, silent).
headerDeclaration findHeaderDeclaration(headerFile& header, const fldDes& field);

// The text of an extra line: the declaration without its leading blanks and tabs,
// up to its first ";"; a line without one gives the rest of the line without its line end.
std::string declarationText(std::string_view line);
