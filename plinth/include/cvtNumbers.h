// Integers to decimal text: a leading "-" for negative values, no leading blanks
// or zeros, NUL-terminated. The caller's buffer holds at least CVT_BUFFER_SIZE bytes.
#pragma once

#include <cstdint>

constexpr int CVT_BUFFER_SIZE = 12; // "-2147483648" and its NUL

void cvtCharToString(int8_t value, char* buffer);
void cvtUcharToString(uint8_t value, char* buffer);
void cvtShortToString(int16_t value, char* buffer);
void cvtUshortToString(uint16_t value, char* buffer);
void cvtLongToString(int32_t value, char* buffer);
void cvtUlongToString(uint32_t value, char* buffer);
