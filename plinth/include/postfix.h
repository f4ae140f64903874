// Compiler of calculation expressions into postfix code.
// (Grammar documented with the implementation.)
#pragma once

#include <cstdint>

constexpr int POSTFIX_CAPACITY = 184; // bytes of compiled code the callers provide

// Compiles expression into at most POSTFIX_CAPACITY bytes at compiled and stores an
// error number through error. Returns 0 for a valid expression that fits, non-zero otherwise.
int32_t postfix(const char* expression, char* compiled, int32_t* error);
