#include "reportSource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace verify {
namespace {

// The longest run of word characters the converter's buffer holds.
constexpr std::size_t longestWord = 16381;

enum class tokenKind { endOfInput, word, fieldName, typeTag, pvTag, endMark, tooLong };

struct token {
    tokenKind kind;
    std::string_view text; // the run itself, a form feed, or empty
    std::size_t line;      // from 1
};

bool isWordCharacter(unsigned char c) {
    return (c >= 33 && c <= 126 && c != '"' && c != '\\' && c != '`') || c >= 128;
}

bool isFieldNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Cuts the report into tokens, one at a time.
class tokenizer {
  public:
    explicit tokenizer(std::string_view text) : text_(text) {}

    token next() {
        while (at_ < text_.size() && !isWordCharacter(static_cast<unsigned char>(text_[at_]))) {
            const char c = text_[at_];
            if (c == '\f') {
                return {tokenKind::endMark, text_.substr(at_++, 1), line_};
            }
            if (c == '\n') {
                ++line_;
            }
            ++at_;
        }
        if (at_ == text_.size()) {
            return {tokenKind::endOfInput, {}, line_};
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && isWordCharacter(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
        const std::string_view run = text_.substr(start, at_ - start);
        if (run.size() > longestWord) {
            return {tokenKind::tooLong, {}, line_};
        }
        const bool lineStart = start == 0 || text_[start - 1] == '\n';
        tokenKind kind = tokenKind::word;
        if (lineStart && std::all_of(run.begin(), run.end(), isFieldNameCharacter)) {
            kind = tokenKind::fieldName;
        } else if (lineStart && run == "PV:") {
            kind = tokenKind::pvTag;
        } else if (run == "Type:") {
            kind = tokenKind::typeTag;
        } else if (run == "$$end") {
            kind = tokenKind::endMark;
        }
        return {kind, run, line_};
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;   // next byte to look at
    std::size_t line_ = 1; // line of that byte
};

// Adds one value word to a field's text as the converter joins them.
void appendValueWord(std::string& value, std::string_view word) {
    struct linkOption {
        std::string_view text;
        std::size_t secondDot; // place of the dot after PP or NPP
    };
    static constexpr std::array<linkOption, 4> options = {{
        {".PP.MS", 3},
        {".PP.NMS", 3},
        {".NPP.MS", 4},
        {".NPP.NMS", 4},
    }};
    for (const linkOption& option : options) {
        const std::size_t found = word.find(option.text);
        if (found != std::string_view::npos) {
            std::string rewritten(word);
            rewritten[found] = ' ';
            rewritten[found + option.secondDot] = ' ';
            value += rewritten;
            return;
        }
    }
    if (!value.empty()) {
        value += ' ';
    }
    value += word;
}

class reportReader {
  public:
    explicit reportReader(std::string_view text) : tokens_(text) {}

    reportContents read() {
        advance();
        readPreamble();
        if (current_.kind != tokenKind::pvTag) {
            return fail();
        }
        while (true) {
            if (!readRecord()) {
                return fail();
            }
            advance();
            if (current_.kind == tokenKind::pvTag) {
                continue;
            }
            if (current_.kind == tokenKind::endMark) {
                contents_.ended = true;
                advance();
            } else if (current_.kind == tokenKind::endOfInput) {
                contents_.ended = true;
            }
            if (current_.kind != tokenKind::endOfInput) {
                return fail();
            }
            return std::move(contents_);
        }
    }

  private:
    void advance() { current_ = tokens_.next(); }

    // Words, an end mark, or words and an end mark; all dropped.
    void readPreamble() {
        if (current_.kind == tokenKind::word) {
            while (current_.kind == tokenKind::word) {
                advance();
            }
        }
        if (current_.kind == tokenKind::endMark) {
            advance();
        }
    }

    // From the "PV:" in current_ to the record's end mark; false at a token
    // out of place, which is left in current_.
    bool readRecord() {
        const std::size_t line = current_.line;
        advance();
        if (current_.kind != tokenKind::word) {
            return false;
        }
        const std::string_view name = current_.text;
        advance();
        if (current_.kind != tokenKind::typeTag) {
            return false;
        }
        advance();
        if (current_.kind != tokenKind::word) {
            return false;
        }
        const std::string_view type = current_.text;
        advance();
        if (current_.kind == tokenKind::word) {
            contents_.records.push_back({std::string(type), std::string(name), line, {}, false});
            advance();
        } else if (current_.kind == tokenKind::fieldName) {
            contents_.records.push_back({std::string(type), std::string(name), line, {}, false});
        }
        if (current_.kind != tokenKind::fieldName) {
            return false;
        }
        reportRecord& record = contents_.records.back();
        while (current_.kind == tokenKind::fieldName) {
            reportField field{std::string(current_.text), {}, current_.line};
            advance();
            while (current_.kind == tokenKind::word) {
                appendValueWord(field.value, current_.text);
                advance();
            }
            if (current_.kind != tokenKind::fieldName && current_.kind != tokenKind::endMark) {
                return false;
            }
            record.fields.push_back(std::move(field));
        }
        record.closed = true;
        return true;
    }

    reportContents fail() {
        contents_.failure.kind = current_.kind == tokenKind::tooLong
                                     ? reportFailureKind::wordTooLong
                                     : reportFailureKind::syntaxError;
        contents_.failure.line = current_.line;
        contents_.failure.token = std::string(current_.text);
        return std::move(contents_);
    }

    tokenizer tokens_;
    token current_{tokenKind::endOfInput, {}, 1}; // the lookahead
    reportContents contents_;                     // what is written so far
};

} // namespace

reportContents readReportSource(std::string_view report) {
    return reportReader(report).read();
}

reportContents readReportSource(std::span<const unsigned char> report) {
    return readReportSource(
        std::string_view(reinterpret_cast<const char*>(report.data()), report.size()));
}

reportContents readReportSource(int fd) {
    std::string text;
    std::array<char, 65536> block{};
    while (true) {
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            reportContents unread;
            unread.failure.kind = reportFailureKind::readError;
            return unread;
        }
        if (count == 0) {
            return readReportSource(std::string_view(text));
        }
        text.append(block.data(), static_cast<std::size_t>(count));
    }
}

std::string converterMessage(const reportFailure& failure) {
    switch (failure.kind) {
    case reportFailureKind::none:
        return {};
    case reportFailureKind::syntaxError:
        return "Error line " + std::to_string(failure.line - 1) + " : " + failure.token;
    case reportFailureKind::wordTooLong:
        return "fatal error - scanner input buffer overflow";
    case reportFailureKind::readError:
        return "read() in flex scanner failed";
    }
    return {};
}

} // namespace verify
