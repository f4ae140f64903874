// A stack machine for compiled calculation code, used to check the compiler by
// running what it emits. It trusts nothing: every operand read is bounded by the
// buffer, the stack is checked before each pop, and the program must end with
// exactly one value.
#pragma once

#include "postfix.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

// On a fault ok stays false while value and length keep their zeros, so ok has to be looked at
// before either of them.
struct postfixRun {
    bool ok = false;   // the code was well formed
    double value = 0;  // the result when ok
    size_t length = 0; // bytes of code up to and including the end marker
    std::string fault; // why it was not well formed
};

namespace postfixMachine {

// Drops the fraction and wraps modulo 2^32: -1 becomes -1 + 4294967296 = 4294967295, and
// 4294967297.5 becomes 1. Infinities and NaN give 0. Without the wrap the cast would be undefined
// for a value outside the range of uint32_t.
inline uint32_t toUnsigned(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0) {
        wrapped += 4294967296.0;
    }
    return static_cast<uint32_t>(wrapped);
}

// Expects an opcode that isUnary accepted, since the default branch treats whatever is left as
// PF_TANH.
inline double unary(uint8_t opcode, double a) {
    switch (opcode) {
    case PF_NEG:
        return -a;
    case PF_LOGICAL_NOT:
        return a == 0 ? 1 : 0;
    case PF_BIT_NOT:
        // The complement is taken on 32 unsigned bits, so ~0 is 4294967295 and not -1.
        return static_cast<double>(~toUnsigned(a));
    case PF_ABS:
        return std::fabs(a);
    case PF_SQRT:
        return std::sqrt(a);
    case PF_FLOOR:
        return std::floor(a);
    case PF_CEIL:
        return std::ceil(a);
    case PF_NINT:
        // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::round(a);
    case PF_LOG:
        return std::log10(a);
    case PF_LN:
        return std::log(a);
    case PF_EXP:
        return std::exp(a);
    case PF_SIN:
        return std::sin(a);
    case PF_COS:
        return std::cos(a);
    case PF_TAN:
        return std::tan(a);
    case PF_ASIN:
        return std::asin(a);
    case PF_ACOS:
        return std::acos(a);
    case PF_ATAN:
        return std::atan(a);
    case PF_SINH:
        return std::sinh(a);
    case PF_COSH:
        return std::cosh(a);
    default: // PF_TANH
        return std::tanh(a);
    }
}

// Expects an opcode that isBinary accepted, with a as the left operand. Comparisons and logical
// operators give 1 or 0 as a double.
inline double binary(uint8_t opcode, double a, double b) {
    const uint32_t ua = toUnsigned(a);
    const uint32_t ub = toUnsigned(b);
    switch (opcode) {
    case PF_ADD:
        return a + b;
    case PF_SUB:
        return a - b;
    case PF_MUL:
        return a * b;
    case PF_DIV:
        return a / b;
    case PF_MOD:
        return std::fmod(a, b);
    case PF_POW:
        return std::pow(a, b);
    case PF_LT:
        return a < b;
    case PF_LE:
        return a <= b;
    case PF_GT:
        return a > b;
    case PF_GE:
        return a >= b;
    case PF_EQ:
        return a == b;
    case PF_NE:
        return a != b;
    case PF_LOGICAL_AND:
        return a != 0 && b != 0;
    case PF_LOGICAL_OR:
        return a != 0 || b != 0;
    case PF_BIT_AND:
        return ua & ub;
    case PF_BIT_OR:
        return ua | ub;
    case PF_BIT_XOR:
        return ua ^ ub;
    case PF_SHL:
        // The count is taken modulo 32 because shifting a 32-bit value by 32 or more is undefined;
        // a count of 33 shifts by 1.
        return static_cast<uint32_t>(ua << (ub % 32));
    case PF_SHR:
        return ua >> (ub % 32);
    default: // PF_ATAN2
        return std::atan2(a, b);
    }
}

inline bool isUnary(uint8_t opcode) {
    // The range test rests on the numbering of the opcodes: one added between PF_ABS and PF_TANH
    // counts as unary here and would be run as PF_TANH until it has its own case in unary. The
    // ranges in isBinary depend on the numbering in the same way, with PF_ATAN2 as the default.
    return opcode == PF_NEG || opcode == PF_LOGICAL_NOT || opcode == PF_BIT_NOT ||
           (opcode >= PF_ABS && opcode <= PF_TANH);
}

inline bool isBinary(uint8_t opcode) {
    return (opcode >= PF_ADD && opcode <= PF_POW) || (opcode >= PF_LT && opcode <= PF_NE) ||
           opcode == PF_LOGICAL_AND || opcode == PF_LOGICAL_OR ||
           (opcode >= PF_BIT_AND && opcode <= PF_BIT_XOR) || opcode == PF_SHL || opcode == PF_SHR ||
           opcode == PF_ATAN2;
}

} // namespace postfixMachine

// Runs capacity bytes of code with the inputs A to L.
inline postfixRun runPostfix(const char* code, size_t capacity,
                             const std::array<double, 12>& inputs) {
    using namespace postfixMachine;
    postfixRun run;
    std::vector<double> stack;
    const auto* bytes = reinterpret_cast<const uint8_t*>(code);
    size_t at = 0;
    // Returns a copy of run with the reason filled in; ok is still false because it is set just
    // before the successful return.
    auto fault = [&](const char* why) {
        run.fault = why;
        return run;
    };
    // back and pop_back on an empty vector are undefined, so each use comes after a check of the
    // stack's size.
    auto pop = [&]() {
        const double value = stack.back();
        stack.pop_back();
        return value;
    };
    while (at < capacity) {
        const uint8_t opcode = bytes[at++];
        // Bytes after the end marker are not looked at. The marker itself counts towards length,
        // because at has already moved past it.
        if (opcode == PF_END) {
            if (stack.size() != 1) {
                return fault("the program does not leave exactly one value");
            }
            run.ok = true;
            run.value = stack.back();
            run.length = at;
            return run;
        }
        if (opcode == PF_PUSH_BYTE || opcode == PF_PUSH_WORD || opcode == PF_PUSH_REAL) {
            const size_t size = opcode == PF_PUSH_BYTE ? 1 : opcode == PF_PUSH_WORD ? 4 : 8;
            // Comparing the bytes left avoids an addition, and the subtraction cannot wrap because
            // at never exceeds capacity.
            if (capacity - at < size) {
                return fault("an operand runs past the buffer");
            }
            uint64_t bits = 0;
            for (size_t i = 0; i < size; ++i) {
                // Builds the operand from its lowest byte up, whatever the byte order of the host:
                // 00 01 00 00 is 256.
                bits |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
            }
            at += size;
            // Byte and word operands are unsigned, so a byte of 255 is 255 and not -1. For
            // PF_PUSH_REAL the converted number is replaced by the double that the eight bytes
            // spell.
            double value = static_cast<double>(bits);
            if (opcode == PF_PUSH_REAL) {
                std::memcpy(&value, &bits, sizeof value);
            }
            stack.push_back(value);
        } else if (opcode == PF_PUSH_PI) {
            stack.push_back(std::numbers::pi);
        } else if (opcode >= PF_VAR_A && opcode <= PF_VAR_L) {
            stack.push_back(inputs[opcode - PF_VAR_A]);
        } else if (isUnary(opcode)) {
            if (stack.empty()) {
                return fault("stack underflow");
            }
            stack.push_back(unary(opcode, pop()));
        } else if (isBinary(opcode)) {
            if (stack.size() < 2) {
                return fault("stack underflow");
            }
            // The right operand was pushed last and comes off first: for A-B with 1 and 2, b is 2
            // and a is 1, which gives -1.
            const double b = pop();
            const double a = pop();
            stack.push_back(binary(opcode, a, b));
        } else if (opcode == PF_SELECT) {
            if (stack.size() < 3) {
                return fault("stack underflow");
            }
            // Both branches have been computed by now, and the three values come off in reverse
            // order of A?B:C.
            const double otherwise = pop();
            const double then = pop();
            const double condition = pop();
            stack.push_back(condition != 0 ? then : otherwise);
        } else if (opcode == PF_MIN || opcode == PF_MAX) {
            if (at >= capacity) {
                return fault("an operand runs past the buffer");
            }
            // The byte after the opcode says how many values to combine. With 3, 1 and 2 on the
            // stack and a count of 3, PF_MIN starts from 2, then takes 1, then keeps 1 against 3.
            // Fewer than two arguments count as malformed code.
            const size_t count = bytes[at++];
            if (count < 2 || stack.size() < count) {
                return fault("bad argument count");
            }
            double result = pop();
            for (size_t i = 1; i < count; ++i) {
                const double value = pop();
                result = opcode == PF_MIN ? std::fmin(result, value) : std::fmax(result, value);
            }
            stack.push_back(result);
        } else {
            return fault("unknown opcode");
        }
    }
    return fault("no end marker within the buffer");
}
