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

// Reads the definition file open as input into a fresh root; null, with
// dbRead's status, when the reader refuses it.
ownedRoot readRoot(FILE* input, int32_t& status) {
    ownedRoot root = newOwnedRoot();
    status = dbRead(root.get(), input);
    return status == 0 ? std::move(root) : nullptr;
}

} // namespace

ownedRoot readDefinitionBytes(const std::vector<uint8_t>& bytes, int32_t& status) {
    const inputFile input(openBytes(bytes));
    if (!input) {
        status = -1;
        return nullptr;
    }
    return readRoot(input.get(), status);
}

ownedRoot loadDefinition(const char* path, const toolIo& io, FILE* openReports,
                         const char* toolSource, int line) {
    const inputFile input(io.definitionBytes != nullptr ? openBytes(*io.definitionBytes)
                                                        : std::fopen(path, "rb"));
    if (!input) {
        (void)std::fprintf(openReports, "Error opening file %s\n", path);
        return nullptr;
    }
    int32_t status = 0;
    ownedRoot root = readRoot(input.get(), status);
    if (root == nullptr) {
        errPrintf(status, toolSource, line, "dbRead");
        return nullptr;
    }
    return root;
}
