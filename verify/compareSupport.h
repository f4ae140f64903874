// What every comparison of an output with its source needs: collecting the
// differences, reading the output back, pairing the entries of two lists, and
// showing texts in messages.
#pragma once

#include "verification.h"

#include "dbAsciiReader.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verify::detail {

// The differences found in one output.
class differenceList {
  public:
    explicit differenceList(std::string_view file) { result_.file = file; }

    void add(uint32_t line, std::string item, std::string source, std::string written);
    [[nodiscard]] const std::string& file() const { return result_.file; }
    verification take() { return std::move(result_); }

  private:
    verification result_;
};

// The output read back, or nullopt after recording where it stops reading.
std::optional<dbAsciiFile> readOutput(std::string_view text, std::string_view fileName,
                                      differenceList& differences);

// Records one difference for each statement of a kind the output must not hold.
struct allowedStatements {
    bool menus = false;
    bool commonFields = false;
    bool recordTypes = false;
    bool devices = false;
    bool drivers = false;
    bool records = false;
};
void checkOnly(const dbAsciiFile& file, const allowedStatements& allowed,
               differenceList& differences);

// A text for a message: in double quotes, with bytes outside printable ASCII
// and the quote and backslash shown as escapes, so nothing is hidden.
std::string shown(std::string_view text);

// The first byte of text that a quoted string holds as it is but that the
// new language's tools may not read back as the same: a control character.
std::optional<unsigned char> controlCharacter(std::string_view text);

// The identifier a choice gets: prefix, then the text with every byte that is
// not an ASCII letter or digit made "_".
std::string choiceIdentifierByRule(std::string_view prefix, std::string_view text);

// The text of a C string held in a fixed array: up to its NUL or the end.
std::string_view fixedText(const char* text, std::size_t capacity);

// One step of pairing the entries of a source list with those of a file.
struct pairing {
    std::optional<std::size_t> source;  // index in the source list, none for an extra entry
    std::optional<std::size_t> written; // index in the file's list, none for a missing one
};

// Pairs source entries with written ones in order: equal keys pair up, an
// entry that matches later on the other side makes the entries before that
// match extra or missing, and two that match nowhere nearby pair up to be
// compared member by member.
std::vector<pairing> pairInOrder(std::size_t sourceCount, std::size_t writtenCount,
                                 const std::function<bool(std::size_t, std::size_t)>& sameKey);

} // namespace verify::detail
