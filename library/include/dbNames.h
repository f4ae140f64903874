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

// The constant naming a section type (SDR_TYPENAMES for 0), or null outside 0 to 13.
const char* sectionTypeName(int32_t sectionType);

// The constant naming a field type code (DBF_MENU_GLOBAL for 10), or null
// outside 0 to 17.
const char* fieldTypeCodeName(int32_t fieldType);

// A choice identifier: prefix followed by the choice text in which every
// character that is not an ASCII letter or digit (bytes above 127 included)
// has become "_". The whole text is kept, however long.
std::string choiceIdentifier(const char* prefix, const char* choiceText);
