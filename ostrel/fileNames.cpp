/*
 * Checks names, shows them with unsafe bytes escaped, and derives or quotes them for other uses.
 * Checking and showing rest on the same steps: find the length of the UTF-8 character at a
 * position, decode it, and test the code point. They therefore agree on which characters are
 * controls. Checking stops at the first problem, while showing goes through the whole text.
 */
#include "fileNames.h"

#include "jsonText.h"

#include <cstdint>
#include <cstdio>

namespace {

std::string hexByte(unsigned char byte) {
    char text[8];
    (void)std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string codePointText(char32_t codePoint) {
    char text[16];
    (void)std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// The length of the valid UTF-8 sequence at text[at], or 0 when none starts there.
size_t characterLength(std::string_view text, size_t at) {
    // The shortest length is tried first so that exactly one character is found: in "ab", two
    // bytes would be valid as well. A sequence cut off by the end of the text matches no length
    // and gives 0.
    for (size_t length = 1; length <= 4 && at + length <= text.size(); ++length) {
        if (isValidUtf8(text.substr(at, length))) {
            return length;
        }
    }
    return 0;
}

// The code point of a valid UTF-8 sequence.
char32_t decode(std::string_view character) {
    const auto lead = static_cast<uint8_t>(character[0]);
    if (character.size() == 1) {
        return lead;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E2 80 AE, 0xE2 gives 2, then 0x80, then 0x202E, as each later byte adds six
    // bits.
    char32_t codePoint = lead & (0x7F >> character.size());
    for (size_t k = 1; k < character.size(); ++k) {
        codePoint = (codePoint << 6) | (static_cast<uint8_t>(character[k]) & 0x3F);
    }
    return codePoint;
}

// Control characters: C0, DEL and C1.
bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// The marks that reorder text on a terminal, so that a name would not read
// as the bytes it holds.
bool isBidirectionalControl(char32_t codePoint) {
    return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

// Calls shown(bytes) for each character that may be shown as it is and
// escaped(byte) for every other byte, in order.
template <typename Shown, typename Escaped>
void eachCharacter(std::string_view text, Shown shown, Escaped escaped) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = characterLength(text, at);
        if (length == 0) {
            escaped(static_cast<unsigned char>(text[at]));
            // Only one byte is passed over, so a valid character right after a bad byte is still
            // found.
            ++at;
            continue;
        }
        const std::string_view character = text.substr(at, length);
        const char32_t codePoint = decode(character);
        if (isControl(codePoint) || isBidirectionalControl(codePoint)) {
            for (const char byte : character) {
                escaped(static_cast<unsigned char>(byte));
            }
        } else {
            shown(character);
        }
        at += length;
    }
}

} // namespace

std::optional<std::string> unsafeNameReason(std::string_view name) {
    if (name.empty()) {
        return "the name is empty";
    }
    if (name == "." || name == "..") {
        return "the name is \"" + std::string(name) + "\", which names a folder";
    }
    // Every byte of a multibyte UTF-8 character is 0x80 or above, so this search cannot match
    // inside one and may come before the decoding.
    if (name.find('/') != std::string_view::npos) {
        return "the name holds a \"/\"";
    }
    for (size_t at = 0; at < name.size();) {
        const size_t length = characterLength(name, at);
        if (length == 0) {
            return "the name holds a byte that is not valid UTF-8 (" +
                   hexByte(static_cast<unsigned char>(name[at])) + ")";
        }
        const char32_t codePoint = decode(name.substr(at, length));
        // Below 0x80 the code point is the byte itself and is shown as one: a tab gives 0x09. A C1
        // control takes two bytes, so the next test shows it as a code point, such as U+0085.
        if (codePoint < 0x80 && isControl(codePoint)) {
            return "the name holds a control character (" +
                   hexByte(static_cast<unsigned char>(codePoint)) + ")";
        }
        if (isControl(codePoint)) {
            return "the name holds a control character (" + codePointText(codePoint) + ")";
        }
        if (isBidirectionalControl(codePoint)) {
            return "the name holds a bidirectional control (" + codePointText(codePoint) + ")";
        }
        at += length;
    }
    return std::nullopt;
}

std::string printableName(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    eachCharacter(
        name,
        [&text](std::string_view character) {
            // Doubling the backslash keeps two names apart: a newline shows as \x0A, while a name
            // that holds those four characters shows as \\x0A.
            text.append(character == "\\" ? "\\\\" : character);
        },
        [&text](unsigned char byte) {
            char escaped[8];
            (void)std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        });
    return text;
}

// Goes through the same walk as printableName, so the two cannot disagree. Empty text counts as
// printable.
bool hasOnlyPrintable(std::string_view text) {
    bool printable = true;
    eachCharacter(
        text, [](std::string_view) {}, [&printable](unsigned char) { printable = false; });
    return printable;
}

std::string reportNameOf(std::string_view reportPath) {
    const size_t slash = reportPath.rfind('/');
    std::string_view fileName =
        slash == std::string_view::npos ? reportPath : reportPath.substr(slash + 1);
    const size_t dot = fileName.rfind('.');
    // The last dot of ".." is at position 1, so it needs its own test or it would become ".".
    // "plant.v2.report" gives "plant.v2", and a path ending in "/" gives an empty name.
    if (dot != std::string_view::npos && dot > 0 && fileName != "..") {
        fileName = fileName.substr(0, dot);
    }
    return std::string(fileName);
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char character : text) {
        if (character == '\'') {
            // Closes the quoted part, adds an escaped quote and opens a new part: it's becomes
            // 'it'\''s'. Empty text still gives one word, ''.
            quoted += "'\\''";
        } else {
            quoted += character;
        }
    }
    return quoted + "'";
}
