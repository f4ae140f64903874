// The progress line of a run on a terminal, "ostrel: k of n conversions done",
// redrawn in place and wiped when the run is done.
#pragma once

#include <cstddef>
#include <cstdio>

class progressLine {
  public:
    // Shows nothing unless `enabled` (the stream is a terminal).
    progressLine(FILE* stream, size_t total, bool enabled)
        : stream_(stream), total_(total), enabled_(enabled) {}

    // Shows that `done` conversions are done; nothing once all are.
    void show(size_t done);
    // Wipes the line, if it was ever shown.
    void finish();

  private:
    FILE* stream_;       // the diagnostics stream
    size_t total_;       // conversions in the run
    bool enabled_;       // shown at all
    bool shown_ = false; // something to wipe
};
