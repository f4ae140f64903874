// Calculation expression compiler: a recursive descent parser over the tokens
// of postfixLexer that emits postfix code as it recognises each operand and operator.
// The grammar and the byte code are described in postfix.h.
#include "postfix.h"

#include "postfixLexer.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

using postfixText::tokenKind;
using postfixText::upper;
using postfixText::wordIs;

// One callable function: the word that names it, the opcode emitted after its arguments, and the
// count parseName checks.
struct functionInfo {
    std::string_view name;
    uint8_t opcode;
    int arguments; // the fixed count, or variadicCount: two or more, the count follows the opcode
};

// Zero can serve as the marker because no function in the table takes zero arguments.
constexpr int variadicCount = 0;
constexpr int variadicLimit = 255; // the count of a variadic call is one byte

constexpr functionInfo functionTable[] = {
    {"ABS", PF_ABS, 1},
    {"SQRT", PF_SQRT, 1},
    {"FLOOR", PF_FLOOR, 1},
    {"CEIL", PF_CEIL, 1},
    {"NINT", PF_NINT, 1},
    {"LOG", PF_LOG, 1},
    {"LN", PF_LN, 1},
    {"EXP", PF_EXP, 1},
    {"SIN", PF_SIN, 1},
    {"COS", PF_COS, 1},
    {"TAN", PF_TAN, 1},
    {"ASIN", PF_ASIN, 1},
    {"ACOS", PF_ACOS, 1},
    {"ATAN", PF_ATAN, 1},
    {"SINH", PF_SINH, 1},
    {"COSH", PF_COSH, 1},
    {"TANH", PF_TANH, 1},
    {"ATAN2", PF_ATAN2, 2},
    {"MIN", PF_MIN, variadicCount},
    {"MAX", PF_MAX, variadicCount},
};

// Returns a pointer into the constant table, which stays valid after the lexer has moved on, or
// null for an unknown word.
const functionInfo* findFunction(std::string_view word) {
    for (const functionInfo& function : functionTable) {
        if (wordIs(word, function.name)) {
            return &function;
        }
    }
    return nullptr;
}

// What parseBinary needs to know about a token: how tightly it binds and what to emit once both
// operands are out.
struct binaryInfo {
    int precedence; // larger binds tighter; 0 means "not a binary operator"
    uint8_t opcode;
};

// The left-associative binary operators, loosest first.
binaryInfo binaryOperator(tokenKind kind) {
    switch (kind) {
    case tokenKind::logicalOr:
        return {1, PF_LOGICAL_OR};
    case tokenKind::logicalAnd:
        return {2, PF_LOGICAL_AND};
    case tokenKind::bitOr:
        return {3, PF_BIT_OR};
    case tokenKind::bitXor:
        return {4, PF_BIT_XOR};
    case tokenKind::bitAnd:
        return {5, PF_BIT_AND};
    case tokenKind::equal:
        return {6, PF_EQ};
    case tokenKind::notEqual:
        return {6, PF_NE};
    case tokenKind::less:
        return {7, PF_LT};
    case tokenKind::lessEqual:
        return {7, PF_LE};
    case tokenKind::greater:
        return {7, PF_GT};
    case tokenKind::greaterEqual:
        return {7, PF_GE};
    case tokenKind::shiftLeft:
        return {8, PF_SHL};
    case tokenKind::shiftRight:
        return {8, PF_SHR};
    case tokenKind::plus:
        return {9, PF_ADD};
    case tokenKind::minus:
        return {9, PF_SUB};
    case tokenKind::star:
        return {10, PF_MUL};
    case tokenKind::slash:
        return {10, PF_DIV};
    case tokenKind::percent:
        return {10, PF_MOD};
    default:
        // Tokens such as ")", ",", ":" and the end land here, and precedence 0 makes parseBinary
        // stop and leave them to its caller. The power operator does too, since parsePower handles
        // it.
        return {0, PF_END};
    }
}

// Compiles one expression in a single pass, with one token of lookahead held by the lexer. Each
// parse method starts with its first token current and, on success, leaves the token after its
// construct current. On failure it returns false with error_ set, and the callers unwind at once
// without restoring state, so an object serves for one run.
class compiler {
  public:
    explicit compiler(const char* expression) : lexer_(expression) {}

    // Compiles the whole text; the code is in code() when it returns POSTFIX_OK.
    int32_t run() {
        // Tested before the first token is read, because an end token reaching parsePrimary would
        // be reported as a syntax fault instead.
        if (lexer_.atEnd()) {
            return POSTFIX_ERR_EMPTY;
        }
        // The parser stops at the first token it cannot use, so expectEnd is what rejects
        // leftovers: "A B" gives a syntax fault and "A)" a parentheses fault.
        if (advance() && parseConditional() && expectEnd()) {
            emit(PF_END);
            // Length is judged only after the whole text has parsed, which gives faults of the
            // text precedence. The end marker counts too, so at most POSTFIX_CAPACITY - 1 bytes
            // remain for the rest.
            if (length_ > POSTFIX_CAPACITY) {
                fail(POSTFIX_ERR_TOO_LONG);
            }
        }
        return error_;
    }

    const uint8_t* code() const { return code_; }
    size_t length() const { return length_; }

  private:
    // The first fault recorded wins. The constant false result lets callers record and return in
    // one statement.
    bool fail(int32_t error) {
        if (error_ == POSTFIX_OK) {
            error_ = error;
        }
        return false;
    }

    // Counts every byte but stores only those that fit, so that a text fault
    // further on is still found after the code has outgrown the buffer.
    void emit(uint8_t byte) {
        if (length_ < POSTFIX_CAPACITY) {
            code_[length_] = byte;
        }
        ++length_;
    }

    // Picks the shortest encoding that holds the value exactly: 200 takes 2 bytes, 300 takes 5
    // (the opcode, then 2C 01 00 00), and 0.5 or 4294967296 takes 9. Values are never negative
    // here, because a minus sign is compiled as an operator.
    void emitNumber(double value) {
        // The upper bound matters as much as the whole-number test: converting a larger double to
        // uint32_t would be undefined.
        if (value == std::floor(value) && value <= 4294967295.0) {
            const auto integer = static_cast<uint32_t>(value);
            if (integer <= 0xFF) {
                emit(PF_PUSH_BYTE);
                emit(static_cast<uint8_t>(integer));
            } else {
                emit(PF_PUSH_WORD);
                for (int shift = 0; shift < 32; shift += 8) {
                    emit(static_cast<uint8_t>(integer >> shift));
                }
            }
            return;
        }
        // The bit pattern is copied into an integer and shifted out from the low end, so the byte
        // order of the code does not depend on the host's.
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        emit(PF_PUSH_REAL);
        for (int shift = 0; shift < 64; shift += 8) {
            emit(static_cast<uint8_t>(bits >> shift));
        }
    }

    tokenKind kind() const { return lexer_.current().kind; }

    // Reads the next token; false on a lexical fault.
    bool advance() {
        const int32_t error = lexer_.advance();
        return error == POSTFIX_OK || fail(error);
    }

    // Counts before testing, so level 64 is accepted and level 65 refused. Each successful path
    // must pair this with leaveLevel, or sibling groups such as "(A)+(B)" would add up as if
    // nested.
    bool enterLevel() {
        if (++nesting_ > POSTFIX_MAX_NESTING) {
            return fail(POSTFIX_ERR_NESTING);
        }
        return true;
    }
    void leaveLevel() { --nesting_; }

    // ---- parser: each rule leaves its operand's code emitted ----

    // The closing token of a parenthesis or an argument list.
    bool expectClose() {
        // The token found tells which fault to report: "(A" is unclosed, "(A:B)" has a colon
        // without its question mark, and "(A B)" lacks an operator.
        switch (kind()) {
        case tokenKind::rightParen:
            return advance();
        case tokenKind::end:
            return fail(POSTFIX_ERR_PARENTHESES);
        case tokenKind::colon:
            return fail(POSTFIX_ERR_CONDITIONAL);
        default:
            return fail(POSTFIX_ERR_SYNTAX);
        }
    }

    bool expectEnd() {
        switch (kind()) {
        case tokenKind::end:
            return true;
        case tokenKind::rightParen:
            return fail(POSTFIX_ERR_PARENTHESES);
        case tokenKind::colon:
            return fail(POSTFIX_ERR_CONDITIONAL);
        default:
            return fail(POSTFIX_ERR_SYNTAX);
        }
    }

    // Emits condition, then-value and else-value in text order, followed by one select. The else
    // branch recurses into this same rule, which makes the operator right-associative: A?B:C?D:E
    // becomes A B C D E SELECT SELECT.
    bool parseConditional() {
        if (!parseBinary(1)) {
            return false;
        }
        if (kind() != tokenKind::question) {
            return true;
        }
        if (!advance() || !enterLevel() || !parseConditional()) {
            return false;
        }
        leaveLevel();
        if (kind() != tokenKind::colon) {
            return fail(POSTFIX_ERR_CONDITIONAL);
        }
        if (!advance() || !enterLevel() || !parseConditional()) {
            return false;
        }
        leaveLevel();
        emit(PF_SELECT);
        return true;
    }

    // Precedence climbing over the left-associative operators; the recursion
    // is at most one frame per precedence level between two nesting levels.
    bool parseBinary(int minPrecedence) {
        if (!parsePrefix()) {
            return false;
        }
        for (;;) {
            const binaryInfo info = binaryOperator(kind());
            if (info.precedence == 0 || info.precedence < minPrecedence) {
                return true;
            }
            // Asking for one level tighter on the right makes equal operators group to the left.
            // In A-B-C the inner call, with minimum 10, returns at the second minus (9), so the
            // code is A B SUB C SUB. In A+B*C it accepts the star (10), giving A B C MUL ADD.
            if (!advance() || !parseBinary(info.precedence + 1)) {
                return false;
            }
            emit(info.opcode);
        }
    }

    bool parsePrefix() {
        uint8_t opcode;
        switch (kind()) {
        case tokenKind::minus:
            opcode = PF_NEG;
            break;
        case tokenKind::plus:
            // PF_END is free to mean "no opcode" here, as no prefix operator compiles to it.
            opcode = PF_END; // unary plus emits nothing
            break;
        case tokenKind::bang:
            opcode = PF_LOGICAL_NOT;
            break;
        case tokenKind::tilde:
            opcode = PF_BIT_NOT;
            break;
        default:
            return parsePower();
        }
        // The operand is parsed before the opcode is emitted, and it includes any power: -A^2
        // becomes A 2 POW NEG.
        if (!advance() || !enterLevel() || !parsePrefix()) {
            return false;
        }
        leaveLevel();
        if (opcode != PF_END) {
            emit(opcode);
        }
        return true;
    }

    bool parsePower() {
        if (!parsePrimary()) {
            return false;
        }
        if (kind() != tokenKind::power) {
            return true;
        }
        // The exponent is a prefix expression: A^-B, and A^B^C is A^(B^C).
        if (!advance() || !enterLevel() || !parsePrefix()) {
            return false;
        }
        leaveLevel();
        emit(PF_POW);
        return true;
    }

    bool parsePrimary() {
        switch (kind()) {
        case tokenKind::number:
            emitNumber(lexer_.current().value);
            return advance();
        case tokenKind::leftParen:
            // A parenthesis emits no code of its own; its effect is the order in which the inner
            // code comes out.
            if (!advance() || !enterLevel() || !parseConditional() || !expectClose()) {
                return false;
            }
            leaveLevel();
            return true;
        case tokenKind::name:
            return parseName();
        default:
            // An operator, a ")" or the end where an operand belongs.
            return fail(POSTFIX_ERR_SYNTAX);
        }
    }

    // Compiles a variable, PI or a function call. Arguments leave their values on the stack in
    // text order and the opcode follows them, so MAX(A,B,C) becomes A B C PF_MAX 3.
    bool parseName() {
        const std::string_view word = lexer_.current().text;
        // The opcodes of the inputs are consecutive, so the letter's distance from A selects one:
        // "c" gives PF_VAR_A + 2, which is PF_VAR_C.
        if (word.size() == 1 && upper(word[0]) >= 'A' && upper(word[0]) <= 'L') {
            emit(static_cast<uint8_t>(PF_VAR_A + (upper(word[0]) - 'A')));
            return advance();
        }
        if (wordIs(word, "PI")) {
            emit(PF_PUSH_PI);
            return advance();
        }
        // Looked up before advancing, while the current token is still the name.
        const functionInfo* function = findFunction(word);
        if (function == nullptr) {
            return fail(POSTFIX_ERR_NAME);
        }
        if (!advance()) {
            return false;
        }
        if (kind() != tokenKind::leftParen) {
            return fail(POSTFIX_ERR_SYNTAX);
        }
        if (!advance() || !enterLevel()) {
            return false;
        }
        int arguments = 0;
        // An empty list is let through with a count of 0, so "SIN()" is reported as a wrong
        // argument count rather than a syntax fault. After a comma an expression is required, so
        // "MIN(A,)" is a syntax fault.
        if (kind() != tokenKind::rightParen) {
            for (;;) {
                if (!parseConditional()) {
                    return false;
                }
                ++arguments;
                if (kind() != tokenKind::comma) {
                    break;
                }
                if (!advance()) {
                    return false;
                }
            }
        }
        if (!expectClose()) {
            return false;
        }
        leaveLevel();
        if (function->arguments == variadicCount) {
            if (arguments < 2 || arguments > variadicLimit) {
                return fail(POSTFIX_ERR_ARGUMENTS);
            }
            emit(function->opcode);
            emit(static_cast<uint8_t>(arguments));
        } else {
            if (arguments != function->arguments) {
                return fail(POSTFIX_ERR_ARGUMENTS);
            }
            emit(function->opcode);
        }
        return true;
    }

    postfixText::lexer lexer_;
    int nesting_ = 0; // open nesting levels
    int32_t error_ = POSTFIX_OK;
    uint8_t code_[POSTFIX_CAPACITY] = {};
    size_t length_ = 0; // bytes emitted, including those that did not fit
};

} // namespace

// Works in the compiler object's own buffer and copies out only on success, so a failed compile
// never leaves partial code with the caller.
int32_t postfix(const char* expression, char* compiled, int32_t* error) {
    int32_t result = POSTFIX_ERR_NULL;
    if (expression != nullptr && compiled != nullptr) {
        compiler compiler(expression);
        result = compiler.run();
        if (result == POSTFIX_OK) {
            // An accepted result has length at most POSTFIX_CAPACITY, so this copy stays within
            // both buffers.
            std::memcpy(compiled, compiler.code(), compiler.length());
        }
    }
    if (result != POSTFIX_OK && compiled != nullptr) {
        compiled[0] = static_cast<char>(PF_END);
    }
    if (error != nullptr) {
        *error = result;
    }
    return result == POSTFIX_OK ? 0 : -1;
}
