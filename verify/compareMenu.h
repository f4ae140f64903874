// One menu statement compared with the menu it was written from; global
// menus and a record type's own menus follow the same choice rule.
#pragma once

#include "compareSupport.h"

#include "dbModel.h"

#include <string_view>

namespace verify::detail {

// Compares the statement's name and every choice: their order, each text,
// and each identifier as identifierPrefix and the text form it. Two choices
// of the statement with one identifier are a difference, as is a text the
// quotes carry but other readers may not (a control character). An empty
// choice of the source compares as an empty text: records store choices by
// position, so it keeps its place.
void compareMenu(const asciiMenu& written, std::string_view name, std::string_view identifierPrefix,
                 const choiceList& source, differenceList& differences);

} // namespace verify::detail
