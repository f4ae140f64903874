// The compression functions behind sha256, one per instruction set; only
// sha256.cpp chooses among them.
#pragma once

#include <cstddef>
#include <cstdint>

// The 64 round constants, shared by every variant.
extern const uint32_t sha256RoundConstants[64];

void sha256BlocksPortable(uint32_t* state, const uint8_t* blocks, size_t count);

#if defined(OSTREL_SHA_EXTENSIONS)
// Whether the processor has the SHA extensions and the SSSE3 and SSE4.1
// shuffles and blends the x86 variant needs beside them.
bool processorHasShaExtensions();
// With sha256rnds2, sha256msg1 and sha256msg2: call only where
// processorHasShaExtensions() says so.
void sha256BlocksShaExtensions(uint32_t* state, const uint8_t* blocks, size_t count);
#endif
