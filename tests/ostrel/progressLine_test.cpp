// The progress line: drawn in place while conversions remain, wiped at the
// end only when it was drawn, never drawn when not wanted.
#include "progressLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gives what a progressLine wrote for a run of counts. The stream is a temporary file, so
// rewinding it after finish yields the draws and the wipe in the order written.
std::string drawn(size_t total, bool enabled, const std::vector<size_t>& shown) {
    FILE* stream = std::tmpfile();
    progressLine progress(stream, total, enabled);
    for (const size_t done : shown) {
        progress.show(done);
    }
    progress.finish();
    std::string text;
    std::rewind(stream);
    // The int keeps a byte of 255 apart from EOF.
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        text += static_cast<char>(c);
    }
    (void)std::fclose(stream);
    return text;
}

// In the first case counts 1 and 2 draw, while 3 of 3 draws nothing, so the wipe follows the
// second text. Where the first count is already the total, finish has nothing to wipe.
TEST(progressLine, drawsWhileConversionsRemainAndWipesWhatItDrew) {
    const std::string wipe = "\r" + std::string(60, ' ') + "\r";
    const struct {
        const char* label;
        size_t total;
        bool enabled;
        std::vector<size_t> shown;
        std::string text;
    } cases[] = {
        {"two steps",
         3,
         true,
         {1, 2, 3},
         "\rostrel: 1 of 3 conversions done\rostrel: 2 of 3 conversions done" + wipe},
        {"all done at the first look", 2, true, {2}, ""},
        {"not a terminal", 3, false, {1, 2, 3}, ""},
        {"no conversions", 0, true, {0}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawn(c.total, c.enabled, c.shown), c.text) << c.label;
    }
}

} // namespace
