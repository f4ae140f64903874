/*
 * Proves while compiling that each entry of sectionKinds stands at the index equal to its type, so
 * sectionTypeName can range-check any integer and index directly, giving nullptr outside the
 * table.
 */
#include "read/sectionKinds.h"

#include "dbNames.h"

namespace {

constexpr bool everyKindAtItsType() {
    for (size_t type = 0; type < sectionKinds.size(); ++type) {
        if (sectionKinds[type].type != static_cast<int16_t>(type)) {
            return false;
        }
    }
    return true;
}
static_assert(everyKindAtItsType(), "a section kind out of its place");

} // namespace

const char* sectionTypeName(int32_t sectionType) {
    if (sectionType < 0 || sectionType >= static_cast<int32_t>(sectionKinds.size())) {
        return nullptr;
    }
    return sectionKinds[static_cast<size_t>(sectionType)].name;
}
