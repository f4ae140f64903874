// The second pass's windows gathered with the 512-bit byte compress; this
// file alone is compiled for processors that have it.
#include "fieldWindows.h"

namespace pellum {

fieldStepPair fieldStepsAvx512() {
    return {takeFieldWindows<avx512Bytes, false>, takeFieldWindows<avx512Bytes, true>};
}

} // namespace pellum
