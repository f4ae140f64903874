// Loading the definition file of one tool run.
#include "dbToolInput.h"

namespace {

// A read-only stream over bytes held in memory; an empty file is an empty stream.
FILE* openBytes(const std::vector<uint8_t>& bytes) {
    static uint8_t nothing = 0; // fmemopen wants a buffer even for no bytes
    // Opened for reading only, so the bytes are never written through.
    uint8_t* data = bytes.empty() ? &nothing : const_cast<uint8_t*>(bytes.data());
    return fmemopen(data, bytes.size(), "rb");
}

} // namespace

ownedRoot loadDefinition(const char* path, const toolIo& io, FILE* openReports,
                         const char* toolSource, int line) {
    const inputFile input(io.definitionBytes != nullptr ? openBytes(*io.definitionBytes)
                                                        : std::fopen(path, "rb"));
    if (!input) {
        (void)std::fprintf(openReports, "Error opening file %s\n", path);
        return nullptr;
    }
    ownedRoot root = newOwnedRoot();
    const int32_t status = dbRead(root.get(), input.get());
    if (status != 0) {
        errPrintf(status, toolSource, line, "dbRead");
        return nullptr;
    }
    return root;
}
