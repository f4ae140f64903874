// Converts arbitrary bytes as a short-form report. The first byte chooses how
// the input is cut into reads; the conversion must come out the same as with
// the whole input in one large read, so every refill path is checked against
// the simplest one, and the same with the second pass as with every token taken
// one by one. The tokens must also be those of a plain character-by-
// character reading of the token rules, also where a record's end and the
// next head are taken in one step, and every variant of the first pass must
// index the input alike, and every way of taking the second pass's windows
// write the same.
#include "fieldPass.h"
#include "reportParser.h"
#include "structuralIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Hands out the report in reads whose sizes follow a small generator; the
// whole report at once in reads as large as the scanner asks, as a regular
// file does.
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
    bool allowsLargeReads() const override { return largest_ == SIZE_MAX; }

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

conversionResult convert(std::string_view report, unsigned schedule, bool fieldPass) {
    piecewiseSource source(report, schedule);
    pellum::reportScanner scanner(source);
    pellum::stringSink output;
    pellum::stringSink errors;
    const int status = pellum::parseReport(scanner, output, errors, fieldPass);
    return {status, std::move(output.text), std::move(errors.text)};
}

bool operator==(const conversionResult& a, const conversionResult& b) {
    return a.status == b.status && a.output == b.output && a.errors == b.errors;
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

void checkTokens(std::string_view report, unsigned schedule) {
    const std::vector<scannedToken> expected = referenceTokens(report);
    piecewiseSource source(report, schedule);
    pellum::reportScanner scanner(source);
    for (const scannedToken& want : expected) {
        const int kind = scanner.nextReportToken();
        const std::string_view text =
            kind == pellum::SCAN_FAILED ? std::string_view() : scanner.tokenText();
        if (!(scannedToken{kind, text, scanner.lineCount()} == want)) {
            std::abort();
        }
    }
}

// Where the scanner takes a record's end and the next head up to its first
// field name in one step, tried before every token, they must be those
// tokens: END_MARK PV_TAG WORD TYPE_TAG WORD, maybe one more WORD, and a
// FIELD_NAME, with the line count after the last.
void checkRecordBoundaries(std::string_view report, unsigned schedule) {
    const std::vector<scannedToken> expected = referenceTokens(report);
    piecewiseSource source(report, schedule);
    pellum::reportScanner scanner(source);
    for (std::size_t at = 0; at < expected.size();) {
        pellum::recordBoundary boundary;
        if (scanner.takeRecordBoundary(boundary)) {
            std::vector<int> shape = {pellum::END_MARK, pellum::PV_TAG, pellum::WORD,
                                      pellum::TYPE_TAG, pellum::WORD,   pellum::FIELD_NAME};
            if (at + 5 < expected.size() && expected[at + 5].kind != pellum::FIELD_NAME) {
                shape.insert(shape.end() - 1, pellum::WORD);
            }
            if (at + shape.size() > expected.size()) {
                std::abort();
            }
            for (std::size_t token = 0; token < shape.size(); ++token) {
                if (expected[at + token].kind != shape[token]) {
                    std::abort();
                }
            }
            at += shape.size();
            const scannedToken& fieldName = expected[at - 1];
            if (boundary.name != expected[at - shape.size() + 2].text ||
                boundary.type != expected[at - shape.size() + 4].text ||
                boundary.fieldName != fieldName.text || scanner.tokenText() != fieldName.text ||
                scanner.lineCount() != fieldName.lines) {
                std::abort();
            }
            continue;
        }
        const scannedToken& want = expected[at++];
        const int kind = scanner.nextReportToken();
        const std::string_view text =
            kind == pellum::SCAN_FAILED ? std::string_view() : scanner.tokenText();
        if (!(scannedToken{kind, text, scanner.lineCount()} == want)) {
            std::abort();
        }
    }
}

// Every variant of the first pass gives the masks of the first, and says
// the same of chunks without a separator, over the input as the scanner
// holds it (a newline in front, NULs after).
void checkIndexVariants(std::string_view report) {
    const std::size_t chunks = (report.size() + 3) / pellum::chunkSize + 1;
    std::string text(1, '\n');
    text.append(report);
    text.resize((chunks + 1) * pellum::chunkSize, '\0');
    std::vector<pellum::chunkMasks> first(chunks + 1);
    std::vector<pellum::chunkMasks> other(chunks + 1);
    const auto variants = pellum::runnableIndexVariants();
    const bool wordChunk = variants[0].index(text.data(), 0, chunks, first.data());
    for (const pellum::indexVariant& variant : variants.subspan(1)) {
        if (variant.index(text.data(), 0, chunks, other.data()) != wordChunk ||
            std::memcmp(first.data(), other.data(), chunks * sizeof(pellum::chunkMasks)) != 0) {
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
    checkTokens(report, data[0]);
    checkRecordBoundaries(report, data[0]);
    checkIndexVariants(report);
    const conversionResult whole = convert(report, 0, true);
    const conversionResult pieces = convert(report, data[0] == 0 ? 1 : data[0], true);
    const conversionResult tokens = convert(report, data[0], false);
    if (!(whole == pieces) || !(whole == tokens)) {
        std::abort();
    }
    // Every way of taking the second pass's windows writes the same.
    const auto steps = pellum::runnableFieldStepVariants();
    for (const pellum::fieldStepVariant& variant : steps.first(steps.size() - 1)) {
        pellum::useFieldStepVariant(variant);
        const bool same = convert(report, 0, true) == whole;
        pellum::useFieldStepVariant(steps.back());
        if (!same) {
            std::abort();
        }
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
