// The second pass's step over whole windows of text (fieldWindows.h), as
// the files built for wider instruction sets see it: plain data and
// declarations only, nothing that defines inline functions.
#pragma once

#include "chunkMasks.h"

#include <cstddef>

namespace pellum {

// Where the second pass writes, kept in registers while it runs.
struct fieldCursor {
    char* out;             // where the next byte goes
    const char* lineStart; // where the line of the field being read starts
    unsigned laterWord;    // 1 when the field text so far is not empty
};

// Takes whole words of the held text `text` (masks `masks`) from `at`, a
// separator, while each is a plain word, a word with one link option or,
// where `laterField`, a field name, 64 characters at a time, and writes them
// at the cursor; starts no window at or after `limit`. Returns where it
// stopped, a separator after a word taken, or `at`.
using fieldStepFunction = std::size_t (*)(const char* text, const chunkMasks* masks, std::size_t at,
                                          std::size_t limit, fieldCursor& cursor);

// The step with a pair of functions, for a record's first field and for
// its later ones.
struct fieldStepPair {
    fieldStepFunction firstField;
    fieldStepFunction laterField;
};

// The step with the 512-bit byte compress; called only where the processor
// has it.
#if defined(PELLUM_X86_VARIANTS)
fieldStepPair fieldStepsAvx512();
#endif

} // namespace pellum
