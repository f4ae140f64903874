/*
 * Redraws one terminal line in place with a carriage return, and blanks it at the end if it was
 * drawn.
 */
#include "progressLine.h"

void progressLine::show(size_t done) {
    if (!enabled_ || done >= total_) {
        return;
    }
    (void)std::fprintf(stream_, "\rostrel: %zu of %zu conversions done", done, total_);
    (void)std::fflush(stream_);
    shown_ = true;
}

void progressLine::finish() {
    if (shown_) {
        (void)std::fprintf(stream_, "\r%60s\r", "");
        (void)std::fflush(stream_);
    }
}
