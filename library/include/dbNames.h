// Names the conversion tools print that the definition file does not carry.
#pragma once

#include <cstdint>
#include <string>

// The global menus by global menu index.
constexpr int GLOBAL_MENU_COUNT = 11;
extern const char* const globalMenuNames[GLOBAL_MENU_COUNT];

// The name of a link type code, or null for the codes that have none (7 to 9
// and anything outside 0 to 15).
const char* linkTypeName(int32_t linkType);

// A choice identifier: prefix followed by the choice text in which every
// character that is not an ASCII letter or digit (bytes above 127 included)
// has become "_". The whole text is kept, however long.
std::string choiceIdentifier(const char* prefix, const char* choiceText);
