/*
 * Checks the expression compiler from three sides: the value of the code it emits, the bytes of
 * that code, and the error number for text it refuses. An expression goes through compile into a
 * guarded buffer. Accepted code is then run by runPostfix with A to L set to 1 to 12, or compared
 * byte by byte, while a refused expression must leave an end marker at the start of the buffer.
 * The tables feed parameterized suites that name each case after its expression, and the capacity
 * tests at the end meet the length and nesting limits from the accepted side.
 */
#include "postfix.h"
#include "postfixMachine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A = 1, B = 2, ... L = 12, so that every result says which operands were used.
constexpr std::array<double, 12> inputValues = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Also fills the part of the buffer meant for code, so bytes that postfix did not write do not
// look like zeros.
constexpr unsigned char guardByte = 0xA5;
constexpr size_t guardSize = 32;

// The compiled code of one expression, in a buffer of exactly the callers' size
// followed by a guard region that must stay untouched.
struct compiled {
    int32_t result = 0;
    // Starts away from zero, so that a zero found here after the call was stored by postfix.
    int32_t error = -12345;
    std::vector<char> buffer = std::vector<char>(POSTFIX_CAPACITY + guardSize, char(guardByte));

    bool guardIntact() const {
        for (size_t i = POSTFIX_CAPACITY; i < buffer.size(); ++i) {
            // Plain char may be signed, which would make this byte negative and unequal to
            // guardByte, so the comparison is made as unsigned char.
            if (static_cast<unsigned char>(buffer[i]) != guardByte) {
                return false;
            }
        }
        return true;
    }
};

compiled compile(const std::string& expression) {
    compiled out;
    // postfix is not told the size of the buffer; it has to keep to POSTFIX_CAPACITY by itself,
    // which the guard region checks.
    out.result = postfix(expression.c_str(), out.buffer.data(), &out.error);
    return out;
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A sum of count terms: one byte for the first, two for each further one, so
// the code is 2 * count bytes with its end marker.
std::string sumOfA(int count) {
    // For a count of 3 this is A+A+A: three pushes, two additions and the end marker make 6 bytes.
    // As A is 1, the value equals the count. The count must be at least 1, because the first term
    // is there in any case.
    return "A" + repeat("+A", count - 1);
}

// Eighteen nine-byte constants and their additions: 180 bytes with the end marker.
std::string halves() {
    // 18 * 9 bytes of constants, 17 additions and the end marker make 180, and the value is 9.
    return "0.5" + repeat("+0.5", 17);
}

// A case's name spelled from its expression: letters and digits as they are,
// every other character a word of its own ("A+B*C" is A_plus_B_times_C), so
// that ctest lists each case by what it compiles.
std::string spelled(const std::string& expression) {
    static const std::map<char, const char*> words = {
        {'+', "plus"},   {'-', "minus"}, {'*', "times"}, {'/', "over"},     {'%', "mod"},
        {'^', "pow"},    {'(', "open"},  {')', "close"}, {'<', "lt"},       {'>', "gt"},
        {'=', "eq"},     {'!', "not"},   {'#', "ne"},    {'&', "amp"},      {'|', "bar"},
        {'~', "tilde"},  {'?', "then"},  {':', "else"},  {',', "comma"},    {'.', "dot"},
        {'$', "dollar"}, {';', "semi"},  {'\t', "tab"},  {'\n', "newline"}, {'\r', "return"},
    };
    std::string name;
    bool inWord = false; // the last thing added was a run of letters and digits
    for (const char c : expression) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte matters because isalnum is undefined for negative values. The limit of
        // 0x80 keeps letters of a wider locale out of the name, so they are spelled in
        // hexadecimal.
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            // Splits a run of letters and digits from the word before it, while characters within
            // one run stay together: AB+C becomes AB_plus_C.
            if (!inWord && !name.empty()) {
                name += '_';
            }
            name += c;
            inWord = true;
            continue;
        }
        inWord = false;
        // A space adds no word but has ended the run, so "A B" becomes A_B and differs from AB.
        if (c == ' ') {
            continue;
        }
        const auto word = words.find(c);
        char hex[8];
        (void)std::snprintf(hex, sizeof hex, "x%02X", byte);
        if (!name.empty()) {
            name += '_';
        }
        // A character without a word of its own is written as its hexadecimal code, so the byte
        // 0x80 becomes x80.
        name += word != words.end() ? word->second : hex;
    }
    // GoogleTest does not take an empty name, and an empty expression is one of the cases.
    return name.empty() ? "empty" : name;
}

struct valueCase {
    const char* expression;
    double expected;
};

std::string valueName(const testing::TestParamInfo<valueCase>& info) {
    return spelled(info.param.expression);
}

// GoogleTest finds this by the argument's type and prints the expression for a case instead of the
// raw bytes of the struct.
void PrintTo(const valueCase& c, std::ostream* os) {
    *os << '"' << c.expression << '"';
}

class postfixValue : public testing::TestWithParam<valueCase> {};

TEST_P(postfixValue, compilesAndEvaluates) {
    const valueCase& c = GetParam();
    const compiled code = compile(c.expression);
    // Stops here on a refusal, since the buffer then holds no code worth running.
    ASSERT_EQ(code.result, 0) << "error " << code.error;
    EXPECT_EQ(code.error, POSTFIX_OK);
    EXPECT_TRUE(code.guardIntact());
    const postfixRun run = runPostfix(code.buffer.data(), POSTFIX_CAPACITY, inputValues);
    ASSERT_TRUE(run.ok) << run.fault;
    // The tolerance is relative for expected values above 1 and absolute below: about 0.004 for
    // 4294967295, and 1e-12 for 0.
    EXPECT_NEAR(run.value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
}

// Each precedence case is chosen so that the wrong grouping gives another value.
const valueCase arithmeticCases[] = {
    {"A+B*C", 7},  {"(A+B)*C", 9}, {"L-B-C", 7},         {"L/B/C", 2},
    {"L%E", 2},    {"L-E%C", 10},  {"B^C^B", 512},       {"B**C", 8},
    {"-B^2", -4},  {"B^-A", 0.5},  {"-B*-C", 6},         {"C*B^B", 12},
    {"--A", 1},    {"+A", 1},      {"A---B", -1},        {"-(A+B)", -3},
    {"B^3!=8", 0}, {"L/B*C", 18},  {"2^-B^2", 1.0 / 16}, {"((((A))))", 1},
};
// Names must be unique within a suite, so an expression cannot be listed twice, nor in two
// spacings such as A+B and A + B, which are both spelled A_plus_B.
INSTANTIATE_TEST_SUITE_P(arithmetic, postfixValue, testing::ValuesIn(arithmeticCases), valueName);

// Chained comparisons group from the left, so C>B>A is (3>2)>1, or 1>1, which is 0. Equality binds
// more loosely than the order comparisons: A<B=B>A compares 1 with 1. && binds tighter than ||, as
// A||A&&0 would be 0 the other way round. In 0?B:0?D:E the second conditional belongs to the else
// part, which gives 5.
const valueCase comparisonCases[] = {
    {"A<B", 1},     {"B<A", 0},      {"A<=A", 1},      {"C>B", 1},       {"B>=C", 0},
    {"A=A", 1},     {"A==B", 0},     {"A!=B", 1},      {"A#A", 0},       {"A+B<C", 0},
    {"C>B>A", 0},   {"A<B==1", 1},   {"A<B=B>A", 1},   {"!A", 0},        {"!0", 1},
    {"!A+B", 2},    {"A||A&&0", 1},  {"0&&A||A", 1},   {"A&&B", 1},      {"0||0", 0},
    {"A?B:C", 2},   {"0?B:C", 3},    {"0?B:0?D:E", 5}, {"A?0?B:C:D", 3}, {"0||A?B:C", 2},
    {"A?B:C+D", 2}, {"B>A?L:F", 12},
};
INSTANTIATE_TEST_SUITE_P(comparisons, postfixValue, testing::ValuesIn(comparisonCases), valueName);

// Here too the grouping decides the value. A<<B+A is 1<<3 = 8, not 4+1. D|B&A is 4|0 = 4, where
// the other grouping gives 6&1 = 0. XOR lies between the two: A|C XOR A is 1|2 = 3, not 3^1 = 2,
// and B XOR C&A is 2^1 = 3, not 1&1. -A&0xFF needs the wrap of a negative operand to 4294967295 to
// reach 255.
const valueCase bitwiseCases[] = {
    {"L&F", 4},         {"L|C", 15},      {"L XOR F", 10},  {"l and f", 4}, {"E or B", 7},
    {"~0", 4294967295}, {"~A&F", 6},      {"A<<C", 8},      {"L>>B", 3},    {"A<<B+A", 8},
    {"D|B&A", 4},       {"A|C XOR A", 3}, {"B XOR C&A", 3}, {"A&B==B", 1},  {"A|B&&0", 0},
    {"0xF0|0x0F", 255}, {"-A&0xFF", 255},
};
INSTANTIATE_TEST_SUITE_P(bitwise, postfixValue, testing::ValuesIn(bitwiseCases), valueName);

// Names work in either case. LOG is to base ten and LN is natural. The two NINT cases need halves
// to go away from zero: rounding to even would give 2 and -2. ATAN2 takes y first, as ATAN2(A,-A)
// is atan2(1,-1) = 3/4 pi, while swapped arguments would give -1/4 pi.
const valueCase functionCases[] = {
    {"ABS(-C)", 3},
    {"SQRT(16)", 4},
    {"MIN(C,A,B)", 1},
    {"MAX(C,L,B)", 12},
    {"min(b,a)", 1},
    {"FLOOR(-1.5)", -2},
    {"CEIL(1.2)", 2},
    {"NINT(2.5)", 3},
    {"NINT(-2.5)", -3},
    {"LOG(1000)", 3},
    {"LN(EXP(B))", 2},
    {"SIN(PI/2)", 1},
    {"cos(0)", 1},
    {"TAN(PI/4)", 1},
    {"ASIN(A)", std::numbers::pi / 2},
    {"ACOS(A)", 0},
    {"ATAN(A)", std::numbers::pi / 4},
    {"ATAN2(A,-A)", 3 * std::numbers::pi / 4},
    {"SINH(0)+COSH(0)+TANH(0)", 1},
    {"MAX(A,B)*MIN(C,D)", 6},
    {"ABS(MIN(-A,B)-MAX(C,-D))", 4},
};
INSTANTIATE_TEST_SUITE_P(functions, postfixValue, testing::ValuesIn(functionCases), valueName);

// Several cases sit next to a limit. 4294967295 is the largest value a word operand holds, and
// 4294967296 must still compile. 1e-310 is below the normal range of a double but not zero, so it
// is accepted, while 1e-400 among the lexical errors is refused. 0e999 is plain zero in spite of
// an exponent that makes 1e400 fail.
const valueCase numberCases[] = {
    {"1.5e3", 1500},
    {".5", 0.5},
    {"5.", 5},
    {"2.5E-1", 0.25},
    {"1e+2", 100},
    {"0x1F", 31},
    {"0XfF", 255},
    {"0xFFFFFFFF", 4294967295},
    {"007", 7},
    {"300", 300},
    {"4294967296", 4294967296.0},
    {"1e-310", 1e-310},
    {" \tA +\n B\r\n", 3},
    {"0e999", 0},
};
INSTANTIATE_TEST_SUITE_P(numbers, postfixValue, testing::ValuesIn(numberCases), valueName);

// The layout of the code itself, which an evaluator elsewhere would rely on.
TEST(postfixCode, layoutOfOperandsAndOperators) {
    struct layoutCase {
        const char* expression;
        std::vector<uint8_t> code;
    };
    const double half = 0.5;
    uint64_t halfBits = 0;
    std::memcpy(&halfBits, &half, sizeof halfBits);
    std::vector<uint8_t> halfCode = {PF_PUSH_REAL};
    for (int i = 0; i < 8; ++i) {
        // Shifting yields the lowest byte first on any host, as runPostfix reads it. The bits of
        // 0.5 are 0x3FE0000000000000, so the operand is six zero bytes, then 0xE0 and 0x3F.
        halfCode.push_back(static_cast<uint8_t>(halfBits >> (8 * i)));
    }
    halfCode.push_back(PF_END);

    // 255 is the last constant that fits the one-byte form; 256 takes four bytes, lowest first.
    // Operators follow their operands, so in !~A the inner ~ comes before the !. MAX carries its
    // argument count in the byte after the opcode, whereas ATAN2 has none because it takes exactly
    // two.
    const layoutCase cases[] = {
        {"A+1", {PF_VAR_A, PF_PUSH_BYTE, 1, PF_ADD, PF_END}},
        {"l", {PF_VAR_L, PF_END}},
        {"255", {PF_PUSH_BYTE, 255, PF_END}},
        {"256", {PF_PUSH_WORD, 0x00, 0x01, 0x00, 0x00, PF_END}},
        {"0x12345678", {PF_PUSH_WORD, 0x78, 0x56, 0x34, 0x12, PF_END}},
        {"0.5", halfCode},
        {"-PI", {PF_PUSH_PI, PF_NEG, PF_END}},
        {"MAX(A,B,C)", {PF_VAR_A, PF_VAR_B, PF_VAR_C, PF_MAX, 3, PF_END}},
        {"ATAN2(B,A)", {PF_VAR_B, PF_VAR_A, PF_ATAN2, PF_END}},
        {"A?B:C", {PF_VAR_A, PF_VAR_B, PF_VAR_C, PF_SELECT, PF_END}},
        {"A-B*C", {PF_VAR_A, PF_VAR_B, PF_VAR_C, PF_MUL, PF_SUB, PF_END}},
        {"!~A", {PF_VAR_A, PF_BIT_NOT, PF_LOGICAL_NOT, PF_END}},
    };
    for (const layoutCase& c : cases) {
        const compiled code = compile(c.expression);
        ASSERT_EQ(code.result, 0) << c.expression;
        // Compares as many bytes as the case expects. Each list ends with PF_END, so what follows
        // in the buffer does not matter.
        const std::vector<uint8_t> got(code.buffer.begin(), code.buffer.begin() + c.code.size());
        EXPECT_EQ(got, c.code) << c.expression;
    }
}

// Holds a std::string rather than a pointer, because many expressions are put together with repeat
// and need an owner.
struct errorCase {
    std::string expression;
    int32_t error;
    const char* name = nullptr; // for an expression too long to spell
};

std::string errorName(const testing::TestParamInfo<errorCase>& info) {
    return info.param.name != nullptr ? info.param.name : spelled(info.param.expression);
}

// Cuts the text at 40 characters, since some cases have tens of thousands and would flood the log.
void PrintTo(const errorCase& c, std::ostream* os) {
    *os << '"' << c.expression.substr(0, 40) << (c.expression.size() > 40 ? "...\"" : "\"");
}

class postfixError : public testing::TestWithParam<errorCase> {};

TEST_P(postfixError, isRefusedWithItsErrorNumber) {
    const errorCase& c = GetParam();
    const compiled code = compile(c.expression);
    EXPECT_NE(code.result, 0);
    EXPECT_EQ(code.error, c.error);
    EXPECT_EQ(code.buffer[0], char(PF_END)) << "a refused expression leaves no code";
    EXPECT_TRUE(code.guardIntact());
}

// Some neighbours of valid input get different numbers. A. is a stray character although 5. is a
// number. 0x100000000 is one past the largest hexadecimal constant and refused, although the same
// value in decimal compiles. inf is an unknown name, even though the C library's strtod would read
// it as a number.
const errorCase lexicalCases[] = {
    {"", POSTFIX_ERR_EMPTY},
    {" \t\n", POSTFIX_ERR_EMPTY},
    {"A $ B", POSTFIX_ERR_CHARACTER},
    {"A.", POSTFIX_ERR_CHARACTER},
    {"A+\x80", POSTFIX_ERR_CHARACTER},
    {"A;B", POSTFIX_ERR_CHARACTER},
    {"1.2.3", POSTFIX_ERR_NUMBER},
    {"2A", POSTFIX_ERR_NUMBER},
    {"1E", POSTFIX_ERR_NUMBER},
    {"1e+", POSTFIX_ERR_NUMBER},
    {"0x", POSTFIX_ERR_NUMBER},
    {"0xFG", POSTFIX_ERR_NUMBER},
    {"0x100000000", POSTFIX_ERR_NUMBER},
    {"1e400", POSTFIX_ERR_NUMBER},
    {"1e-400", POSTFIX_ERR_NUMBER},
    {"M", POSTFIX_ERR_NAME},
    {"AB+C", POSTFIX_ERR_NAME},
    {"FOO(A)", POSTFIX_ERR_NAME},
    {"inf", POSTFIX_ERR_NAME},
};
INSTANTIATE_TEST_SUITE_P(lexical, postfixError, testing::ValuesIn(lexicalCases), errorName);

// Which number wins matters as much as the refusal. Empty parentheses are a syntax error on their
// own but an argument error after ABS. A missing argument next to a comma is a syntax error, not a
// wrong count. A surplus closing parenthesis is reported as such and not as a syntax error, and a
// ? or : without its partner has its own number, also inside parentheses.
const errorCase grammarCases[] = {
    {"A+", POSTFIX_ERR_SYNTAX},
    {"*A", POSTFIX_ERR_SYNTAX},
    {"A B", POSTFIX_ERR_SYNTAX},
    {"A+*B", POSTFIX_ERR_SYNTAX},
    {"()", POSTFIX_ERR_SYNTAX},
    {"SIN", POSTFIX_ERR_SYNTAX},
    {"SIN A", POSTFIX_ERR_SYNTAX},
    {"A(1)", POSTFIX_ERR_SYNTAX},
    {"PI(1)", POSTFIX_ERR_SYNTAX},
    {"MAX(A,)", POSTFIX_ERR_SYNTAX},
    {"MAX(,A)", POSTFIX_ERR_SYNTAX},
    {"(A,B)", POSTFIX_ERR_SYNTAX},
    {"A,B", POSTFIX_ERR_SYNTAX},
    {"AND", POSTFIX_ERR_SYNTAX},
    {"A OR", POSTFIX_ERR_SYNTAX},
    {"A ? : B", POSTFIX_ERR_SYNTAX},
    {"(A", POSTFIX_ERR_PARENTHESES},
    {"A)", POSTFIX_ERR_PARENTHESES},
    {"((A)", POSTFIX_ERR_PARENTHESES},
    {"(A))", POSTFIX_ERR_PARENTHESES},
    {"SIN(A", POSTFIX_ERR_PARENTHESES},
    {"MAX(A,B", POSTFIX_ERR_PARENTHESES},
    {"ABS()", POSTFIX_ERR_ARGUMENTS},
    {"ABS(A,B)", POSTFIX_ERR_ARGUMENTS},
    {"MIN(A)", POSTFIX_ERR_ARGUMENTS},
    {"MAX()", POSTFIX_ERR_ARGUMENTS},
    {"ATAN2(A)", POSTFIX_ERR_ARGUMENTS},
    {"ATAN2(A,B,C)", POSTFIX_ERR_ARGUMENTS},
    // The count of a variadic call is one byte: 256 arguments must not wrap to 0.
    {"MAX(A" + repeat(",A", 255) + ")", POSTFIX_ERR_ARGUMENTS, "MAX_of_256_arguments"},
    {"A?B", POSTFIX_ERR_CONDITIONAL},
    {"A:B", POSTFIX_ERR_CONDITIONAL},
    {"(A?B)", POSTFIX_ERR_CONDITIONAL},
    {"(A:B)", POSTFIX_ERR_CONDITIONAL},
    {"A?B:C:D", POSTFIX_ERR_CONDITIONAL},
};
INSTANTIATE_TEST_SUITE_P(grammar, postfixError, testing::ValuesIn(grammarCases), errorName);

// Nesting that would take the stack with it if the parser recursed unbounded.
const errorCase nestingCases[] = {
    {repeat("(", 10000) + "A" + repeat(")", 10000), POSTFIX_ERR_NESTING, "parentheses"},
    {repeat("(", 10000), POSTFIX_ERR_NESTING, "unclosedParentheses"},
    {repeat("-", 10000) + "A", POSTFIX_ERR_NESTING, "prefixOperators"},
    {repeat("A^", 10000) + "A", POSTFIX_ERR_NESTING, "powers"},
    {repeat("A?", 10000) + "A", POSTFIX_ERR_NESTING, "conditionsWithoutElse"},
    {repeat("A?B:", 10000) + "A", POSTFIX_ERR_NESTING, "conditionals"},
    {repeat("ABS(", 10000) + "A" + repeat(")", 10000), POSTFIX_ERR_NESTING, "functionCalls"},
    {repeat("(", POSTFIX_MAX_NESTING + 1) + "A" + repeat(")", POSTFIX_MAX_NESTING + 1),
     POSTFIX_ERR_NESTING, "oneLevelPastTheLimit"},
};
// The unclosed run of parentheses must report nesting, so the depth limit has to strike before the
// missing ends are noticed. Powers nest without any parentheses because ^ groups to the right:
// B^C^B is 2^9 = 512.
INSTANTIATE_TEST_SUITE_P(nesting, postfixError, testing::ValuesIn(nestingCases), errorName);

// The capacity is the 184 bytes of sumOfA(92). halves() with +A+1 needs 180 + 1 + 1 + 2 + 1 = 185,
// since the constant 1 takes an opcode and an operand byte. The last two cases are far too long as
// well, so they show that the text is parsed to its end before the length is reported.
const errorCase lengthCases[] = {
    // 185 bytes: a unary minus on top of the 184 of sumOfA(92).
    {"-" + sumOfA(92), POSTFIX_ERR_TOO_LONG, "oneBytePastTheCapacity"},
    {halves() + "+A+1", POSTFIX_ERR_TOO_LONG, "constantsPastTheCapacity"},
    {sumOfA(93), POSTFIX_ERR_TOO_LONG, "sumOf93"},
    {sumOfA(5000), POSTFIX_ERR_TOO_LONG, "sumOf5000"},
    // A fault of the text wins over the length, wherever it is.
    {sumOfA(500) + "+", POSTFIX_ERR_SYNTAX, "longSumWithoutLastOperand"},
    {sumOfA(500) + ")", POSTFIX_ERR_PARENTHESES, "longSumWithStrayParenthesis"},
};
INSTANTIATE_TEST_SUITE_P(length, postfixError, testing::ValuesIn(lengthCases), errorName);

TEST(postfixCapacity, codeThatExactlyFillsTheBufferIsAccepted) {
    struct fitCase {
        std::string expression;
        double expected;
    };
    const fitCase cases[] = {{sumOfA(92), 92}, {halves() + "+A+A", 11}};
    for (const fitCase& c : cases) {
        const compiled code = compile(c.expression);
        ASSERT_EQ(code.result, 0) << code.error;
        EXPECT_TRUE(code.guardIntact());
        const postfixRun run = runPostfix(code.buffer.data(), POSTFIX_CAPACITY, inputValues);
        ASSERT_TRUE(run.ok) << run.fault;
        // length includes the end marker, so this equality puts the marker on the very last byte
        // of the buffer.
        EXPECT_EQ(run.length, static_cast<size_t>(POSTFIX_CAPACITY));
        // An exact comparison is fine here, because sums of 1 and 0.5 of this size have no
        // rounding in a double.
        EXPECT_EQ(run.value, c.expected);
    }
}

// Together with the case oneLevelPastTheLimit this pins the limit to exactly POSTFIX_MAX_NESTING
// levels.
TEST(postfixCapacity, nestingAtTheLimitIsAccepted) {
    const std::string deepest =
        repeat("(", POSTFIX_MAX_NESTING) + "A" + repeat(")", POSTFIX_MAX_NESTING);
    const compiled code = compile(deepest);
    EXPECT_EQ(code.result, 0) << code.error;
}

TEST(postfixArguments, nullPointersAreRefused) {
    char buffer[POSTFIX_CAPACITY];
    int32_t error = 0;
    EXPECT_NE(postfix(nullptr, buffer, &error), 0);
    EXPECT_EQ(error, POSTFIX_ERR_NULL);
    EXPECT_EQ(buffer[0], char(PF_END));
    // Cleared so that the number left by the call before cannot satisfy the next check.
    error = 0;
    EXPECT_NE(postfix("A", nullptr, &error), 0);
    EXPECT_EQ(error, POSTFIX_ERR_NULL);
    // Without a place for the error number the result still tells.
    EXPECT_EQ(postfix("A+B", buffer, nullptr), 0);
    EXPECT_NE(postfix("A+", buffer, nullptr), 0);
}

} // namespace
