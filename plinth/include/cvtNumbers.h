// Integers to decimal text: a leading "-" for negative values, no leading blanks
// or zeros, NUL-terminated. The caller's buffer holds at least CVT_BUFFER_SIZE bytes.
#pragma once

#include <cstdint>

constexpr int CVT_BUFFER_SIZE = 12; // "-2147483648" and its NUL

// The text of a signed 8-bit value.
void cvtCharToString(int8_t value, char* buffer);
// The text of an unsigned 8-bit value.
void cvtUcharToString(uint8_t value, char* buffer);
// The text of a signed 16-bit value.
void cvtShortToString(int16_t value, char* buffer);
// The text of an unsigned 16-bit value.
void cvtUshortToString(uint16_t value, char* buffer);
// The text of a signed 32-bit value.
void cvtLongToString(int32_t value, char* buffer);
// The text of an unsigned 32-bit value.
void cvtUlongToString(uint32_t value, char* buffer);
