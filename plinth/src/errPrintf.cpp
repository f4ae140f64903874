/*
 * Formats status reports and picks their stream. The stream pointer is thread-local, so setting it
 * on one thread leaves the reports of the others alone, and errPrintf looks it up afresh on each
 * call.
 */
#include "errPrintf.h"

#include <cstdio>
#include <cstring>

namespace {

thread_local FILE* threadStream = nullptr; // null: standard error

} // namespace

// Returning the previous stream lets a caller put it back afterwards, so settings can nest.
FILE* errSetThreadStream(FILE* stream) {
    FILE* previous = threadStream;
    threadStream = stream;
    return previous;
}

const char* errStatusName(int32_t status) {
    switch (status) {
#define KYM_STATUS_CASE(name, value)                                                               \
    case (value):                                                                                  \
        return #name;
        // Expands to one case per table entry, so two names sharing a value would not compile.
        KYM_STATUS_CODES(KYM_STATUS_CASE)
#undef KYM_STATUS_CASE
    default:
        return nullptr;
    }
}

void errPrintf(int32_t status, const char* sourcePath, int line, const char* message) {
    const char* text = message != nullptr ? message : "";
    const size_t length = std::strlen(text);
    // Empty text is tested first because length - 1 would wrap around at zero.
    const char* lineEnd = (length > 0 && text[length - 1] == '\n') ? "" : "\n";
    const char* path = sourcePath != nullptr ? sourcePath : "";
    FILE* stream = threadStream != nullptr ? threadStream : stderr;
    // A report that cannot be written has nowhere else to go; its result is ignored.
    if (status == 0 || status == -1) {
        (void)std::fprintf(stream, "%s line %d: %s%s", path, line, text, lineEnd);
    } else if (const char* name = errStatusName(status)) {
        (void)std::fprintf(stream, "%s line %d: %s (%d): %s%s", path, line, name, status, text,
                           lineEnd);
    } else {
        (void)std::fprintf(stream, "%s line %d: status %d: %s%s", path, line, status, text,
                           lineEnd);
    }
}
