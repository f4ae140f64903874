#include "cvtNumbers.h"

namespace {

// Writes the digits of magnitude, with a sign when negative is set.
void writeDecimal(uint32_t magnitude, bool negative, char* buffer) {
    char digits[CVT_BUFFER_SIZE];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = buffer;
    if (negative) {
        *out++ = '-';
    }
    while (count > 0) {
        *out++ = digits[--count];
    }
    *out = '\0';
}

void writeSigned(int32_t value, char* buffer) {
    // Negate in unsigned arithmetic so that the most negative value is safe.
    const uint32_t magnitude =
        value < 0 ? 0U - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    writeDecimal(magnitude, value < 0, buffer);
}

} // namespace

void cvtCharToString(int8_t value, char* buffer) {
    writeSigned(value, buffer);
}
void cvtUcharToString(uint8_t value, char* buffer) {
    writeDecimal(value, false, buffer);
}
void cvtShortToString(int16_t value, char* buffer) {
    writeSigned(value, buffer);
}
void cvtUshortToString(uint16_t value, char* buffer) {
    writeDecimal(value, false, buffer);
}
void cvtLongToString(int32_t value, char* buffer) {
    writeSigned(value, buffer);
}
void cvtUlongToString(uint32_t value, char* buffer) {
    writeDecimal(value, false, buffer);
}
