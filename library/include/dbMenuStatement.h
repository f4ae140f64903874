// What the conversion tools write inside double quotes, and the menu
// statements that mevask and quernel share.
//
// Texts are written as the file holds them, without escaping, so that the
// bytes of a conversion stay those of the old tool. A text that holds a double
// quote, a backslash or a control character therefore gives a definition that
// does not read back as the same text, and two choices whose identifiers come
// out the same give a menu that names one identifier twice: the tools keep the
// bytes and say so on their message stream, one warning per entry.
#pragma once

#include "dbModel.h"
#include "dbTextOutput.h"

#include <cstdio>
#include <string>
#include <string_view>

// What in text a quoted, unescaped output cannot hold ("a double quote",
// "a backslash and a control character (0x09)", ...); empty when nothing.
std::string unquotableContent(std::string_view text);

// When text holds something its quoted output cannot, writes to messages
// "<tool>: <entry> holds <what>: written unescaped, it will not read back the same".
void warnIfUnquotable(FILE* messages, const char* tool, const std::string& entry,
                      std::string_view text);

// One menu statement: "menu(<name>) {", one choice line per choice, "}".
struct menuStatement {
    const char* tool = "";            // names the warnings ("mevask", "quernel")
    const char* kind = "menu";        // names the menu in warnings ("global menu", "menu")
    std::string name;                 // the menu's name
    std::string identifierPrefix;     // put before each choice's converted text
    const choiceList* menu = nullptr; // the choices
};

// Writes the statement: "\tchoice(<identifier>,\"<text>\")\n" per choice, in
// order. An empty choice is written with an empty text, so that the choices
// after it keep their index, which is what records store; it is reported, as
// are texts the quotes cannot hold and identifiers that repeat an earlier one.
// False once a write has failed (the output has reported it).
bool writeMenuStatement(textOutput& output, const menuStatement& statement, FILE* messages);
