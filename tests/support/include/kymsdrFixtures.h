// Definitions that the reader tests and the reader's fuzz seeds share: two
// record types shaped like an analog input and a binary output, and a file
// with every section type, empty entries wherever the layout allows them.
#pragma once

#include "kymsdrBuilder.h"

namespace kymsdr::fixture {

constexpr int16_t aiIndex = 1; // record type slot of aiType
constexpr int16_t boIndex = 3; // record type slot of boType

// 160 bytes of data: a name, choices, a device, two links (FLNK at 40, INP at
// 88), numbers with initial values, and one field index without description.
recordTypeSpec aiType();
// 136 bytes of data: a name, a device, an OUT link at 40 and a FLNK at 88.
recordTypeSpec boType();

// Every definition section once (type names, descriptions, one skipped
// section, global and conversion menus, record type menus, device choices
// and support, named tables, drivers) and a summary; ai has device choices,
// bo has none. With misalign, every value behind the leading offset words
// lies at an odd body offset.
fileBuilder completeFile(bool misalign = false);

} // namespace kymsdr::fixture
