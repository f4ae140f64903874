// The reader of the ASCII definition language and of database files.
//
// Grammar (tokens as asciiLexer.h gives them; WORD and STRING are a bare
// word and a quoted string; keywords are bare words, matched exactly):
//
//   file        := { statement } END
//   statement   := menu | recordtype | field | device | driver | record
//   menu        := "menu" "(" value ")" "{" { choice } "}"
//   choice      := "choice" "(" value "," value ")"
//   recordtype  := "recordtype" "(" value ")" "{" { include | field } "}"
//   include     := "include" value
//   field       := "field" "(" value "," value ")" "{" { attribute } "}"
//   attribute   := attributeName "(" value ")"
//   attributeName := "prompt" | "promptgroup" | "asl" | "special" | "pp" | "base"
//                  | "interest" | "size" | "menu" | "extra" | "initial"
//   device      := "device" "(" value "," value "," value "," value ")"
//   driver      := "driver" "(" value ")"
//   record      := "record" "(" value "," value ")" "{" { fieldValue } "}"
//   fieldValue  := "field" "(" value "," value ")"
//   value       := WORD | STRING
//
// A field block outside a record type is one of the common fields, as
// dbCommon.dbd holds them.
// Every value may be a word or a string: the tools quote texts and leave names
// bare, and the model says which was written, so a caller that needs one form
// checks it. An attribute given twice is kept twice, in order; what that means
// is for the caller. The first problem ends the reading; nothing is guessed.
//
// One pass, no token is copied: the model's views point into its own copy of
// the text, and only a string with a backslash gets its value written out,
// into one buffer the size of the text made on first need (a value is never
// longer than the string it comes from, so the buffer never grows and its
// views never move). Children are collected in one array per kind, a parent
// noting where its run begins; the spans are set once the arrays are whole.
#include "dbAsciiReader.h"

#include "ascii/asciiLexer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace ascii {

namespace {

// Where a parent's children begin and end in their array.
struct childRun {
    uint32_t begin = 0;
    uint32_t end = 0;
};

// The line feeds in a text. Counted in blocks of at most 255 bytes into a
// byte, which the compiler adds sixteen or more at a time; a plain count
// widens every byte to a 64-bit sum and costs several times as much.
std::size_t lineFeeds(std::string_view text) {
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        const std::size_t block = std::min<std::size_t>(255, static_cast<std::size_t>(end - at));
        uint8_t inBlock = 0;
        for (std::size_t i = 0; i < block; ++i) {
            inBlock += static_cast<uint8_t>(at[i] == '\n');
        }
        count += inBlock;
        at += block;
    }
    return count;
}

template <typename T> std::span<const T> runOf(const std::vector<T>& children, childRun run) {
    return std::span<const T>(children.data() + run.begin, run.end - run.begin);
}

constexpr auto lastAttribute = static_cast<std::size_t>(asciiAttributeKind::initial);

std::optional<asciiAttributeKind> attributeKind(std::string_view word) {
    for (std::size_t kind = 0; kind <= lastAttribute; ++kind) {
        const auto attribute = static_cast<asciiAttributeKind>(kind);
        if (asciiAttributeName(attribute) == word) {
            return attribute;
        }
    }
    return std::nullopt;
}

// Bytes of the file shown in a message: printable ASCII as it is, others as
// \xNN, cut after 40 bytes.
std::string shown(std::string_view text) {
    constexpr std::size_t longest = 40;
    std::string out;
    for (std::size_t at = 0; at < text.size() && at < longest; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            char escape[8];
            (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    if (text.size() > longest) {
        out += "...";
    }
    return out;
}

// A token as a message names it.
std::string described(const token& found) {
    switch (found.kind) {
    case tokenKind::end:
        return "the end of the file";
    case tokenKind::string:
        return "the string \"" + shown(found.text) + "\"";
    case tokenKind::word:
        return "'" + shown(found.text) + "'";
    default:
        return "'" + std::string(found.text) + "'";
    }
}

constexpr std::string_view statementExpected =
    "a statement (menu, recordtype, field, device, driver or record)";

} // namespace

// Reads one file into a dbAsciiFile, or stops at the first problem.
class parser {
  public:
    parser(std::string_view fileName, std::unique_ptr<std::string> text) : lexer_(*text) {
        file_.fileName_ = fileName;
        file_.text_ = std::move(text);
    }

    asciiReadResult read() {
        if (!readFile()) {
            return std::move(*error_);
        }
        setSpans();
        return std::move(file_);
    }

  private:
    bool readFile() {
        for (;;) {
            const token keyword = lexer_.next();
            if (keyword.kind == tokenKind::end) {
                return true;
            }
            if (keyword.kind == tokenKind::word) {
                const std::string_view word = keyword.text;
                bool ok = false;
                if (word == "record") {
                    ok = readRecord(keyword);
                } else if (word == "field") {
                    ok = readFieldBlock(keyword, file_.commonFields_, commonAttributes_);
                } else if (word == "menu") {
                    ok = readMenu(keyword);
                } else if (word == "recordtype") {
                    ok = readRecordType(keyword);
                } else if (word == "device") {
                    ok = readDevice(keyword);
                } else if (word == "driver") {
                    ok = readDriver(keyword);
                } else {
                    return fail(keyword, statementExpected);
                }
                if (!ok) {
                    return false;
                }
                continue;
            }
            return fail(keyword, statementExpected);
        }
    }

    // menu(name) { choice(identifier,text) ... }
    bool readMenu(const token& keyword) {
        asciiMenu menu;
        menu.position = keyword.position;
        if (!expect('(', "'(' after menu") || !readValue(menu.name, "the menu name") ||
            !expect(')', "')' after the menu name") || !expect('{', "'{' to open the menu")) {
            return false;
        }
        childRun choices{size(file_.choices_), 0};
        for (;;) {
            const token next = lexer_.next();
            if (next.kind == tokenKind::rightBrace) {
                break;
            }
            if (next.kind != tokenKind::word || next.text != "choice") {
                return fail(next, "choice or '}' in the menu");
            }
            asciiChoice& choice = file_.choices_.emplace_back();
            choice.position = next.position;
            if (!expect('(', "'(' after choice") ||
                !readValue(choice.identifier, "the choice identifier") ||
                !expect(',', "',' after the choice identifier") ||
                !readValue(choice.text, "the choice text") ||
                !expect(')', "')' after the choice text")) {
                return false;
            }
        }
        choices.end = size(file_.choices_);
        file_.menus_.push_back(menu);
        menuChoices_.push_back(choices);
        return true;
    }

    // recordtype(name) { include "file" field(NAME,TYPE) { ... } ... }
    bool readRecordType(const token& keyword) {
        asciiRecordType type;
        type.position = keyword.position;
        if (!expect('(', "'(' after recordtype") || !readValue(type.name, "the record type name") ||
            !expect(')', "')' after the record type name") ||
            !expect('{', "'{' to open the record type")) {
            return false;
        }
        childRun includes{size(file_.includes_), 0};
        childRun fields{size(file_.fields_), 0};
        for (;;) {
            const token next = lexer_.next();
            if (next.kind == tokenKind::rightBrace) {
                break;
            }
            if (next.kind == tokenKind::word && next.text == "include") {
                asciiInclude& include = file_.includes_.emplace_back();
                include.position = next.position;
                if (!readValue(include.file, "the file name after include")) {
                    return false;
                }
                continue;
            }
            if (next.kind != tokenKind::word || next.text != "field") {
                return fail(next, "include, field or '}' in the record type");
            }
            if (!readFieldBlock(next, file_.fields_, fieldAttributes_)) {
                return false;
            }
        }
        includes.end = size(file_.includes_);
        fields.end = size(file_.fields_);
        file_.recordTypes_.push_back(type);
        typeIncludes_.push_back(includes);
        typeFields_.push_back(fields);
        return true;
    }

    // field(NAME,TYPE) { attribute(value) ... }
    bool readFieldBlock(const token& keyword, std::vector<asciiField>& fields,
                        std::vector<childRun>& attributeRuns) {
        asciiField field;
        field.position = keyword.position;
        if (!expect('(', "'(' after field") || !readValue(field.name, "the field name") ||
            !expect(',', "',' after the field name") || !readValue(field.type, "the field type") ||
            !expect(')', "')' after the field type") ||
            !expect('{', "'{' to open the field block")) {
            return false;
        }
        childRun attributes{size(file_.attributes_), 0};
        for (;;) {
            const token next = lexer_.next();
            if (next.kind == tokenKind::rightBrace) {
                break;
            }
            const std::optional<asciiAttributeKind> kind =
                next.kind == tokenKind::word ? attributeKind(next.text) : std::nullopt;
            if (!kind) {
                return fail(next, "a field attribute (prompt, promptgroup, asl, special, pp, "
                                  "base, interest, size, menu, extra, initial) or '}'");
            }
            asciiAttribute& attribute = file_.attributes_.emplace_back();
            attribute.kind = *kind;
            attribute.position = next.position;
            const std::string_view name = asciiAttributeName(*kind);
            if (!expect('(', "'(' after", name) ||
                !readValue(attribute.value, "the value of", name) ||
                !expect(')', "')' after the value of", name)) {
                return false;
            }
        }
        attributes.end = size(file_.attributes_);
        fields.push_back(field);
        attributeRuns.push_back(attributes);
        return true;
    }

    // device(recordType,linkType,support,"choice")
    bool readDevice(const token& keyword) {
        asciiDevice& device = file_.devices_.emplace_back();
        device.position = keyword.position;
        return expect('(', "'(' after device") &&
               readValue(device.recordType, "the record type of the device") &&
               expect(',', "',' after the record type") &&
               readValue(device.linkType, "the link type") &&
               expect(',', "',' after the link type") &&
               readValue(device.support, "the device support name") &&
               expect(',', "',' after the device support name") &&
               readValue(device.choice, "the choice text") &&
               expect(')', "')' after the choice text");
    }

    // driver(name)
    bool readDriver(const token& keyword) {
        asciiDriver& driver = file_.drivers_.emplace_back();
        driver.position = keyword.position;
        return expect('(', "'(' after driver") && readValue(driver.name, "the driver name") &&
               expect(')', "')' after the driver name");
    }

    // record(type,"name") { field(NAME,"value") ... }
    bool readRecord(const token& keyword) {
        if (file_.records_.empty()) {
            reserveForRecords();
        }
        asciiRecord record;
        record.position = keyword.position;
        if (!expect('(', "'(' after record") || !readValue(record.type, "the record type") ||
            !expect(',', "',' after the record type") ||
            !readValue(record.name, "the record name") ||
            !expect(')', "')' after the record name") || !expect('{', "'{' to open the record")) {
            return false;
        }
        childRun values{size(file_.fieldValues_), 0};
        for (;;) {
            const token next = lexer_.next();
            if (next.kind == tokenKind::rightBrace) {
                break;
            }
            if (next.kind != tokenKind::word || next.text != "field") {
                return fail(next, "field or '}' in the record");
            }
            asciiFieldValue& value = file_.fieldValues_.emplace_back();
            value.position = next.position;
            if (!expect('(', "'(' after field") || !readValue(value.name, "the field name") ||
                !expect(',', "',' after the field name") ||
                !readValue(value.value, "the field value") ||
                !expect(')', "')' after the field value")) {
                return false;
            }
        }
        values.end = size(file_.fieldValues_);
        file_.records_.push_back(record);
        recordValues_.push_back(values);
        return true;
    }

    // A database file is large and holds one field per line, and a record
    // takes two lines more: room for as many fields as lines and records as
    // half of them, so that the arrays are never copied as they grow.
    // Room that is never used costs nothing but address space.
    void reserveForRecords() {
        const std::string& text = *file_.text_;
        const std::size_t lines = lineFeeds(text);
        file_.fieldValues_.reserve(lines + 1);
        file_.records_.reserve(lines / 2 + 1);
        recordValues_.reserve(lines / 2 + 1);
    }

    // The next token must be of that kind; what names it in the message, with
    // an attribute's keyword after it when one is given.
    bool expect(char punctuation, std::string_view what, std::string_view keyword = {}) {
        return lexer_.take(punctuation) || fail(lexer_.next(), what, keyword);
    }

    // The next token must be a word or a string.
    bool readValue(asciiValue& value, std::string_view what, std::string_view keyword = {}) {
        const token next = lexer_.next();
        if (next.kind != tokenKind::word && next.kind != tokenKind::string) {
            return fail(next, what, keyword);
        }
        const std::string_view stands = next.escaped ? unescaped(next.text) : next.text;
        value.text_ = next.text.data();
        value.textSize_ = static_cast<uint32_t>(next.text.size());
        value.value_ = stands.data();
        value.valueSize_ = static_cast<uint32_t>(stands.size());
        value.line_ = next.position.line;
        value.column_ = next.position.column;
        value.quoted_ = next.kind == tokenKind::string ? 1 : 0;
        return true;
    }

    // The value of a string that holds backslashes, written into the buffer.
    std::string_view unescaped(std::string_view text) {
        if (!file_.unescaped_) {
            file_.unescaped_ = std::make_unique<char[]>(file_.text_->size());
        }
        char* const start = file_.unescaped_.get() + unescapedSize_;
        char* out = start;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // The lexer ends no string on a backslash, so one is always followed.
            if (text[at] == '\\') {
                ++at;
            }
            *out++ = text[at];
        }
        unescapedSize_ += static_cast<std::size_t>(out - start);
        return {start, static_cast<std::size_t>(out - start)};
    }

    // Records the first problem; always false. A token the lexer refused is
    // named for what is wrong with it, whatever was expected.
    bool fail(const token& found, std::string_view what, std::string_view keyword = {}) {
        std::string message;
        switch (found.error) {
        case lexError::strayByte: {
            const auto byte = static_cast<unsigned char>(found.text[0]);
            message = byte >= 0x20 && byte < 0x7F
                          ? "unexpected character '" + std::string(found.text) + "'"
                          : "unexpected byte " + shown(found.text);
            break;
        }
        case lexError::stringCrossesLine:
            message = "string \"" + shown(found.text.substr(1)) +
                      "\" not closed before the end of the line";
            break;
        case lexError::stringNotClosed:
            message = "string \"" + shown(found.text.substr(1)) +
                      "\" not closed before the end of the file";
            break;
        case lexError::none:
            message = "expected ";
            message += what;
            if (!keyword.empty()) {
                message += ' ';
                message += keyword;
            }
            message += ", found ";
            message += described(found);
            break;
        }
        error_ = asciiError{file_.fileName_, found.position, std::move(message)};
        return false;
    }

    void setSpans() {
        for (std::size_t i = 0; i < file_.menus_.size(); ++i) {
            file_.menus_[i].choices = runOf(file_.choices_, menuChoices_[i]);
        }
        for (std::size_t i = 0; i < file_.fields_.size(); ++i) {
            file_.fields_[i].attributes = runOf(file_.attributes_, fieldAttributes_[i]);
        }
        for (std::size_t i = 0; i < file_.commonFields_.size(); ++i) {
            file_.commonFields_[i].attributes = runOf(file_.attributes_, commonAttributes_[i]);
        }
        for (std::size_t i = 0; i < file_.recordTypes_.size(); ++i) {
            file_.recordTypes_[i].includes = runOf(file_.includes_, typeIncludes_[i]);
            file_.recordTypes_[i].fields = runOf(file_.fields_, typeFields_[i]);
        }
        for (std::size_t i = 0; i < file_.records_.size(); ++i) {
            file_.records_[i].fields = runOf(file_.fieldValues_, recordValues_[i]);
        }
    }

    template <typename T> static uint32_t size(const std::vector<T>& children) {
        return static_cast<uint32_t>(children.size());
    }

    dbAsciiFile file_;
    lexer lexer_;
    std::optional<asciiError> error_;
    std::size_t unescapedSize_ = 0;
    // By parent, in the order of the parents' arrays.
    std::vector<childRun> menuChoices_;
    std::vector<childRun> fieldAttributes_;
    std::vector<childRun> commonAttributes_;
    std::vector<childRun> typeIncludes_;
    std::vector<childRun> typeFields_;
    std::vector<childRun> recordValues_;
};

} // namespace ascii

namespace {

asciiReadResult readOwned(std::unique_ptr<std::string> text, std::string_view fileName) {
    // Columns are kept in 31 bits.
    if (text->size() > std::numeric_limits<int32_t>::max()) {
        return asciiError{std::string(fileName), {}, "too large to read (2 GiB or more)"};
    }
    return ascii::parser(fileName, std::move(text)).read();
}

} // namespace

asciiReadResult readAsciiDefinition(std::string_view text, std::string_view fileName) {
    return readOwned(std::make_unique<std::string>(text), fileName);
}

asciiReadResult readAsciiDefinitionFile(const std::string& path) {
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        return asciiError{path, {}, std::string("cannot open: ") + std::strerror(errno)};
    }
    auto text = std::make_unique<std::string>();
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text->append(buffer, count);
    }
    const bool failed = std::ferror(stream) != 0;
    const int reason = errno;
    (void)std::fclose(stream);
    if (failed) {
        return asciiError{path, {}, std::string("cannot read: ") + std::strerror(reason)};
    }
    return readOwned(std::move(text), path);
}
