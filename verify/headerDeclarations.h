// The declarations of a record type's C header as the generator finds them
// for its fields without access: the header is taken in the pieces an 80-byte
// line buffer gives (79 characters at most, a line end ending a piece), the
// search starts after the first piece holding "struct ", and a field's
// declaration is the first later piece in which its name, in lower case,
// stands with no ASCII letter or digit on either side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verify::detail {

// What the header says of one field.
struct headerLookup {
    enum class kind : uint8_t {
        declared, // text is the declaration the extra line carries
        pad,      // marked "Created Pad" after the name: no field block
        notFound, // not declared after the struct line: no field block
        noStruct, // the header has no "struct " piece: no output at all
    };
    kind found = kind::notFound;
    std::string text{}; // for declared: from the first non-blank up to the first ";"
    uint32_t line = 0;  // the header line of the declaration, from 1
};

class headerDeclarations {
  public:
    explicit headerDeclarations(std::string_view header);

    // The declaration of the field stored under name (blank padded).
    [[nodiscard]] headerLookup find(std::string_view storedName) const;

  private:
    struct piece {
        std::string_view text; // up to a NUL in it, as the C string the buffer holds
        uint32_t line;         // header line the piece lies on
    };
    std::vector<piece> pieces_;
    std::size_t firstSearched_ = 0; // the piece after the struct piece
    bool hasStruct_ = false;
};

} // namespace verify::detail
