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

// What a byte can be, as bits, looked up in one table.
enum characterClass : unsigned char {
    wordCharacter = 1,      // part of a run
    fieldNameCharacter = 2, // A-Z, 0-9 or '_'
};

constexpr std::array<unsigned char, 256> characterClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 33 && c <= 126 && c != '"' && c != '\\' && c != '`') || c >= 128) {
            classes[c] |= wordCharacter;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            classes[c] |= fieldNameCharacter;
        }
    }
    return classes;
}();

unsigned char classOf(char c) {
    return characterClasses[static_cast<unsigned char>(c)];
}

// Cuts the report into tokens, one at a time.
class tokenizer {
  public:
    explicit tokenizer(std::string_view text) : text_(text) {}

    token next() {
        const char* const begin = text_.data();
        const char* const end = begin + text_.size();
        const char* at = begin + at_;
        while (at != end && (classOf(*at) & wordCharacter) == 0) {
            if (*at == '\f') {
                at_ = static_cast<std::size_t>(at - begin) + 1;
                return {tokenKind::endMark, std::string_view(at, 1), line_};
            }
            line_ += *at == '\n' ? 1 : 0;
            ++at;
        }
        if (at == end) {
            at_ = text_.size();
            return {tokenKind::endOfInput, {}, line_};
        }
        const char* const start = at;
        unsigned char all = fieldNameCharacter;
        unsigned char c = 0;
        while (at != end && ((c = classOf(*at)) & wordCharacter) != 0) {
            all &= c;
            ++at;
        }
        at_ = static_cast<std::size_t>(at - begin);
        const std::string_view run(start, static_cast<std::size_t>(at - start));
        if (run.size() > longestWord) {
            return {tokenKind::tooLong, {}, line_};
        }
        const bool lineStart = start == begin || start[-1] == '\n';
        tokenKind kind = tokenKind::word;
        if (lineStart && all != 0) {
            kind = tokenKind::fieldName;
        } else if (run.size() == 3) {
            kind = lineStart && run == "PV:" ? tokenKind::pvTag : tokenKind::word;
        } else if (run.size() == 5) {
            kind = run == "Type:"   ? tokenKind::typeTag
                   : run == "$$end" ? tokenKind::endMark
                                    : tokenKind::word;
        }
        return {kind, run, line_};
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;   // next byte to look at
    std::size_t line_ = 1; // line of that byte
};

// Where a word holds a link option, and the place of the option's second
// dot from its first; none when it holds none.
struct linkOptionPlace {
    std::size_t firstDot = std::string_view::npos;
    std::size_t secondDot = 0;
};

linkOptionPlace findLinkOption(std::string_view word) {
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
    // Most words hold no ".P" or ".N" at all; words are short, so a plain
    // loop beats a library search.
    std::size_t firstDot = 0;
    while (firstDot + 3 < word.size() &&
           !(word[firstDot] == '.' && (word[firstDot + 1] == 'P' || word[firstDot + 1] == 'N'))) {
        ++firstDot;
    }
    if (firstDot + 3 >= word.size()) {
        return {};
    }
    for (const linkOption& option : options) {
        const std::size_t found = word.find(option.text, firstDot);
        if (found != std::string_view::npos) {
            return {found, option.secondDot};
        }
    }
    return {};
}

class reportReader {
  public:
    // Joined values are written over the text they were joined from.
    explicit reportReader(std::shared_ptr<std::string> text)
        : text_(std::move(text)), tokens_(*text_) {}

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
            return finish();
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
            contents_.records.push_back({type, name, line, {}, false});
            advance();
        } else if (current_.kind == tokenKind::fieldName) {
            contents_.records.push_back({type, name, line, {}, false});
        }
        if (current_.kind != tokenKind::fieldName) {
            return false;
        }
        reportRecord& record = contents_.records.back();
        fields_.clear();
        bool complete = true;
        while (current_.kind == tokenKind::fieldName) {
            reportField& field =
                fields_.emplace_back(reportField{current_.text, {}, current_.line});
            advance();
            if (current_.kind == tokenKind::word) {
                field.value = joinValueWords();
            }
            if (current_.kind != tokenKind::fieldName && current_.kind != tokenKind::endMark) {
                fields_.pop_back();
                complete = false;
                break;
            }
        }
        record.fields.assign(fields_.begin(), fields_.end());
        record.closed = complete;
        return complete;
    }

    // Joins the words from the one in current_ as the converter does, in
    // place: the joined value is never longer than the text it spans, and the
    // tokenizer has read nothing past the word being joined.
    std::string_view joinValueWords() {
        char* const first = text_->data() + (current_.text.data() - text_->data());
        char* out = first;
        while (current_.kind == tokenKind::word) {
            const std::string_view word = current_.text;
            const linkOptionPlace option = findLinkOption(word);
            if (option.firstDot == std::string_view::npos && out != first) {
                *out++ = ' ';
            }
            // Forward, byte by byte: the copy never passes the word, and
            // words are short. The first word is already in place.
            char* const copy = out;
            if (copy != word.data()) {
                for (std::size_t at = 0; at < word.size(); ++at) {
                    copy[at] = word[at];
                }
            }
            if (option.firstDot != std::string_view::npos) {
                copy[option.firstDot] = ' ';
                copy[option.firstDot + option.secondDot] = ' ';
            }
            out = copy + word.size();
            advance();
        }
        return {first, static_cast<std::size_t>(out - first)};
    }

    reportContents finish() {
        contents_.text = std::move(text_);
        return std::move(contents_);
    }

    reportContents fail() {
        contents_.failure.kind = current_.kind == tokenKind::tooLong
                                     ? reportFailureKind::wordTooLong
                                     : reportFailureKind::syntaxError;
        contents_.failure.line = current_.line;
        contents_.failure.token = std::string(current_.text);
        return finish();
    }

    std::shared_ptr<std::string> text_; // the report, values joined over it
    tokenizer tokens_;
    token current_{tokenKind::endOfInput, {}, 1}; // the lookahead
    reportContents contents_;                     // what is written so far
    std::vector<reportField> fields_;             // the record being read
};

} // namespace

reportContents readReportSource(std::string_view report) {
    return reportReader(std::make_shared<std::string>(report)).read();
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
            return reportReader(std::make_shared<std::string>(std::move(text))).read();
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
