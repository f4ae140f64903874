// Converts arbitrary bytes as a short-form report. The first byte chooses how
// the input is cut into reads; the conversion must come out the same as with
// the whole input in one read, so every refill path is checked against the
// simplest one. The tokens must also be those of a plain character-by-
// character reading of the token rules, which checks the block-wise
// classification of the scanner.
#include "reportParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Hands out the report in reads whose sizes follow a small generator.
class piecewiseSource final : public pellum::byteSource {
  public:
    piecewiseSource(std::string_view text, unsigned schedule)
        : text_(text), state_(schedule * 2654435761u + 1), largest_(schedule == 0 ? SIZE_MAX : 0) {
        if (schedule != 0) {
            largest_ = (schedule & 0x80) != 0 ? 9000 : (schedule & 0x3f) + 1;
        }
    }

    long readSome(char* destination, std::size_t capacity) override {
        std::size_t count = std::min(capacity, text_.size());
        if (largest_ != SIZE_MAX) {
            state_ = state_ * 1103515245u + 12345u;
            count = std::min<std::size_t>(count, 1 + (state_ >> 8) % largest_);
        }
        std::memcpy(destination, text_.data(), count);
        text_.remove_prefix(count);
        return static_cast<long>(count);
    }

  private:
    std::string_view text_;
    std::uint32_t state_;
    std::size_t largest_;
};

struct conversionResult {
    int status;
    std::string output;
    std::string errors;
};

conversionResult convert(std::string_view report, unsigned schedule) {
    piecewiseSource source(report, schedule);
    pellum::reportScanner scanner(source);
    pellum::stringSink output;
    pellum::stringSink errors;
    const int status = pellum::parseReport(scanner, output, errors);
    return {status, std::move(output.text), std::move(errors.text)};
}

struct scannedToken {
    int kind;
    std::string_view text;
    std::int64_t lines;
    bool operator==(const scannedToken&) const = default;
};

bool isWordCharacter(unsigned char c) {
    return (c >= 33 && c <= 126 && c != '"' && c != '\\' && c != '`') || c >= 128;
}

bool isFieldNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The token rules read one character at a time, without any buffer; a run
// too long for the scanner's buffer ends the list with SCAN_FAILED.
std::vector<scannedToken> referenceTokens(std::string_view text) {
    std::vector<scannedToken> tokens;
    std::int64_t lines = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (!isWordCharacter(c)) {
            lines += c == '\n' ? 1 : 0;
            if (c == '\f') {
                tokens.push_back({pellum::END_MARK, text.substr(at, 1), lines});
            }
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isWordCharacter(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        const std::string_view run = text.substr(at, end - at);
        if (run.size() > pellum::reportScanner::bufferCapacity - 3) {
            tokens.push_back({pellum::SCAN_FAILED, {}, lines});
            return tokens;
        }
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        int kind = pellum::WORD;
        if (lineStart && std::all_of(run.begin(), run.end(), isFieldNameCharacter)) {
            kind = pellum::FIELD_NAME;
        } else if (lineStart && run == "PV:") {
            kind = pellum::PV_TAG;
        } else if (run == "Type:") {
            kind = pellum::TYPE_TAG;
        } else if (run == "$$end") {
            kind = pellum::END_MARK;
        }
        tokens.push_back({kind, run, lines});
        at = end;
    }
    tokens.push_back({pellum::END_OF_INPUT, {}, lines});
    return tokens;
}

// How the tokens are taken: one by one, or also as runs of plain words,
// each standing for the words between its blanks, or also as field lines,
// a FIELD_NAME with the run after it.
enum class takingMode { tokens, runs, fieldLines };

void checkTokens(std::string_view report, unsigned schedule, takingMode taking) {
    const std::vector<scannedToken> expected = referenceTokens(report);
    piecewiseSource source(report, schedule);
    pellum::reportScanner scanner(source);
    std::string_view run;
    for (const scannedToken& want : expected) {
        std::string_view name;
        if (run.empty() && taking == takingMode::fieldLines && scanner.takeFieldLine(name, run)) {
            // The line count is that after the run, which may lie on a
            // continuation line; the run's words are checked with it.
            const std::int64_t lines = run.empty() ? scanner.lineCount() : want.lines;
            if (!(scannedToken{pellum::FIELD_NAME, name, lines} == want)) {
                std::abort();
            }
            continue;
        }
        if (run.empty() && taking != takingMode::tokens) {
            run = scanner.takePlainWords();
        }
        if (!run.empty()) {
            const std::size_t blank = std::min(run.find(' '), run.size());
            if (!(scannedToken{pellum::WORD, run.substr(0, blank), scanner.lineCount()} == want)) {
                std::abort();
            }
            run.remove_prefix(std::min(blank + 1, run.size()));
            continue;
        }
        const int kind = scanner.nextReportToken();
        const std::string_view text =
            kind == pellum::SCAN_FAILED ? std::string_view() : scanner.tokenText();
        if (!(scannedToken{kind, text, scanner.lineCount()} == want)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view report(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkTokens(report, data[0], takingMode::tokens);
    checkTokens(report, data[0], takingMode::runs);
    checkTokens(report, data[0], takingMode::fieldLines);
    const conversionResult whole = convert(report, 0);
    const conversionResult pieces = convert(report, data[0] == 0 ? 1 : data[0]);
    if (whole.status != pieces.status || whole.output != pieces.output ||
        whole.errors != pieces.errors) {
        std::abort();
    }
    // An accepted report ends its last record and the file; a refused one
    // says why on one line.
    const bool accepted = whole.status == 0;
    if (accepted != whole.errors.empty() || (accepted && !whole.output.ends_with("\t}\n\n")) ||
        (!accepted && !whole.errors.ends_with("\n"))) {
        std::abort();
    }
    return 0;
}
