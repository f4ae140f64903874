// Quoted texts and menu statements of the conversion tools.
#include "dbMenuStatement.h"

#include "dbNames.h"

#include <unordered_map>

// One pass notes which kinds of character occur, then the findings are joined into a phrase; an
// empty result means none was found. Only the first control character is named: a quote, a
// backslash, a tab and a newline give "a double quote, a backslash and a control character
// (0x09)".
std::string unquotableContent(std::string_view text) {
    bool quote = false;
    bool backslash = false;
    int control = -1; // the first control character, -1 for none
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        quote = quote || c == '"';
        backslash = backslash || c == '\\';
        if (control < 0 && (byte < 0x20 || byte == 0x7F)) {
            control = byte;
        }
    }
    std::string parts[3];
    size_t count = 0;
    if (quote) {
        parts[count++] = "a double quote";
    }
    if (backslash) {
        parts[count++] = "a backslash";
    }
    if (control >= 0) {
        char buffer[40];
        (void)std::snprintf(buffer, sizeof buffer, "a control character (0x%02X)", control);
        parts[count++] = buffer;
    }
    std::string what;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // Only the last part is joined with "and": of three, the second gets a comma; of two,
            // the second already gets "and".
            what += i + 1 == count ? " and " : ", ";
        }
        what += parts[i];
    }
    return what;
}

void warnIfUnquotable(FILE* messages, const char* tool, const std::string& entry,
                      std::string_view text) {
    const std::string what = unquotableContent(text);
    if (!what.empty()) {
        (void)std::fprintf(messages,
                           "%s: %s holds %s: written unescaped, it will not read back the same\n",
                           tool, entry.c_str(), what.c_str());
    }
}

// Stops with false at the first failed print. What goes to messages is only a warning: the choice
// concerned is still written and the result stays unaffected.
bool writeMenuStatement(textOutput& output, const menuStatement& statement, FILE* messages) {
    const char* name = statement.name.c_str();
    if (!output.print("menu(%s) {\n", name)) {
        return false;
    }
    // The first choice that got each identifier.
    std::unordered_map<std::string, size_t> firstWithIdentifier;
    const std::vector<const char*>& choices = statement.menu->choices;
    for (size_t index = 0; index < choices.size(); ++index) {
        const char* text = choices[index];
        if (text == nullptr) {
            (void)std::fprintf(messages, "%s: choice %zu of %s %s is empty\n", statement.tool,
                               index, statement.kind, name);
            // The choice keeps its line, so later choices keep their positions, and the calls
            // below get a valid string.
            text = "";
        }
        warnIfUnquotable(messages, statement.tool,
                         "choice " + std::to_string(index) + " of " + statement.kind + " " + name,
                         text);
        const std::string identifier = choiceIdentifier(statement.identifierPrefix.c_str(), text);
        // An identifier already present keeps its first index, so if choices 0, 2 and 5 share one,
        // the reports pair 0 with 2 and 0 with 5.
        const auto [first, isNew] = firstWithIdentifier.try_emplace(identifier, index);
        if (!isNew) {
            (void)std::fprintf(
                messages, "%s: choices %zu and %zu of %s %s both get the identifier %s\n",
                statement.tool, first->second, index, statement.kind, name, identifier.c_str());
        }
        if (!output.print("\tchoice(%s,\"%s\")\n", identifier.c_str(), text)) {
            return false;
        }
    }
    return output.print("}\n");
}
