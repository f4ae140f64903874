// One field block of a recordtype statement.
#pragma once

#include "runState.h"

enum class fieldBlockResult {
    written, // the block is in the output
    leftOut, // a no-access field without a usable declaration: nothing written
    failed,  // reported; the run ends with -1
};

// Writes the field's block to output. A no-access field is described by its
// declaration in the run's header and left out when there is none.
fieldBlockResult writeFieldDefinition(textOutput& output, const fldDes& field, runState& run);
