// Names that come from a definition file or a command line, checked before
// they become part of a path, and shown safely to the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why `name` cannot be used in a file name, or nothing when it can. Refused:
// the empty name, "." and "..", a name holding a "/", bytes that are not
// valid UTF-8, a control character (C0, DEL, C1) or a bidirectional control
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which would
// make the name show as other than it is. Names are compared by their bytes.
std::optional<std::string> unsafeNameReason(std::string_view name);

// `name` fit for a terminal and a JSON text: valid UTF-8 stays as it is, but
// a backslash becomes "\\" and every byte of a control character or that is
// not valid UTF-8 "\xNN".
std::string printableName(std::string_view name);

// Whether printableName would show text with no byte escaped, a backslash
// aside.
bool hasOnlyPrintable(std::string_view text);

// The name a report gives its database file: the report's file name without
// its directory and without its last extension (`plant.report` gives
// `plant`); a file name whose only dot is its first character keeps it.
std::string reportNameOf(std::string_view reportPath);

// text as one word of a POSIX shell: in single quotes, each quote in it
// written '\''. Every other byte stands for itself there.
std::string shellQuoted(std::string_view text);
