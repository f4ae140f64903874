/*
 * Cuts a C header into numbered pieces once, then answers field lookups from that list. The
 * constructor fills pieces_ and fixes where searching starts; find only reads them, so lookups can
 * come in any order. The pieces are views into the caller's text, which must outlive the object,
 * while a returned declaration is a copy.
 */
#include "headerDeclarations.h"

#include <cstring>

namespace verify::detail {

namespace {

constexpr std::size_t pieceCharacters = 79;

// An underscore counts as a boundary, so "val" is found in "my_val".
bool letterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Where name stands alone in text, or npos.
std::size_t wholeWordAt(std::string_view text, std::string_view name) {
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t at = text.find(name, from);
        if (at == std::string_view::npos) {
            return at;
        }
        const std::size_t after = at + name.size();
        if ((at == 0 || !letterOrDigit(text[at - 1])) &&
            (after >= text.size() || !letterOrDigit(text[after]))) {
            return at;
        }
        // Goes on one byte past the rejected match: for "val" in "oval val", the match at 1 fails
        // on the "o" before it and the next search finds 5.
        from = at + 1;
    }
    return std::string_view::npos;
}

} // namespace

headerDeclarations::headerDeclarations(std::string_view header) {
    uint32_t line = 1;
    for (std::size_t start = 0; start < header.size();) {
        std::size_t end = start;
        bool lineEnd = false;
        while (end < header.size() && end - start < pieceCharacters && !lineEnd) {
            lineEnd = header[end++] == '\n';
        }
        std::string_view text = header.substr(start, end - start);
        // Only the view is cut at a NUL; start still moves by the full length, so the bytes after
        // the NUL in this piece are skipped.
        text = text.substr(0, strnlen(text.data(), text.size()));
        pieces_.push_back(piece{text, line});
        // A line of 100 characters plus its line end gives pieces of 79 and 22 bytes, both with
        // the same line number.
        if (lineEnd) {
            ++line;
        }
        start = end;
    }
    for (std::size_t at = 0; at < pieces_.size(); ++at) {
        if (pieces_[at].text.find("struct ") != std::string_view::npos) {
            hasStruct_ = true;
            firstSearched_ = at + 1;
            break;
        }
    }
}

headerLookup headerDeclarations::find(std::string_view storedName) const {
    if (!hasStruct_) {
        return {.found = headerLookup::kind::noStruct};
    }
    // The name ends at the first blank, so a stored "DESC  " is searched as "desc".
    std::string name;
    for (const char c : storedName) {
        if (c == ' ') {
            break;
        }
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (std::size_t at = firstSearched_; at < pieces_.size(); ++at) {
        const std::string_view text = pieces_[at].text;
        const std::size_t word = wholeWordAt(text, name);
        if (word == std::string_view::npos) {
            continue;
        }
        // Searched from the name onwards, so a mark earlier in the piece does not count.
        if (text.find("Created Pad", word) != std::string_view::npos) {
            return {.found = headerLookup::kind::pad, .line = pieces_[at].line};
        }
        std::size_t begin = 0;
        while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) {
            ++begin;
        }
        std::string_view declaration = text.substr(begin);
        const std::size_t semicolon = declaration.find(';');
        if (semicolon != std::string_view::npos) {
            declaration = declaration.substr(0, semicolon);
        } else {
            // Without a ";" the piece is taken whole, but a line end could not
            // stand inside the quotes.
            while (!declaration.empty() &&
                   (declaration.back() == '\n' || declaration.back() == '\r')) {
                declaration.remove_suffix(1);
            }
        }
        return {.found = headerLookup::kind::declared,
                .text = std::string(declaration),
                .line = pieces_[at].line};
    }
    return {.found = headerLookup::kind::notFound};
}

} // namespace verify::detail
