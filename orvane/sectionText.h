// The default view of the inspector as text: every section in file order with
// what it holds, each problem under the section where it lies, the notes, and
// the verdict.
#pragma once

#include "inspection.h"

#include <string>

std::string sectionsText(const inspection& file);

// A text from the file in double quotes, every byte outside printable ASCII,
// the quote and the backslash written as a C escape, so that any text shows on
// one line and can be told from its neighbours.
std::string quoted(const char* text);
