/*
 * Finds the line of a C header that declares a given field, and reduces it to the bare
 * declaration. The first call of findHeaderDeclaration loads the whole file, cuts it into short
 * pieces and notes the first one containing "struct "; searches cover the pieces after that one.
 * Plain names are looked up in a word index built on first need, other names by scanning the
 * pieces. The returned line is a view into the header's own text, so the headerFile has to outlive
 * it.
 */
#include "headerScan.h"

#include "fieldNames.h"

#include <algorithm>
#include <cstring>

namespace {

// An 80-byte line buffer holds 79 characters and the NUL.
constexpr size_t linePieceMax = 79;

// An underscore is not included, so it counts as a word boundary: my_val holds the words my and
// val.
bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isPlainWord(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!isAsciiLetterOrDigit(c)) {
            return false;
        }
    }
    return true;
}

// The field's name up to its first blank, in lower case.
std::string searchTextOf(const fldDes& field) {
    // Header text is compared as it stands, so a stored "VAL " is searched as "val" and does not
    // match an upper-case VAL in the header.
    std::string text;
    for (char c : storedFieldName(field)) {
        if (c == ' ') {
            break;
        }
        text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return text;
}

// The first occurrence of text in line, at or after from, that has no letter or
// digit next to it; npos for none.
size_t countingOccurrence(std::string_view line, std::string_view text) {
    // Searching for a_b in "xa_b a_b;" first hits position 1, which the x before it rules out; the
    // search resumes at 2 and returns 5.
    size_t from = 0;
    while (from <= line.size()) {
        const size_t at = line.find(text, from);
        if (at == std::string_view::npos) {
            return std::string_view::npos;
        }
        const size_t after = at + text.size();
        const bool boundaryBefore = at == 0 || !isAsciiLetterOrDigit(line[at - 1]);
        const bool boundaryAfter = after >= line.size() || !isAsciiLetterOrDigit(line[after]);
        if (boundaryBefore && boundaryAfter) {
            return at;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

} // namespace

// Nothing is read yet, so the stream has to stay open until the first lookup.
headerFile::headerFile(FILE* stream, std::string name, FILE* messages, size_t sizeLimit)
    : stream_(stream), name_(std::move(name)), messages_(messages), sizeLimit_(sizeLimit) {}

bool headerFile::load() {
    // Set before reading, so a failed load is not tried again; later lookups repeat the error from
    // the stored flags.
    loaded_ = true;
    std::rewind(stream_);
    char buffer[65536];
    // One byte past the limit tells a header of exactly the limit from a larger one.
    while (content_.size() <= sizeLimit_) {
        // The loop condition keeps this at one or more. With a limit of 100 bytes, at most 101 are
        // read.
        const size_t wanted = std::min(sizeof buffer, sizeLimit_ + 1 - content_.size());
        const size_t got = std::fread(buffer, 1, wanted, stream_);
        content_.append(buffer, got);
        if (got < wanted) {
            break;
        }
    }
    if (std::ferror(stream_) != 0 || content_.size() > sizeLimit_) {
        // Set only when reading itself went well. Because readFailed_ is set in both cases,
        // findHeaderDeclaration must test tooLarge_ first to give the right message.
        tooLarge_ = std::ferror(stream_) == 0;
        readFailed_ = true;
        content_.clear();
        content_.shrink_to_fit();
        return false;
    }

    // Split exactly as line reads through the 80-byte buffer would.
    size_t start = 0;
    while (start < content_.size()) {
        size_t end = start;
        // A piece ends after its newline or at 79 characters. A line of 100 characters plus
        // newline becomes pieces of 79 and 22, and a word across the cut is not found whole.
        while (end < content_.size() && end - start < linePieceMax) {
            if (content_[end++] == '\n') {
                break;
            }
        }
        const char* begin = content_.data() + start;
        // The piece's text stops at a NUL, as a C string would, but start still moves to the full
        // end, so the rest of that piece is skipped.
        const void* nul = std::memchr(begin, '\0', end - start);
        const size_t length = nul != nullptr
                                  ? static_cast<size_t>(static_cast<const char*>(nul) - begin)
                                  : end - start;
        pieces_.emplace_back(begin, length);
        start = end;
    }
    for (size_t piece = 0; piece < pieces_.size(); ++piece) {
        if (pieces_[piece].find("struct ") != std::string_view::npos) {
            structPiece_ = piece;
            break;
        }
    }
    return true;
}

// One pass over the pieces after the struct line serves the later lookups of plain words, which
// then need no scan.
void headerFile::buildWordIndex() {
    indexed_ = true;
    for (size_t piece = structPiece_ + 1; piece < pieces_.size(); ++piece) {
        const std::string_view line = pieces_[piece];
        size_t at = 0;
        while (at < line.size()) {
            if (!isAsciiLetterOrDigit(line[at])) {
                ++at;
                continue;
            }
            const size_t wordStart = at;
            while (at < line.size() && isAsciiLetterOrDigit(line[at])) {
                ++at;
            }
            // First occurrence wins: earlier pieces, then further left.
            wordIndex_.try_emplace(line.substr(wordStart, at - wordStart),
                                   occurrence{piece, wordStart});
        }
    }
}

bool headerFile::firstOccurrence(std::string_view searchText, occurrence& found) {
    // A counting occurrence of a plain word is exactly a whole word of the piece.
    if (isPlainWord(searchText)) {
        if (!indexed_) {
            buildWordIndex();
        }
        const auto entry = wordIndex_.find(searchText);
        if (entry == wordIndex_.end()) {
            return false;
        }
        found = entry->second;
        return true;
    }
    for (size_t piece = structPiece_ + 1; piece < pieces_.size(); ++piece) {
        const size_t at = countingOccurrence(pieces_[piece], searchText);
        if (at != std::string_view::npos) {
            found = occurrence{piece, at};
            return true;
        }
    }
    return false;
}

headerDeclaration findHeaderDeclaration(headerFile& header, const fldDes& field) {
    if (!header.loaded_) {
        header.load();
    }
    // Lookup problems are reported again for each field that asks, since the header keeps only
    // flags.
    if (header.tooLarge_) {
        (void)std::fprintf(header.messages_,
                           "quernel: header %s is larger than %zu bytes, which no record type "
                           "header is: refused\n",
                           header.name_.c_str(), header.sizeLimit_);
        return {declarationStatus::readError, {}};
    }
    if (header.readFailed_) {
        (void)std::fprintf(header.messages_, "Error reading file %s\n", header.name_.c_str());
        return {declarationStatus::readError, {}};
    }
    if (header.structPiece_ == headerFile::noPiece) {
        (void)std::fprintf(header.messages_, "Does not appear to be include file%s\n",
                           header.name_.c_str());
        return {declarationStatus::notIncludeFile, {}};
    }
    headerFile::occurrence found;
    if (!header.firstOccurrence(searchTextOf(field), found)) {
        (void)std::fprintf(header.messages_, "field %s not found in %s\n",
                           storedFieldName(field).c_str(), header.name_.c_str());
        return {declarationStatus::none, {}};
    }
    const std::string_view line = header.pieces_[found.piece];
    if (line.find("Created Pad", found.position) != std::string_view::npos) {
        return {declarationStatus::none, {}};
    }
    return {declarationStatus::found, line};
}

std::string declarationText(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
    std::string_view text = line.substr(start);
    const size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos) {
        return std::string(text.substr(0, semicolon));
    }
    // No ";": keep the line but not its line end, which would break the extra line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}
