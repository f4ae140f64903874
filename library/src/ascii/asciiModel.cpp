// The small operations of the ASCII model: attribute names, lookups, messages.
#include "dbAsciiReader.h"

#include <array>

std::string_view asciiAttributeName(asciiAttributeKind kind) {
    // Indexed by the enum's value, so the order must match asciiAttributeKind; the reader also
    // finds keywords through these names.
    static constexpr std::array<std::string_view, 11> names = {
        "prompt",   "promptgroup", "asl",  "special", "pp",     "base",
        "interest", "size",        "menu", "extra",   "initial"};
    const auto index = static_cast<std::size_t>(kind);
    return index < names.size() ? names[index] : std::string_view();
}

// An attribute given twice is kept twice, so the first one written wins; nullptr when the field
// has none of that kind.
const asciiAttribute* asciiField::find(asciiAttributeKind kind) const {
    for (const asciiAttribute& attribute : attributes) {
        if (attribute.kind == kind) {
            return &attribute;
        }
    }
    return nullptr;
}

std::string asciiError::text() const {
    std::string out = fileName;
    if (position.line != 0) {
        out += ':';
        out += std::to_string(position.line);
        out += ':';
        out += std::to_string(position.column);
    }
    out += ": ";
    out += message;
    return out;
}
