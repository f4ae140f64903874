// Integer texts read as the definition tools have always read them: the C
// strtol and strtoul in base 0 (decimal, "0x" hexadecimal, a leading "0"
// octal; leading white space and a sign allowed) on a machine whose long is
// 32 bits wide. Our long is 64 bits, so the ranges are applied here.
#pragma once

#include <cstdint>

// strtol in base 0 with a 32-bit long: a number beyond the 32-bit signed range
// gives INT32_MIN or INT32_MAX. *end (when end is not null) is set as strtol sets it.
int32_t strtolAs32(const char* text, char** end);

// strtoul in base 0 with a 32-bit long: a magnitude beyond 32 bits gives
// UINT32_MAX whatever the sign; a negative text gives the magnitude negated
// modulo 2^32 ("-1" gives 4294967295). *end as strtoul sets it.
uint32_t strtoulAs32(const char* text, char** end);
