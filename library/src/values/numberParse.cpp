// Integer texts read with the ranges of a 32-bit long.
#include "values/numberParse.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

int32_t strtolAs32(const char* text, char** end) {
    // A 64-bit reading holds every 32-bit value, and one beyond 64 bits comes
    // back as the 64-bit limit of its sign, which lies beyond 32 bits as well.
    const int savedErrno = errno;
    const long value = std::strtol(text, end, 0);
    errno = savedErrno;
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

uint32_t strtoulAs32(const char* text, char** end) {
    // The sign is taken here and the magnitude read alone, so that the range
    // test applies to the magnitude as a 32-bit strtoul applies it.
    const char* at = text;
    while (std::isspace(static_cast<unsigned char>(*at)) != 0) {
        ++at;
    }
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
    }
    // After the sign a digit must follow at once; strtoull would skip blanks
    // or take a second sign there.
    if (std::isdigit(static_cast<unsigned char>(*at)) == 0) {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        return 0;
    }
    const int savedErrno = errno;
    const unsigned long long magnitude = std::strtoull(at, end, 0);
    errno = savedErrno;
    if (magnitude > std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    const auto value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}
