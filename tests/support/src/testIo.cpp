/*
 * Puts in-memory bytes into a temporary stdio stream for reading, and splits captured report text
 * into lines with their line numbers cut out.
 */
#include "kymsdrTestIo.h"

#include <cctype>

namespace kymsdr {

std::FILE* openStream(const byteVector& bytes) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) {
        return nullptr;
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (!written || std::fflush(stream) != 0) {
        (void)std::fclose(stream);
        return nullptr;
    }
    // Writing left the position at the end, so without this a reader would get no bytes.
    std::rewind(stream);
    return stream;
}

namespace {

std::string withoutLineNumber(const std::string& line) {
    const std::string marker = " line ";
    const size_t at = line.find(marker);
    if (at == std::string::npos) {
        return line;
    }
    size_t end = at + marker.size();
    const size_t digits = end;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
        ++end;
    }
    if (end == digits || end >= line.size() || line[end] != ':') {
        return line;
    }
    return line.substr(0, at) + line.substr(end);
}

} // namespace

std::vector<std::string> reportLines(const std::string& captured) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < captured.size()) {
        size_t end = captured.find('\n', start);
        if (end == std::string::npos) {
            end = captured.size();
        }
        lines.push_back(withoutLineNumber(captured.substr(start, end - start)));
        // A trailing newline adds no entry, while inner blank lines stay: "a\n\nb\n" gives "a", ""
        // and "b".
        start = end + 1;
    }
    return lines;
}

} // namespace kymsdr
