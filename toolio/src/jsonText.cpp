// Texts and paths in the JSON of the suite's programs.
#include "jsonText.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The length of the valid UTF-8 sequence at bytes[at], or 0 when none starts there.
size_t utf8SequenceLength(std::string_view bytes, size_t at) {
    // The caller must pass at < bytes.size(), because the lead byte is read before left is looked
    // at.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[at + k]); };
    const size_t left = bytes.size() - at;
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80;  // the range of the second byte, which rules out
    uint8_t high = 0xBF; // overlong forms, surrogates and values past U+10FFFF
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes; both fall
    // through to the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes; ED 9F BF is U+D7FF, the
        // last before the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so that byte(1) and the loop's bytes stay inside the text.
    if (left < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Uppercase digits give -1 like any other character, as jsonText writes lowercase ones only.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

nlohmann::json jsonText(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    std::string text;
    hex.reserve(bytes.size() * 2);
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            // One mark for each bad byte, then on by one byte: E2 82 41 gives two marks and "A",
            // with "e28241" as its hex.
            text += "\xEF\xBF\xBD";
        } else {
            text.append(bytes.substr(at, length));
        }
        for (size_t k = 0; k < (length == 0 ? 1 : length); ++k) {
            const auto byte = static_cast<uint8_t>(bytes[at + k]);
            hex += digits[byte >> 4];
            hex += digits[byte & 0x0F];
        }
        at += length == 0 ? 1 : length;
    }
    return nlohmann::json{{"bytes", std::move(hex)}, {"text", std::move(text)}};
}

bool bytesOfJsonText(const nlohmann::json& value, std::string& bytes) {
    if (value.is_string()) {
        bytes = value.get<std::string>();
        return true;
    }
    // The key is looked for before it is indexed, since operator[] on a const object must not be
    // given a missing key.
    if (!value.is_object() || !value.contains("bytes") || !value["bytes"].is_string()) {
        return false;
    }
    const std::string& hex = value["bytes"].get_ref<const std::string&>();
    if (hex.size() % 2 != 0) {
        return false;
    }
    // Built apart from bytes, so that a bad digit halfway leaves the caller's string as it was.
    std::string result;
    result.reserve(hex.size() / 2);
    for (size_t k = 0; k < hex.size(); k += 2) {
        const int high = hexDigit(hex[k]);
        const int low = hexDigit(hex[k + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        result += static_cast<char>(high * 16 + low);
    }
    bytes = std::move(result);
    return true;
}
