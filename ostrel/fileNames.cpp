#include "fileNames.h"

#include <cstdio>

namespace {

std::string hexByte(unsigned char byte) {
    char text[8];
    (void)std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

} // namespace

std::optional<std::string> unsafeNameReason(std::string_view name) {
    if (name.empty()) {
        return "the name is empty";
    }
    if (name == "." || name == "..") {
        return "the name is \"" + std::string(name) + "\", which names a folder";
    }
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '/') {
            return "the name holds a \"/\"";
        }
        if (byte < 0x20 || byte == 0x7F) {
            return "the name holds a control character (" + hexByte(byte) + ")";
        }
        if (byte > 0x7F) {
            return "the name holds a byte that is not printable (" + hexByte(byte) + ")";
        }
    }
    return std::nullopt;
}

std::string printableName(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += character;
        } else {
            char escaped[8];
            (void)std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

bool hasOnlyPrintable(std::string_view text) {
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

std::string reportNameOf(std::string_view reportPath) {
    const size_t slash = reportPath.rfind('/');
    std::string_view fileName =
        slash == std::string_view::npos ? reportPath : reportPath.substr(slash + 1);
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && fileName != "..") {
        fileName = fileName.substr(0, dot);
    }
    return std::string(fileName);
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char character : text) {
        if (character == '\'') {
            quoted += "'\\''";
        } else {
            quoted += character;
        }
    }
    return quoted + "'";
}
