// Texts taken from a field description's fixed-width members.
//
// The members are read only within their width, so a description without its
// NUL never leads a read past it.
#pragma once

#include "dbModel.h"

#include <string>
#include <string_view>

// The name as stored: four characters padded with blanks.
std::string storedFieldName(const fldDes& field);

// The prompt text.
std::string_view fieldPrompt(const fldDes& field);

// The text cut at its first blank from the second character on, which drops the
// blanks that pad a field name to four characters (VAL followed by a blank: VAL).
std::string cutAtPaddingBlank(std::string text);
