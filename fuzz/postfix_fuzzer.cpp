// Arbitrary bytes as a calculation expression. The compiler must stay inside the
// callers' buffer, agree with itself on success and failure, and emit only code
// that runs to one value.
#include "../tests/plinth/postfixMachine.h"
#include "postfix.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t guardSize = 64;
constexpr unsigned char guardByte = 0xA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at its first NUL, as a field's text would.
    const std::string expression(reinterpret_cast<const char*>(data), size);
    std::vector<char> buffer(POSTFIX_CAPACITY + guardSize, static_cast<char>(guardByte));
    int32_t error = -1;
    const int32_t result = postfix(expression.c_str(), buffer.data(), &error);

    for (size_t i = POSTFIX_CAPACITY; i < buffer.size(); ++i) {
        if (static_cast<unsigned char>(buffer[i]) != guardByte) {
            std::abort(); // wrote past the callers' buffer
        }
    }
    if ((result == 0) != (error == POSTFIX_OK)) {
        std::abort();
    }
    if (result != 0) {
        if (error < POSTFIX_ERR_NULL || error > POSTFIX_ERR_TOO_LONG || buffer[0] != PF_END) {
            std::abort();
        }
        return 0;
    }
    const std::array<double, 12> inputs = {1,   -2,           0.5,     1e300, -0.0, 7,
                                           255, 4294967296.0, -1e-300, 3,     0,    12};
    const postfixRun run = runPostfix(buffer.data(), POSTFIX_CAPACITY, inputs);
    if (!run.ok) {
        std::abort(); // accepted an expression whose code does not run
    }
    return 0;
}
