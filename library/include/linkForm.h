// A link form: the address of a record's INP (or OUT) link as lines of text.
//
// Each line has a fixed prompt, a value text and a message text. A caller
// shows the prompts and values, lets a user edit the texts, checks them and
// stores them back (dbStaticLib.h, "Link forms"), without knowing how the
// address of each link type is laid out.
//
// The form refers into the record's data: it is valid while that record exists.
// It belongs to the link type it was made for; once the link holds another
// type (a new device choice, a link conversion) the form neither shows nor
// stores anything, and the caller makes a new one.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int LINK_FORM_TEXT_SIZE = 40; // bytes of each value and message text
inline constexpr int LINK_FORM_MAX_LINES = 6;  // lines of the longest form

// The form of one cursor's link: its prompts, value texts and messages, line by line.
struct dbLinkForm {
    dbLinkForm() = default;
    // The text arrays point into the form's own storage.
    dbLinkForm(const dbLinkForm&) = delete;
    dbLinkForm& operator=(const dbLinkForm&) = delete;

    uint8_t* link = nullptr;              // the link value inside the record's data
    int32_t nLines = 0;                   // lines of the form: the prompt count of linkType
    const char* const* prompts = nullptr; // the link type's prompts (static; null for no lines)
    char** values = nullptr;              // nLines value texts of LINK_FORM_TEXT_SIZE bytes
    char** messages = nullptr;            // nLines message texts of LINK_FORM_TEXT_SIZE bytes
    uint32_t linkType = 0;                // the link type the form was made for

    // Storage of the texts, all empty to begin with.
    std::array<char*, LINK_FORM_MAX_LINES> valueTexts{};   // what values points to
    std::array<char*, LINK_FORM_MAX_LINES> messageTexts{}; // what messages points to
    char valueBytes[LINK_FORM_MAX_LINES][LINK_FORM_TEXT_SIZE]{};
    char messageBytes[LINK_FORM_MAX_LINES][LINK_FORM_TEXT_SIZE]{};
};
