// Real numbers as text, at float or double precision.
//
// A value within the integer tolerance of a 32-bit integer is that integer.
// Others are converted with P digits (6 at float precision, 14 at double)
// after the point of an exponential form, or P less the decimal exponent after
// the point of a fixed form, and lose their trailing zeros and a bare point. A final 8 or 9 at
// position P or later that ends the conversion and follows a run of 9s is carried into the digit
// before the run, so "0.29999999999999" reads "0.30" and "9.99999999999999" reads "10".
#include "cvtNumbers.h"
#include "dbStaticLib.h"
#include "dbStaticSource.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct realPrecision {
    double integerTolerance; // relative distance below which a value is an integer
    int digits;              // P: the digit count of the conversions
};

constexpr realPrecision floatPrecision{1e-6, 6};
constexpr realPrecision doublePrecision{1e-15, 14};

// Cuts the digit text D (length characters) after its last kept digit and
// carries into it where the rules ask; returns the new length and sets
// leadingOne when the carry runs out of D's first digit.
int trimDigits(char* digits, int length, int precision, bool& leadingOne) {
    int i = length - 1;
    bool carry = false;
    bool zerosDropped = false;
    while (i > 0) {
        if (digits[i] == '.') {
            --i; // the point goes with the zeros after it
            break;
        }
        if (digits[i] == '0') {
            --i;
            zerosDropped = true;
            continue;
        }
        // Only a conversion that ends in 9s and a final 8 or 9 is rounded: a
        // digit followed by printed zeros is a digit of the value itself.
        if (!carry && (i < precision || digits[i] < '8' || zerosDropped)) {
            break;
        }
        if (digits[i - 1] == '.') {
            i -= carry ? 2 : 0;
            break;
        }
        if (digits[i - 1] != '9') {
            break;
        }
        --i;
        carry = true;
    }
    if (i < 0) {
        i = 0;
    }
    length = i + 1;
    digits[length] = '\0';
    if (carry) {
        while (i > 0 && digits[i] == '9') {
            digits[i--] = '0';
        }
        if (digits[i] == '9') {
            leadingOne = true;
            digits[i] = '0';
        } else {
            ++digits[i];
        }
    }
    return length;
}

} // namespace

void formatReal(double value, char* destination, int32_t precisionKind) {
    const realPrecision& precision =
        precisionKind == FLOAT_PRECISION ? floatPrecision : doublePrecision;
    // Not numbers and infinities are written as strtod reads them back.
    if (std::isnan(value)) {
        (void)std::snprintf(destination, FORMAT_REAL_SIZE, "nan");
        return;
    }
    if (std::isinf(value)) {
        (void)std::snprintf(destination, FORMAT_REAL_SIZE, "%s", value < 0 ? "-inf" : "inf");
        return;
    }
    if (value == 0) {
        (void)std::snprintf(destination, FORMAT_REAL_SIZE, "0");
        return;
    }
    const double truncated = std::trunc(value);
    if (truncated >= -2147483648.0 && truncated <= 2147483647.0) {
        const auto integer = static_cast<int32_t>(truncated);
        if (std::fabs(value - integer) < precision.integerTolerance * std::fabs(value)) {
            cvtLongToString(integer, destination);
            return;
        }
    }

    char* out = destination;
    if (value < 0) {
        *out++ = '-';
    }
    const double magnitude = std::fabs(value);
    const int exponent = static_cast<int>(std::trunc(std::log10(magnitude)));
    // Mantissa or fixed digits; the widest is "%.14e" of a three-digit exponent.
    char digits[FORMAT_REAL_SIZE];
    const char* exponentText = nullptr;
    int places = precision.digits;
    if (exponent > 6 || exponent < -2) {
        (void)std::snprintf(digits, sizeof digits, "%.*e", places, magnitude);
        char* e = std::strchr(digits, 'e');
        if (e == nullptr) {
            *out = '\0';
            errPrintf(-1, dbStaticSource, __LINE__, "logic error in real to string");
            return;
        }
        *e = '\0';
        exponentText = e + 1;
    } else {
        places = precision.digits - exponent > 0 ? precision.digits - exponent : 0;
        (void)std::snprintf(digits, sizeof digits, "%.*f", places, magnitude);
    }

    int length = static_cast<int>(std::strlen(digits));
    bool leadingOne = false;
    if (places > 0) {
        length = trimDigits(digits, length, precision.digits, leadingOne);
    }
    if (leadingOne) {
        *out++ = '1';
    }
    std::memcpy(out, digits, static_cast<size_t>(length));
    out += length;
    if (exponentText != nullptr) {
        if (std::memchr(digits, '.', static_cast<size_t>(length)) == nullptr) {
            *out++ = '.';
            *out++ = '0';
        }
        *out++ = 'e';
        const size_t exponentLength = std::strlen(exponentText);
        std::memcpy(out, exponentText, exponentLength);
        out += exponentLength;
    }
    *out = '\0';
}
