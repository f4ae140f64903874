// The header scan over arbitrary header text, for a fixed set of no-access
// fields. Besides the sanitizers it checks every result against a plain scan
// that reads the header line by line through an 80-byte buffer, as the lookup
// is defined, so the in-memory pieces and the word index must agree with it.
#include "headerScan.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const fieldNames[] = {"PACT", "VAL ",    "A_B ", "    ", " VAL", "X1  ",
                                  "NAME", "\xe9TT ", "STRU", "PAD0", "CT  ", "A.B "};

fldDes noAccessField(const char* name) {
    fldDes field{};
    std::memcpy(field.fldName, name, 4);
    field.fldName[4] = '\0';
    field.fieldType = DBF_NOACCESS;
    return field;
}

bool letterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct plainResult {
    declarationStatus status;
    std::string line;
};

plainResult plainScan(FILE* stream, const char* name) {
    std::string search;
    for (const char* c = name; *c != '\0' && *c != ' '; ++c) {
        search.push_back(*c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c);
    }
    char line[80];
    std::rewind(stream);
    bool sawStruct = false;
    while (std::fgets(line, sizeof line, stream) != nullptr) {
        if (std::strstr(line, "struct ") != nullptr) {
            sawStruct = true;
            break;
        }
    }
    if (!sawStruct) {
        return {declarationStatus::notIncludeFile, {}};
    }
    while (std::fgets(line, sizeof line, stream) != nullptr) {
        const size_t length = std::strlen(line);
        size_t from = 0;
        while (from <= length) {
            const char* at = std::strstr(line + from, search.c_str());
            if (at == nullptr) {
                break;
            }
            const size_t position = static_cast<size_t>(at - line);
            const size_t after = position + search.size();
            if ((position == 0 || !letterOrDigit(line[position - 1])) &&
                (after >= length || !letterOrDigit(line[after]))) {
                if (std::strstr(at, "Created Pad") != nullptr) {
                    return {declarationStatus::none, {}};
                }
                return {declarationStatus::found, line};
            }
            from = position + 1;
        }
    }
    return {declarationStatus::none, {}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* discard = std::fopen("/dev/null", "w");
    // A stream in memory keeps the runs fast; fmemopen wants at least one byte.
    std::string content(reinterpret_cast<const char*>(data), size);
    FILE* stream = size > 0 ? fmemopen(content.data(), content.size(), "r") : std::tmpfile();
    if (stream == nullptr || discard == nullptr) {
        std::abort();
    }

    headerFile header(stream, "fuzz.h", discard);
    for (const char* name : fieldNames) {
        const headerDeclaration found = findHeaderDeclaration(header, noAccessField(name));
        const plainResult expected = plainScan(stream, name);
        if (found.status != expected.status ||
            (found.status == declarationStatus::found && found.line != expected.line)) {
            (void)std::fprintf(stderr, "field \"%s\": scan and line reads disagree\n", name);
            std::abort();
        }
        if (found.status == declarationStatus::found) {
            const std::string text = declarationText(found.line);
            if (text.find('\n') != std::string::npos || text.find(';') != std::string::npos) {
                std::abort();
            }
        }
    }
    (void)std::fclose(stream);
    return 0;
}
