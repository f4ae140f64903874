// Reads arbitrary bytes as an ASCII definition or database file. Whatever it
// makes of them, every value must point into the model, at the line and
// column it claims, and stand for its text as a plain reading of the escapes
// gives it; a refusal must name a place inside the text.
#include "dbAsciiReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Holds only a view and offsets into it, so the text must outlive the checker. Because value()
// compares addresses as well as bytes, the checker must be built over the very buffer the values
// point into. A broken rule ends in abort, which the fuzzer reports as a crash.
struct checker {
    std::string_view text;
    std::vector<std::size_t> lineStarts; // offset of each line's first byte

    // A text with n newlines gets n + 1 lines: "a\nb" gives starts 0 and 2, and a text ending in a
    // newline gets a last, empty line starting at text.size().
    explicit checker(std::string_view fileText) : text(fileText) {
        lineStarts.push_back(0);
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\n') {
                lineStarts.push_back(at + 1);
            }
        }
    }

    // The offset of a place, or abort when it names none.
    std::size_t offsetOf(asciiPosition position, bool endAllowed) const {
        // Lines and columns count from 1; a zero would wrap round in the unsigned subtraction
        // below.
        if (position.line == 0 || position.line > lineStarts.size() || position.column == 0) {
            std::abort();
        }
        const std::size_t offset = lineStarts[position.line - 1] + position.column - 1;
        const std::size_t lineEnd =
            position.line < lineStarts.size() ? lineStarts[position.line] - 1 : text.size();
        if (offset > lineEnd || (!endAllowed && offset == text.size())) {
            std::abort();
        }
        return offset;
    }

    // offsetOf keeps the start inside the text and substr clips the length, so a word cut short by
    // the end of the text compares unequal and nothing is read past it.
    void keyword(asciiPosition position, std::string_view word) const {
        if (text.substr(offsetOf(position, false), word.size()) != word) {
            std::abort();
        }
    }

    void value(const asciiValue& written) const {
        const std::size_t offset = offsetOf(written.position(), false);
        const bool quoted = written.quoted();
        const std::string_view bytes = written.text();
        // A quoted value's position is that of its opening quote, while its text starts one byte
        // later.
        const std::size_t start = offset + (quoted ? 1 : 0);
        // An empty value is accepted only in quotes.
        if (bytes.data() != text.data() + start || start + bytes.size() > text.size() ||
            (quoted && text[offset] != '"') || (!quoted && bytes.empty())) {
            std::abort();
        }
        std::string plain;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\n' || (!quoted && bytes[at] == '\\')) {
                std::abort();
            }
            if (quoted && bytes[at] == '\\') {
                // The backslash is dropped and the next byte kept as it stands: a\"b becomes a"b.
                // A backslash with nothing after it aborts.
                ++at;
                if (at == bytes.size()) {
                    std::abort();
                }
            }
            plain += bytes[at];
        }
        if (plain != written.value()) {
            std::abort();
        }
    }

    void field(const asciiField& field) const {
        keyword(field.position, "field");
        this->value(field.name);
        this->value(field.type);
        for (const asciiAttribute& attribute : field.attributes) {
            // The word is derived from the attribute's kind, so a kind that disagrees with the
            // text is caught here.
            keyword(attribute.position, asciiAttributeName(attribute.kind));
            this->value(attribute.value);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const asciiReadResult result = readAsciiDefinition(text, "fuzz.dbd");
    const checker check(text);
    if (!result.ok()) {
        // A refusal may point just past the last byte, as for a statement cut short; keywords and
        // values may not.
        check.offsetOf(result.error().position, true);
        if (result.error().message.empty()) {
            std::abort();
        }
        return 0;
    }
    const dbAsciiFile& file = result.file();
    if (file.text() != text) {
        std::abort();
    }
    // The bytes equal the input's, but the values must point into the model's own text, so a
    // second checker is built over that.
    const checker model(file.text());
    for (const asciiMenu& menu : file.menus()) {
        model.keyword(menu.position, "menu");
        model.value(menu.name);
        for (const asciiChoice& choice : menu.choices) {
            model.keyword(choice.position, "choice");
            model.value(choice.identifier);
            model.value(choice.text);
        }
    }
    for (const asciiRecordType& type : file.recordTypes()) {
        model.keyword(type.position, "recordtype");
        model.value(type.name);
        for (const asciiInclude& include : type.includes) {
            model.keyword(include.position, "include");
            model.value(include.file);
        }
        for (const asciiField& field : type.fields) {
            model.field(field);
        }
    }
    for (const asciiField& field : file.commonFields()) {
        model.field(field);
    }
    for (const asciiDevice& device : file.devices()) {
        model.keyword(device.position, "device");
        model.value(device.recordType);
        model.value(device.linkType);
        model.value(device.support);
        model.value(device.choice);
    }
    for (const asciiDriver& driver : file.drivers()) {
        model.keyword(driver.position, "driver");
        model.value(driver.name);
    }
    for (const asciiRecord& record : file.records()) {
        model.keyword(record.position, "record");
        model.value(record.type);
        model.value(record.name);
        // A record's field pairs a name with a value and has no type or attributes, so field()
        // does not fit here.
        for (const asciiFieldValue& value : record.fields) {
            model.keyword(value.position, "field");
            model.value(value.name);
            model.value(value.value);
        }
    }
    return 0;
}
