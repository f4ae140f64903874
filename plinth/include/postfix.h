// Compiler of calculation expressions into postfix byte code.
//
// Grammar, from the loosest binding to the tightest (binary operators associate
// to the left unless marked "right"):
//
//   expression  := logical-or [ "?" expression ":" expression ]     (right)
//   logical-or  := logical-and { "||" logical-and }
//   logical-and := bit-or { "&&" bit-or }
//   bit-or      := bit-xor { ( "|" | OR ) bit-xor }
//   bit-xor     := bit-and { XOR bit-and }
//   bit-and     := equality { ( "&" | AND ) equality }
//   equality    := relation { ( "=" | "==" | "!=" | "#" ) relation }
//   relation    := shift { ( "<" | "<=" | ">" | ">=" ) shift }
//   shift       := sum { ( "<<" | ">>" ) sum }
//   sum         := product { ( "+" | "-" ) product }
//   product     := prefix { ( "*" | "/" | "%" ) prefix }
//   prefix      := ( "-" | "+" | "!" | "~" ) prefix | power
//   power       := primary [ ( "^" | "**" ) prefix ]                 (right)
//   primary     := number | variable | PI | function "(" arguments ")"
//                | "(" expression ")"
//   arguments   := expression { "," expression }
//
// So -A^2 is -(A^2), A^-B is allowed, 2^3^2 is 2^9 and A-B-C is (A-B)-C.
//
// Tokens:
//   number    decimal digits with an optional fraction and exponent (12, 1.5,
//             .5, 5., 1e3, 2.5E-4), or 0x and hex digits up to 0xFFFFFFFF. A
//             number has no sign: a minus is the prefix operator. A number too
//             large for a double (1e400), or so small that it would become zero
//             without being written as zero (1e-400), is refused. A number may
//             not run straight into a letter, digit, "." or "_" (2A, 1.2.3 and
//             1E are bad numbers).
//   variable  one letter, an input A to L. Any other word that is no keyword is
//             an unknown name: there is no implied product, AB is not A*B.
//   words     variables, PI, function names and the word operators AND, OR, XOR
//             are matched without regard to case ("sin(a)" is "SIN(A)").
//   blanks    spaces, tabs, line breaks and other ASCII white space between
//             tokens are ignored. The text ends at its NUL.
//
// Operators: "=" and "#" are the equality and inequality tests, not assignment.
// The doubled symbols "&&", "||" and the prefix "!" are logical (any non-zero
// value is true; the result is 1 or 0). The single symbols "&", "|", the words
// AND, OR, XOR and the prefix "~" are bitwise. "%" is the floating remainder.
//
// Functions and their argument counts:
//   1:  ABS SQRT FLOOR CEIL NINT LOG (base 10) LN EXP
//       SIN COS TAN ASIN ACOS ATAN SINH COSH TANH        (angles in radians)
//   2:  ATAN2(y, x)
//   2 or more: MIN MAX
//
// Nesting is bounded: each "(", each function call, each prefix operator, each
// right-hand side of "^" or "**" and each branch of "?:" opens one level, and
// more than POSTFIX_MAX_NESTING levels are refused, so no input can exhaust the
// stack.
//
// Byte code: a sequence of one-byte opcodes, some followed by operand bytes,
// ended by PF_END. It drives a stack machine of doubles: each opcode pops its
// operands (the right operand is on top) and pushes one result. A well-formed
// program leaves exactly one value. Both branches of "?:" and both sides of
// "&&" and "||" are evaluated; nothing has side effects, so the result is the
// same as with short-circuit evaluation.
//
// Bitwise operators and shifts take their operands as 32-bit unsigned integers
// (truncated toward zero and wrapped modulo 2^32; NaN and infinities count as 0)
// and push the unsigned result; a shift count is taken modulo 32.
#pragma once

#include <cstdint>

constexpr int POSTFIX_CAPACITY = 184;   // bytes of compiled code the callers provide
constexpr int POSTFIX_MAX_NESTING = 64; // levels of nesting the compiler accepts

// Opcodes of the compiled form.
enum postfixOpcode : uint8_t {
    PF_END = 0x00,       // end of the program
    PF_PUSH_BYTE = 0x01, // + 1 byte: push that integer, 0 to 255
    PF_PUSH_WORD = 0x02, // + 4 bytes little-endian: push that unsigned 32-bit integer
    PF_PUSH_REAL = 0x03, // + 8 bytes little-endian: push that IEEE-754 binary64 value
    PF_PUSH_PI = 0x04,   // push pi

    // push input A to L: PF_VAR_A + n pushes the n-th input after A
    PF_VAR_A = 0x10,
    PF_VAR_B = 0x11,
    PF_VAR_C = 0x12,
    PF_VAR_D = 0x13,
    PF_VAR_E = 0x14,
    PF_VAR_F = 0x15,
    PF_VAR_G = 0x16,
    PF_VAR_H = 0x17,
    PF_VAR_I = 0x18,
    PF_VAR_J = 0x19,
    PF_VAR_K = 0x1A,
    PF_VAR_L = 0x1B,

    PF_ADD = 0x20, // a + b
    PF_SUB = 0x21, // a - b
    PF_MUL = 0x22, // a * b
    PF_DIV = 0x23, // a / b
    PF_MOD = 0x24, // floating remainder of a / b
    PF_POW = 0x25, // a raised to b
    PF_NEG = 0x26, // -a

    PF_LT = 0x30, // a < b, 1 or 0
    PF_LE = 0x31, // a <= b
    PF_GT = 0x32, // a > b
    PF_GE = 0x33, // a >= b
    PF_EQ = 0x34, // a == b
    PF_NE = 0x35, // a != b

    PF_LOGICAL_AND = 0x38, // 1 when both are non-zero, else 0
    PF_LOGICAL_OR = 0x39,  // 1 when either is non-zero, else 0
    PF_LOGICAL_NOT = 0x3A, // 1 when a is zero, else 0

    PF_BIT_AND = 0x40, // a & b
    PF_BIT_OR = 0x41,  // a | b
    PF_BIT_XOR = 0x42, // a ^ b (exclusive or)
    PF_BIT_NOT = 0x43, // ~a
    PF_SHL = 0x44,     // a << b
    PF_SHR = 0x45,     // a >> b (logical)

    PF_SELECT = 0x48, // pops condition, then-value, else-value (else on top)

    PF_ABS = 0x50,
    PF_SQRT = 0x51,
    PF_FLOOR = 0x52,
    PF_CEIL = 0x53,
    PF_NINT = 0x54, // nearest integer, halves away from zero
    PF_LOG = 0x55,  // base 10
    PF_LN = 0x56,   // natural
    PF_EXP = 0x57,
    PF_SIN = 0x58,
    PF_COS = 0x59,
    PF_TAN = 0x5A,
    PF_ASIN = 0x5B,
    PF_ACOS = 0x5C,
    PF_ATAN = 0x5D,
    PF_SINH = 0x5E,
    PF_COSH = 0x5F,
    PF_TANH = 0x60,
    PF_ATAN2 = 0x68, // atan2(y, x): y pushed first

    PF_MIN = 0x70, // + 1 byte n (2 to 255): pops n values, pushes the least
    PF_MAX = 0x71, // + 1 byte n (2 to 255): pops n values, pushes the greatest
};

// Error numbers stored through postfix's third argument.
constexpr int32_t POSTFIX_OK = 0;
constexpr int32_t POSTFIX_ERR_NULL = 1;        // a null expression or code buffer
constexpr int32_t POSTFIX_ERR_EMPTY = 2;       // nothing but blanks
constexpr int32_t POSTFIX_ERR_CHARACTER = 3;   // a character that starts no token
constexpr int32_t POSTFIX_ERR_NUMBER = 4;      // a malformed or out-of-range number
constexpr int32_t POSTFIX_ERR_NAME = 5;        // a word that is no variable, constant or function
constexpr int32_t POSTFIX_ERR_SYNTAX = 6;      // a missing operand or operator
constexpr int32_t POSTFIX_ERR_PARENTHESES = 7; // an unclosed "(" or a stray ")"
constexpr int32_t POSTFIX_ERR_ARGUMENTS = 8;   // a function called with the wrong count
constexpr int32_t POSTFIX_ERR_CONDITIONAL = 9; // "?" without ":" or ":" without "?"
constexpr int32_t POSTFIX_ERR_NESTING = 10;    // more than POSTFIX_MAX_NESTING levels
constexpr int32_t POSTFIX_ERR_TOO_LONG = 11;   // code, end marker included, over POSTFIX_CAPACITY

// Compiles expression (NUL-terminated) into at most POSTFIX_CAPACITY bytes at
// compiled, ending with PF_END, and stores POSTFIX_OK through error. Returns 0.
// On any fault returns -1 and stores the fault's error number through error (when
// error is not null); compiled then holds just PF_END (when it is not null). A
// fault of the text is reported in preference to the code being too long.
int32_t postfix(const char* expression, char* compiled, int32_t* error);
