/*
 * Finds out once which window steps this processor can run, and starts the second pass on the last
 * one listed.
 */
#include "fieldPass.h"

#include "fieldWindows.h"

namespace pellum {
namespace {

struct stepTable {
    fieldStepVariant variants[2];
    std::size_t count = 0;
};

stepTable findRunnableSteps() {
    stepTable table{};
    table.variants[table.count++] = {
        "portable",
        {takeFieldWindows<portableBytes, false>, takeFieldWindows<portableBytes, true>}};
#if defined(PELLUM_X86_VARIANTS)
    __builtin_cpu_init();
    // The wide step needs all three: 64-bit byte masks, byte compress, and pext/pdep; without one
    // it would fault.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("bmi2")) {
        // Must stay after the portable entry, since back() below picks the default.
        table.variants[table.count++] = {"avx512vbmi2", fieldStepsAvx512()};
    }
#endif
    return table;
}

const stepTable& runnableSteps() {
    // Built on the first call, so it is ready even during static initialization.
    static const stepTable table = findRunnableSteps();
    return table;
}

} // namespace

std::span<const fieldStepVariant> runnableFieldStepVariants() {
    const stepTable& table = runnableSteps();
    return {table.variants, table.count};
}

fieldStepPair chosenFieldSteps = runnableFieldStepVariants().back().steps;

void useFieldStepVariant(const fieldStepVariant& variant) {
    chosenFieldSteps = variant.steps;
}

} // namespace pellum
