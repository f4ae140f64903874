/*
 * Checks one field description written as text against the binary fldDes it came from, and adds a
 * difference for each attribute that disagrees. Words in the text are turned into numbers by small
 * lookup functions, which compareCoded takes as a parameter together with the value that a missing
 * line stands for. Defaults go another way: defaultOf takes the typed value out of the raw bytes,
 * and readsBackAs parses the written text and compares the two. A difference does not end the
 * comparison, so one call can report several.
 */
#include "compareFields.h"

#include "dbFieldTypes.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace verify::detail {

namespace {

// The prompt group words, by code 1 to 25.
constexpr std::array<std::string_view, 26> promptGroupWords = {
    "",           "GUI_COMMON",   "GUI_ALARMS",  "GUI_BITS1",   "GUI_BITS2", "GUI_CALC",
    "GUI_CLOCK",  "GUI_COMPRESS", "GUI_CONVERT", "GUI_DISPLAY", "GUI_HIST",  "GUI_INPUTS",
    "GUI_LINKS",  "GUI_MBB",      "GUI_MOTOR",   "GUI_OUTPUT",  "GUI_PID",   "GUI_PULSE",
    "GUI_SELECT", "GUI_SEQ1",     "GUI_SEQ2",    "GUI_SEQ3",    "GUI_SUB",   "GUI_TIMER",
    "GUI_WAVE",   "GUI_SCAN"};

// The special-handling words and their codes.
struct specialWord {
    std::string_view word;
    int16_t code;
};
constexpr std::array<specialWord, 10> specialWords = {{{"SPC_NOMOD", 1},
                                                       {"SPC_DBADDR", 2},
                                                       {"SPC_SCAN", 3},
                                                       {"SPC_HDWLINK", 4},
                                                       {"SPC_ALARMACK", 5},
                                                       {"SPC_AS", 6},
                                                       {"SPC_MOD", 100},
                                                       {"SPC_RESET", 101},
                                                       {"SPC_LINCONV", 102},
                                                       {"SPC_CALC", 103}}};

// A whole decimal integer, nothing before or after it.
std::optional<long long> decimal(std::string_view text) {
    // strtoll would skip leading white space, so the first character is checked here. "+7" passes
    // and gives 7, while " 7" and an empty text are refused.
    if (text.empty() || text.size() > 40 ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+')) {
        return std::nullopt;
    }
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    // errno catches a number too large for long long. The end test catches "12x", a lone "-",
    // where nothing is parsed and end stays at the start, and a text with a zero byte inside,
    // where parsing stops early.
    if (errno != 0 || end != copy.c_str() + copy.size()) {
        return std::nullopt;
    }
    return value;
}

// The value a word stands for, or nullopt for a word that stands for none.
using wordMeaning = std::optional<long long>;

// The index in the table is the code, so the order of the words matters: "GUI_CALC" gives 5. The
// search starts at 1 so that an empty word does not match the placeholder at 0.
wordMeaning promptGroupOf(std::string_view word) {
    for (std::size_t code = 1; code < promptGroupWords.size(); ++code) {
        if (word == promptGroupWords[code]) {
            return static_cast<long long>(code);
        }
    }
    return std::nullopt;
}

// A word outside the table may still be a plain number, so "SPC_MOD" and "100" both give 100.
wordMeaning specialOf(std::string_view word) {
    for (const specialWord& special : specialWords) {
        if (word == special.word) {
            return special.code;
        }
    }
    return decimal(word);
}

// The source's default as the field's own type, in one of three forms.
struct defaultValue {
    // form tells which of the three members below holds the value; the others stay at zero. With
    // none, no member means anything.
    enum class kind : uint8_t { none, integer, single, real } form = kind::none;
    long long integer = 0;
    float single = 0;
    double real = 0;
};

// Copies the first sizeof(T) bytes of the raw default in the machine's own byte order. memcpy is
// used because the bytes need not be aligned for T, nor may they be read through a T pointer.
template <typename T> T initialAs(const fldDes& field) {
    static_assert(sizeof(T) <= sizeof field.initial);
    T value;
    std::memcpy(&value, field.initial, sizeof value);
    return value;
}

// The type decides both the width and the sign: a first byte of FF is -1 for DBF_CHAR and 255 for
// DBF_UCHAR. A type not listed here gets the form none, which means that no initial line is
// expected and none is accepted.
defaultValue defaultOf(const fldDes& field) {
    using kind = defaultValue::kind;
    switch (field.fieldType) {
    case DBF_CHAR:
        return {kind::integer, initialAs<int8_t>(field)};
    case DBF_UCHAR:
        return {kind::integer, initialAs<uint8_t>(field)};
    case DBF_SHORT:
        return {kind::integer, initialAs<int16_t>(field)};
    case DBF_USHORT:
    case DBF_ENUM:
    case DBF_MENU_GLOBAL:
    case DBF_MENU_CONVERT:
    case DBF_MENU_RECORD:
    case DBF_DEVICE:
        return {kind::integer, initialAs<uint16_t>(field)};
    case DBF_LONG:
        return {kind::integer, initialAs<int32_t>(field)};
    case DBF_ULONG:
        return {kind::integer, initialAs<uint32_t>(field)};
    case DBF_FLOAT:
        return {.form = kind::single, .single = initialAs<float>(field)};
    case DBF_DOUBLE:
        return {.form = kind::real, .real = initialAs<double>(field)};
    default:
        return {};
    }
}

// The default in words, for messages: reals with every digit, bits too.
std::string defaultText(const defaultValue& value) {
    // The longest text is a double's: at most 24 characters of number, 9 of " (bits 0x", 16 digits
    // and the bracket, well within 80.
    char text[80];
    switch (value.form) {
    case defaultValue::kind::integer:
        return std::to_string(value.integer);
    // Nine significant digits tell any two neighbouring floats apart, as 17 do for doubles. The
    // bits also show what digits cannot, such as which NaN it is.
    case defaultValue::kind::single: {
        uint32_t bits = 0;
        std::memcpy(&bits, &value.single, sizeof bits);
        (void)std::snprintf(text, sizeof text, "%.9g (bits 0x%08X)",
                            static_cast<double>(value.single), bits);
        return text;
    }
    case defaultValue::kind::real: {
        uint64_t bits = 0;
        std::memcpy(&bits, &value.real, sizeof bits);
        (void)std::snprintf(text, sizeof text, "%.17g (bits 0x%016llX)", value.real,
                            static_cast<unsigned long long>(bits));
        return text;
    }
    default:
        return "no default";
    }
}

// Whether the rule writes an initial line: never for texts, links and fields
// without access; for numbers and choices unless zero; for reals unless zero
// or a NaN, neither of which the line's text would carry.
bool defaultIsWritten(const defaultValue& value) {
    // Negative zero compares equal to zero, so it counts as not written too.
    switch (value.form) {
    case defaultValue::kind::integer:
        return value.integer != 0;
    case defaultValue::kind::single:
        return value.single != 0.0F && !std::isnan(value.single);
    case defaultValue::kind::real:
        return value.real != 0.0 && !std::isnan(value.real);
    default:
        return false;
    }
}

// Whether text reads back as the very value: the same number, the same bits
// for a real.
bool readsBackAs(std::string_view text, const defaultValue& value) {
    // strtof and strtod need a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    switch (value.form) {
    case defaultValue::kind::integer: {
        const std::optional<long long> number = decimal(text);
        return number && *number == value.integer;
    }
    case defaultValue::kind::single: {
        // The C parsers skip leading white space and would accept " 1.5"; the text must be the
        // number and nothing else.
        if (copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))) {
            return false;
        }
        // Parsed straight to float, because going through double could round twice and miss the
        // last bit. Bits are compared rather than values, so "-0" does not pass for 0, and a NaN
        // can match itself, which == would never allow.
        const float read = std::strtof(copy.c_str(), &end);
        return end == copy.c_str() + copy.size() &&
               std::bit_cast<uint32_t>(read) == std::bit_cast<uint32_t>(value.single);
    }
    case defaultValue::kind::real: {
        if (copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))) {
            return false;
        }
        const double read = std::strtod(copy.c_str(), &end);
        return end == copy.c_str() + copy.size() &&
               std::bit_cast<uint64_t>(read) == std::bit_cast<uint64_t>(value.real);
    }
    // There is no value to read back, so any initial line on such a field is reported.
    default:
        return false;
    }
}

// Compares one attribute whose file word (or absence) stands for a number.
void compareCoded(const asciiAttribute* line, long long source, long long absent,
                  wordMeaning (*meaning)(std::string_view), const std::string& item,
                  uint32_t blockLine, differenceList& differences) {
    // A missing line is right only when the source holds the value that absence stands for: a
    // ppFlag of 1 without a pp line is reported as "1" against "no line". The reverse is not an
    // error, so a line that spells out the absent value, such as ASL1 for level 1, passes.
    if (line == nullptr) {
        if (source != absent) {
            differences.add(blockLine, item, std::to_string(source), "no line");
        }
        return;
    }
    const wordMeaning read = meaning(line->value.value());
    // A word without a meaning is a difference whatever the source holds. It is reported as it
    // stands, while a known word gets its number added, as in "GUI_CALC (5)".
    if (!read || *read != source) {
        std::string written(line->value.value());
        if (read) {
            written += " (" + std::to_string(*read) + ")";
        }
        differences.add(line->position.line, item, std::to_string(source), written);
    }
}

// The match is exact, so "asl0" has no meaning and compareCoded reports it; trueOf and hexOf are
// as strict.
wordMeaning aslOf(std::string_view word) {
    if (word == "ASL0") {
        return 0;
    }
    if (word == "ASL1") {
        return 1;
    }
    return std::nullopt;
}

wordMeaning trueOf(std::string_view word) {
    if (word == "TRUE") {
        return 1;
    }
    if (word == "FALSE") {
        return 0;
    }
    return std::nullopt;
}

wordMeaning hexOf(std::string_view word) {
    if (word == "HEX") {
        return 1;
    }
    if (word == "DECIMAL") {
        return 0;
    }
    return std::nullopt;
}

} // namespace

// source.description must not be null, as it is read at once. Names and types that differ are
// reported and the attributes are compared all the same.
void compareField(const asciiField& written, const expectedField& source,
                  std::string_view recordType, differenceList& differences) {
    const fldDes& field = *source.description;
    const std::string item = "field " + source.name + " of " + std::string(recordType) + ": ";
    const uint32_t blockLine = written.position.line;

    if (written.name.value() != source.name) {
        differences.add(blockLine, item + "name", source.name, std::string(written.name.value()));
    }
    // The type comes from raw data, so its range is checked before it indexes the table. A number
    // out of range ends up with an empty name, as does a table entry without one, and both are
    // reported below.
    const std::string_view typeName = field.fieldType >= 0 && field.fieldType < dbFieldTypeCount
                                          ? dbFieldTypeTable[field.fieldType].name
                                          : std::string_view();
    if (typeName.empty()) {
        differences.add(blockLine, item + "type",
                        "field type " + std::to_string(field.fieldType) +
                            ", which the new language has no name for",
                        std::string(written.type.value()));
    } else if (written.type.value() != typeName) {
        differences.add(blockLine, item + "type", std::string(typeName),
                        std::string(written.type.value()));
    }

    // An attribute given twice says two things; the first is compared.
    std::array<bool, 11> seen{};
    for (const asciiAttribute& attribute : written.attributes) {
        // The kind's number is the index, so each kind must stay below the array's 11 entries; a
        // new kind past that needs a longer array. A third line of the same kind is reported
        // again, like the second.
        bool& given = seen[static_cast<std::size_t>(attribute.kind)];
        if (given) {
            differences.add(attribute.position.line,
                            item + std::string(asciiAttributeName(attribute.kind)), "one line",
                            "a second line");
        }
        given = true;
    }
    using kind = asciiAttributeKind;

    const std::string_view prompt = fixedText(field.prompt, sizeof field.prompt);
    const asciiAttribute* promptLine = written.find(kind::prompt);
    // An absent prompt reads as an empty one, so a source with an empty prompt needs no line.
    const std::string_view promptRead = promptLine != nullptr ? promptLine->value.value() : "";
    const uint32_t promptAt = promptLine != nullptr ? promptLine->position.line : blockLine;
    if (promptRead != prompt) {
        differences.add(promptAt, item + "prompt", shown(prompt),
                        promptLine != nullptr ? shown(promptRead) : "no line");
    }
    // This looks at the source's prompt, not the written one, so it is reported even when both
    // texts are the same.
    if (controlCharacter(prompt)) {
        differences.add(promptAt, item + "prompt",
                        shown(prompt) + ", a control character written unescaped",
                        shown(promptRead));
    }

    // Code 0 has no word in the table, so a promptgroup line on a field with code 0 is always a
    // difference.
    compareCoded(written.find(kind::promptgroup), field.promptGroup, 0, promptGroupOf,
                 item + "promptgroup", blockLine, differences);
    // Without an asl line the field has the other level, ASL1.
    compareCoded(written.find(kind::asl), field.accessLevel, 1, aslOf, item + "asl", blockLine,
                 differences);
    compareCoded(written.find(kind::special), field.special, 0, specialOf, item + "special",
                 blockLine, differences);
    compareCoded(written.find(kind::pp), field.ppFlag, 0, trueOf, item + "pp", blockLine,
                 differences);
    compareCoded(written.find(kind::base), field.hexBase, 0, hexOf, item + "base", blockLine,
                 differences);
    compareCoded(written.find(kind::interest), field.interest, 0, decimal, item + "interest",
                 blockLine, differences);

    // Only a text field says its size; another one may, if it says it right.
    const asciiAttribute* sizeLine = written.find(kind::size);
    // The lowest long long is a value no size has, so a text field without a size line is reported
    // whatever its size. For other types the call is made only when there is a line, and absence
    // is never judged.
    if (field.fieldType == DBF_STRING || sizeLine != nullptr) {
        compareCoded(sizeLine, field.size, std::numeric_limits<long long>::min(), decimal,
                     item + "size", blockLine, differences);
    }

    const bool menuField = field.fieldType == DBF_MENU_GLOBAL ||
                           field.fieldType == DBF_MENU_CONVERT ||
                           field.fieldType == DBF_MENU_RECORD;
    const asciiAttribute* menuLine = written.find(kind::menu);
    if (menuField) {
        const std::string expected = source.menu ? *source.menu
                                                 : "menu " + std::to_string(field.menuIndex) +
                                                       ", which the definition file does not have";
        const std::string_view read = menuLine != nullptr ? menuLine->value.value() : "";
        // An unknown menu index is reported whatever the line says. The null test is needed
        // besides the comparison, because a missing line reads as "" and would match an empty menu
        // name.
        if (!source.menu || read != *source.menu || menuLine == nullptr) {
            differences.add(menuLine != nullptr ? menuLine->position.line : blockLine,
                            item + "menu", expected,
                            menuLine != nullptr ? std::string(read) : "no line");
        }
    } else if (menuLine != nullptr) {
        differences.add(menuLine->position.line, item + "menu", "no menu",
                        std::string(menuLine->value.value()));
    }

    const asciiAttribute* extraLine = written.find(kind::extra);
    // Only a field without access carries a declaration, and there the line is required and must
    // match character for character. On any other type the line's mere presence is a difference.
    if (field.fieldType == DBF_NOACCESS) {
        if (extraLine == nullptr || extraLine->value.value() != source.declaration) {
            differences.add(extraLine != nullptr ? extraLine->position.line : blockLine,
                            item + "extra", shown(source.declaration),
                            extraLine != nullptr ? shown(extraLine->value.value()) : "no line");
        }
    } else if (extraLine != nullptr) {
        differences.add(extraLine->position.line, item + "extra", "no declaration",
                        shown(extraLine->value.value()));
    }

    // A default the rule writes no line for (zero, a NaN) compares equal to
    // no line; a line, where there is one, must give the very value.
    const defaultValue value = defaultOf(field);
    const asciiAttribute* initialLine = written.find(kind::initial);
    // A missing line is judged by defaultIsWritten, a present one by readsBackAs alone. So an
    // integer default of 0 passes both without a line and with "0", but not with "1".
    if (initialLine == nullptr) {
        if (defaultIsWritten(value)) {
            differences.add(blockLine, item + "initial", defaultText(value), "no line");
        }
    } else if (!readsBackAs(initialLine->value.value(), value)) {
        differences.add(initialLine->position.line, item + "initial", defaultText(value),
                        shown(initialLine->value.value()));
    }
}

} // namespace verify::detail
