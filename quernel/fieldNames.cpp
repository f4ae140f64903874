/*
 * Bounds reads of fixed-width text with strnlen; the prompt stays a view into the description and
 * must not outlive it, while names are copies.
 */
#include "fieldNames.h"

#include <cstring>

std::string storedFieldName(const fldDes& field) {
    return std::string(field.fldName, strnlen(field.fldName, sizeof field.fldName));
}

std::string_view fieldPrompt(const fldDes& field) {
    return std::string_view(field.prompt, strnlen(field.prompt, sizeof field.prompt));
}

std::string cutAtPaddingBlank(std::string text) {
    const size_t blank = text.find(' ', 1);
    if (blank != std::string::npos) {
        text.resize(blank);
    }
    return text;
}
