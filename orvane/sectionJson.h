// The default view of the inspector as JSON, for scripts. The shape is
// documented in the manual page and stays stable: members are only ever
// added, never renamed or given another meaning.
#pragma once

#include "inspection.h"

#include <nlohmann/json.hpp>

nlohmann::json sectionsJson(const inspection& file);

// A text from the file, or a path, as JSON by the suite's convention
// (jsonText.h): valid UTF-8 as a string, other bytes as an object holding
// them in hexadecimal, so that a script gets the exact bytes back. Null for an
// absent text.
nlohmann::json fileText(const char* text);

// The verdict members every view carries: "verdict", "exitStatus",
// "readerAccepts", "readerStatus".
void addVerdict(nlohmann::json& out, const dbFileWalk& walk);
