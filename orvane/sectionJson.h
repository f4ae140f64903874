// The default view of the inspector as JSON, for scripts. The shape is
// documented in the manual page and stays stable: members are only ever
// added, never renamed or given another meaning.
#pragma once

#include "inspection.h"

#include <nlohmann/json.hpp>

nlohmann::json sectionsJson(const inspection& file);

// A text from the file as a JSON string: every byte becomes the character of
// the same number (ISO 8859-1), so that any bytes give valid UTF-8 and the
// original bytes can be recovered. Null for an absent text.
nlohmann::json fileText(const char* text);

// The verdict members every view carries: "verdict", "exitStatus",
// "readerAccepts", "readerStatus".
void addVerdict(nlohmann::json& out, const inspection& file);
