/*
 * Checks one menu statement against its source list and records the disagreements in differences,
 * without stopping at the first. pairInOrder lines up source choices with written ones by text;
 * each pair is then checked for text, control characters and identifier, while unpaired entries
 * are reported as missing or extra. A second pass over the written choices alone looks for
 * repeated identifiers, so it also covers choices the source does not have.
 */
#include "compareMenu.h"

#include <string>
#include <unordered_map>

namespace verify::detail {

void compareMenu(const asciiMenu& written, std::string_view name, std::string_view identifierPrefix,
                 const choiceList& source, differenceList& differences) {
    const std::string menuItem = "menu " + std::string(name);
    if (written.name.value() != name) {
        differences.add(written.name.position().line, menuItem + " name", std::string(name),
                        std::string(written.name.value()));
    }
    const auto sourceText = [&](std::size_t index) -> std::string_view {
        const char* text = source.choices[index];
        return text != nullptr ? std::string_view(text) : std::string_view();
    };
    const std::span<const asciiChoice> choices = written.choices;
    // The text is only the key for lining up: pairInOrder also pairs two different texts when
    // neither finds a match nearby, which is why the loop still compares them.
    const std::vector<pairing> steps =
        pairInOrder(source.choices.size(), choices.size(), [&](std::size_t s, std::size_t w) {
            return sourceText(s) == choices[w].text.value();
        });
    for (const pairing& step : steps) {
        if (!step.written) {
            // A missing choice has no line of its own, so the line of the menu statement stands
            // in.
            differences.add(written.position.line,
                            menuItem + " choice " + std::to_string(*step.source),
                            "choice " + shown(sourceText(*step.source)), "no such choice");
            continue;
        }
        const asciiChoice& choice = choices[*step.written];
        const uint32_t line = choice.position.line;
        if (!step.source) {
            differences.add(line, menuItem + " choice", "no such choice",
                            "choice " + shown(choice.text.value()));
            continue;
        }
        const std::string item = menuItem + " choice " + std::to_string(*step.source);
        const std::string_view text = sourceText(*step.source);
        if (text != choice.text.value()) {
            differences.add(line, item + " text", shown(text), shown(choice.text.value()));
        }
        // Tests the source text on its own, so a control character is reported even when both
        // sides agree.
        if (controlCharacter(text)) {
            differences.add(line, item + " text",
                            shown(text) + ", a control character written unescaped",
                            shown(choice.text.value()));
        }
        // Built from the source text, not the written one: prefix "aiLINR_" and text "NO
        // CONVERSION" expect "aiLINR_NO_CONVERSION".
        const std::string identifier = choiceIdentifierByRule(identifierPrefix, text);
        if (identifier != choice.identifier.value()) {
            differences.add(line, item + " identifier", identifier,
                            std::string(choice.identifier.value()));
        }
    }
    // The new language tells choices apart by identifier only.
    std::unordered_map<std::string_view, std::size_t> firstWith;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        // try_emplace keeps the first index, so a third choice with the same identifier is
        // reported against the first, not the second.
        const auto [first, isNew] = firstWith.try_emplace(choices[index].identifier.value(), index);
        if (!isNew) {
            differences.add(choices[index].position.line,
                            menuItem + " choice " + std::to_string(index) + " identifier",
                            "choices " + std::to_string(first->second) + " and " +
                                std::to_string(index) + " distinct (" +
                                shown(choices[first->second].text.value()) + ", " +
                                shown(choices[index].text.value()) + ")",
                            "both " + std::string(choices[index].identifier.value()));
        }
    }
}

} // namespace verify::detail
