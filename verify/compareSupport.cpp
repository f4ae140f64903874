/*
 * Shared groundwork for the comparisons: collecting differences, reading the file back, making
 * text printable, and lining up two lists. A differenceList belongs to one file and stamps its
 * name on each entry, which differenceText later turns into one line of report. pairInOrder
 * decides which source entry is held against which written one, and the callers judge the pairs it
 * returns.
 */
#include "compareSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace verify {

std::string differenceText(const difference& found) {
    std::string text = found.file;
    if (found.line != 0) {
        text += ':' + std::to_string(found.line);
    }
    text += ": " + found.item + ": source " + found.source + ", file " + found.written;
    return text;
}

namespace detail {

void differenceList::add(uint32_t line, std::string item, std::string source, std::string written) {
    result_.differences.push_back(difference{.file = result_.file,
                                             .line = line,
                                             .item = std::move(item),
                                             .source = std::move(source),
                                             .written = std::move(written)});
}

namespace {

// The line of text that holds position, without its line end.
std::string_view lineAt(std::string_view text, uint32_t line) {
    // Lines count from 1, and a line past the end of the text gives an empty view.
    std::size_t start = 0;
    for (uint32_t at = 1; at < line; ++at) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            return {};
        }
        start = end + 1;
    }
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    return text.substr(start, end - start);
}

} // namespace

std::optional<dbAsciiFile> readOutput(std::string_view text, std::string_view fileName,
                                      differenceList& differences) {
    asciiReadResult read = readAsciiDefinition(text, fileName);
    if (read.ok()) {
        return std::move(read.file());
    }
    const asciiError& error = read.error();
    const uint32_t line = error.position.line;
    // Quotes the offending line itself when the error has a position, so the report can be
    // understood without opening the file.
    differences.add(line, "reading the file back: " + error.message, "a file that reads back",
                    line != 0 ? shown(lineAt(text, line)) : std::string("unreadable"));
    return std::nullopt;
}

void checkOnly(const dbAsciiFile& file, const allowedStatements& allowed,
               differenceList& differences) {
    // Generic over items because each statement kind has its own type; all it needs is
    // position.line.
    const auto refuse = [&](bool allowedKind, auto items, const char* kind) {
        if (allowedKind) {
            return;
        }
        for (const auto& item : items) {
            differences.add(item.position.line, std::string(kind) + " statement",
                            "nothing of the kind", std::string(kind) + " statement");
        }
    };
    refuse(allowed.menus, file.menus(), "menu");
    refuse(allowed.commonFields, file.commonFields(), "field");
    refuse(allowed.recordTypes, file.recordTypes(), "recordtype");
    refuse(allowed.devices, file.devices(), "device");
    refuse(allowed.drivers, file.drivers(), "driver");
    refuse(allowed.records, file.records(), "record");
}

std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Through unsigned char, bytes from 0x80 up cannot turn negative, which would spoil the
        // range test and the two hex digits. A tab comes out as \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escape[8];
            (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    out += '"';
    return out;
}

// Returns the first such byte. Bytes from 0x80 up do not count here, although shown escapes them.
std::optional<unsigned char> controlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return byte;
        }
    }
    return std::nullopt;
}

std::string choiceIdentifierByRule(std::string_view prefix, std::string_view text) {
    std::string identifier(prefix);
    identifier.reserve(prefix.size() + text.size());
    for (const char c : text) {
        // Plain ASCII ranges, independent of the locale. Each other byte becomes one underscore,
        // so "A-B" and "A B" both give "A_B", and different texts can end up with one identifier.
        const bool kept =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        identifier += kept ? c : '_';
    }
    return identifier;
}

std::string_view fixedText(const char* text, std::size_t capacity) {
    return {text, strnlen(text, capacity)};
}

// Every index of both sides appears in exactly one step, in rising order. Each round advances s, w
// or both, so the loop ends.
std::vector<pairing> pairInOrder(std::size_t sourceCount, std::size_t writtenCount,
                                 const std::function<bool(std::size_t, std::size_t)>& sameKey) {
    // How far ahead a match is looked for: far enough for a hand edit, near
    // enough that a file unlike its source costs no more than a few passes.
    constexpr std::size_t window = 64;
    std::vector<pairing> steps;
    steps.reserve(std::max(sourceCount, writtenCount));
    std::size_t s = 0;
    std::size_t w = 0;
    while (s < sourceCount || w < writtenCount) {
        if (s == sourceCount) {
            steps.push_back({std::nullopt, w++});
            continue;
        }
        if (w == writtenCount) {
            steps.push_back({s++, std::nullopt});
            continue;
        }
        if (sameKey(s, w)) {
            steps.push_back({s++, w++});
            continue;
        }
        std::size_t extra = 0; // written entries before one that matches source s
        for (std::size_t ahead = w + 1; ahead < writtenCount && ahead <= w + window; ++ahead) {
            if (sameKey(s, ahead)) {
                extra = ahead - w;
                break;
            }
        }
        std::size_t missing = 0; // source entries before one that matches written w
        for (std::size_t ahead = s + 1; ahead < sourceCount && ahead <= s + window; ++ahead) {
            if (sameKey(ahead, w)) {
                missing = ahead - s;
                break;
            }
        }
        // The shorter skip wins, and a tie goes to the written side. Source A, B, C against
        // written A, X, B, C: at B and X extra is 1 and missing 0, so X is stepped over alone and
        // B pairs with B.
        if (extra != 0 && (missing == 0 || extra <= missing)) {
            for (; extra > 0; --extra) {
                steps.push_back({std::nullopt, w++});
            }
        } else if (missing != 0) {
            for (; missing > 0; --missing) {
                steps.push_back({s++, std::nullopt});
            }
        } else {
            // Neither entry turns up within the window, so the two are paired as one changed entry
            // instead of one missing and one extra.
            steps.push_back({s++, w++});
        }
    }
    return steps;
}

} // namespace detail
} // namespace verify
