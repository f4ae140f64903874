/*
 * Renders a finished walk as an indented text report. sectionsText creates one viewWriter, which
 * gathers the output in a string, and passes it down: contents picks the function for the kind of
 * table a section holds, and that function writes a heading at level 1 with any entries below it.
 * Problems appear next to the section they belong to, printed by one index that moves forward
 * through walk.problems. Notes, the stopping point, the programs' answers and the verdict follow
 * in that order. Names and texts held in the file's tables pass through quoted, so a control byte
 * in them cannot break a line.
 */
#include "sectionText.h"

#include "contentNames.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Writes the lines of a text view: printf-formatted, indented two blanks per
// level.
class viewWriter {
  public:
    // The format attribute counts the hidden this as argument 1, so format is 3 and the first
    // variable argument 4. It lets the compiler check the arguments against the format string.
    void line(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A line that ends with a quoted text of any length.
    void lineWithText(int indent, const std::string& head, const char* text) {
        // text must not be null, since quoted reads it up to its terminator. Callers that walk
        // lists with gaps test the entry first and then skip it or print (empty).
        text_.append(static_cast<size_t>(indent) * 2, ' ');
        text_ += head;
        text_ += quoted(text);
        text_ += '\n';
    }
    std::string& text() { return text_; }

  private:
    std::string text_;
};

// Works in two passes: the first has no buffer and only measures, so a line may have any length.
// If the result is empty or formatting fails, just the indent and the newline are written. The
// arguments must not point into text_, because the resize between the passes may move its storage.
void viewWriter::line(int indent, const char* format, ...) {
    text_.append(static_cast<size_t>(indent) * 2, ' ');
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        const size_t start = text_.size();
        // The extra byte is for the terminator that vsnprintf writes, and it is cut off again
        // below. The text "drivers: 3" has 10 characters, so the string grows by 11 and then
        // shrinks by 1.
        text_.resize(start + static_cast<size_t>(length) + 1);
        // The first pass has used up the argument list, so it must be started again before the
        // second.
        va_start(arguments, format);
        (void)std::vsnprintf(text_.data() + start, static_cast<size_t>(length) + 1, format,
                             arguments);
        va_end(arguments);
        text_.resize(start + static_cast<size_t>(length));
    }
    text_ += '\n';
}

// Slot 4 with the name ai reads as: record type 4 "ai". Without a name the label ends after the
// number.
std::string slotLabel(const char* what, const recTypeTable* names, size_t slot) {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on
    // the chained form.
    std::string label(what);
    label += ' ';
    label += std::to_string(slot);
    if (const char* name = slotName(names, slot)) {
        label += ' ';
        label += quoted(name);
    }
    return label;
}

// The printed number is the choice's place in the menu, so a missing choice is shown as (empty)
// under its own number and does not silently drop out.
void choices(viewWriter& out, int indent, const choiceList& menu) {
    for (size_t j = 0; j < menu.choices.size(); ++j) {
        if (menu.choices[j] == nullptr) {
            out.line(indent, "%zu (empty)", j);
        } else {
            out.lineWithText(indent, std::to_string(j) + " ", menu.choices[j]);
        }
    }
}

// The phrases begin with their own blank, so field can put them straight after the group number. A
// field without a menu adds an empty string and leaves no double blank.
std::string menuWords(const fldDes& field) {
    switch (menuOf(field)) {
    case fieldMenu::global: {
        std::string words = " menu global " + std::to_string(field.menuIndex);
        if (const char* name = globalMenuName(field.menuIndex)) {
            words += std::string(" ") + name;
        }
        return words;
    }
    case fieldMenu::conversion:
        return " menu conversion";
    case fieldMenu::recordType:
        return " menu " + std::to_string(field.menuIndex) + " of the record type";
    case fieldMenu::device:
        return " menu device choices";
    case fieldMenu::none:
        break;
    }
    return "";
}

void typeNames(viewWriter& out, const recTypeTable& table) {
    out.line(1, "record type names: %d slots", table.count);
    for (size_t i = 0; i < table.names.size(); ++i) {
        // Unnamed slots are skipped, but the number printed is still the slot: names in slots 0
        // and 2 give lines starting with 0 and 2.
        if (table.names[i] != nullptr) {
            out.lineWithText(2, std::to_string(i) + " ", table.names[i]);
        }
    }
}

void field(viewWriter& out, size_t k, const fldDes* des) {
    if (des == nullptr) {
        out.line(3, "field %zu (no description)", k);
        return;
    }
    const char* typeName = fieldTypeCodeName(des->fieldType);
    // A type code without a name prints as the word type with the number joined on, so code 99
    // would read type99. The temporaries from quoted, std::to_string and menuWords live until the
    // snprintf statement ends, which keeps their c_str pointers valid for the call.
    char head[160];
    (void)std::snprintf(head, sizeof head, "field %zu %s %s%s offset %d size %d group %d%s ", k,
                        quoted(des->fldName).c_str(), typeName != nullptr ? typeName : "type",
                        typeName != nullptr ? "" : std::to_string(des->fieldType).c_str(),
                        des->offset, des->size, des->promptGroup, menuWords(*des).c_str());
    // The prompt stays out of the fixed buffer and goes through lineWithText, which sets no limit
    // on its length.
    out.lineWithText(3, std::string(head) + "prompt ", des->prompt);
}

void descriptions(viewWriter& out, const recDesTable& table, const recTypeTable* names) {
    out.line(1, "record descriptions: %d slots", table.count);
    for (size_t t = 0; t < table.types.size(); ++t) {
        const typeDes* des = table.types[t].get();
        if (des == nullptr) {
            continue;
        }
        std::string links;
        // Each number brings its own leading blank, and the colon below is printed only if the
        // list has entries. With nLinks 2 and link fields 5 and 9 the line ends in "2 links: 5 9";
        // with no links it ends in "0 links".
        for (const int16_t link : des->linkFields) {
            links += ' ';
            links += std::to_string(link);
        }
        out.line(2, "%s: recSize %d, %d fields, %d links%s%s",
                 slotLabel("record type", names, t).c_str(), des->recSize, des->nFields,
                 des->nLinks, links.empty() ? "" : ":", links.c_str());
        for (size_t k = 0; k < des->fields.size(); ++k) {
            field(out, k, des->fields[k].get());
        }
    }
}

void globalMenus(viewWriter& out, const globalMenuTable& table) {
    out.line(1, "global menus: %u", table.count);
    for (size_t i = 0; i < table.menus.size(); ++i) {
        const char* name = globalMenuName(static_cast<int64_t>(i));
        const std::string label =
            "menu " + std::to_string(i) + (name ? std::string(" ") + name : "");
        // A missing menu still gets a line, because field lines refer to global menus by this
        // number.
        if (!table.menus[i]) {
            out.line(2, "%s: none", label.c_str());
            continue;
        }
        out.line(2, "%s: %u choices", label.c_str(), table.menus[i]->count);
        choices(out, 3, *table.menus[i]);
    }
}

void recordMenus(viewWriter& out, const recMenusTable& table, const recTypeTable* names) {
    out.line(1, "record type menus: %u slots", table.count);
    for (size_t t = 0; t < table.types.size(); ++t) {
        const recMenus* menus = table.types[t].get();
        if (menus == nullptr) {
            continue;
        }
        out.line(2, "%s: %u menus", slotLabel("record type", names, t).c_str(), menus->count);
        for (size_t m = 0; m < menus->menus.size(); ++m) {
            // Menus are numbered by position, and a missing one is still listed, because field
            // lines point to them by number: "menu 1 of the record type" means the line "menu 1"
            // under that type.
            if (!menus->menus[m]) {
                out.line(3, "menu %zu: none", m);
                continue;
            }
            out.line(3, "menu %zu: %u choices", m, menus->menus[m]->count);
            choices(out, 4, *menus->menus[m]);
        }
    }
}

void deviceChoices(viewWriter& out, const devMenuTable& table, const recTypeTable* names) {
    out.line(1, "device choices: %u slots", table.count);
    for (size_t t = 0; t < table.types.size(); ++t) {
        const devMenu* menu = table.types[t].get();
        if (menu == nullptr) {
            continue;
        }
        out.line(2, "%s: %u choices", slotLabel("record type", names, t).c_str(), menu->count);
        for (size_t j = 0; j < menu->options.size(); ++j) {
            const devOption* option = menu->options[j].get();
            if (option == nullptr) {
                out.line(3, "%zu (empty)", j);
                continue;
            }
            // A link type without a name falls back to its number, so code 99 would read "link
            // type 99".
            const char* link = linkTypeName(option->linkType);
            const std::string linkWords =
                link != nullptr ? link : "link type " + std::to_string(option->linkType);
            out.lineWithText(3, std::to_string(j) + " " + linkWords + " ", option->text);
        }
    }
}

void deviceSupport(viewWriter& out, const devSupTable& table, const recTypeTable* names) {
    // The heading gives the size of the slot vector, whereas the other table headings print the
    // table's count member.
    out.line(1, "device support: %zu slots", table.types.size());
    for (size_t t = 0; t < table.types.size(); ++t) {
        const devSupList* list = table.types[t].get();
        if (list == nullptr) {
            continue;
        }
        out.line(2, "%s: %d modules", slotLabel("record type", names, t).c_str(), list->count);
        for (size_t j = 0; j < list->names.size(); ++j) {
            if (list->names[j] == nullptr) {
                out.line(3, "%zu (empty)", j);
            } else {
                out.lineWithText(3, std::to_string(j) + " ", list->names[j]);
            }
        }
    }
}

void namedTables(viewWriter& out, const valTableList& list) {
    out.line(1, "named tables: %d", list.count);
    for (size_t i = 0; i < list.tables.size(); ++i) {
        const valTable* table = list.tables[i].get();
        // The tables are numbered by position, so a missing one is reported as none and the next
        // keeps its number.
        if (table == nullptr) {
            out.line(2, "table %zu: none", i);
            continue;
        }
        out.lineWithText(
            2, "table " + std::to_string(i) + ", " + std::to_string(table->count) + " items: ",
            table->name);
    }
}

void drivers(viewWriter& out, const driverTable& table) {
    out.line(1, "drivers: %d", table.count);
    for (size_t i = 0; i < table.names.size(); ++i) {
        if (table.names[i] == nullptr) {
            out.line(2, "%zu (empty)", i);
        } else {
            out.lineWithText(2, std::to_string(i) + " ", table.names[i]);
        }
    }
}

void records(viewWriter& out, const dbRecordSectionFacts& facts, const recTypeTable* names) {
    // The conversion to SIZE_MAX serves the name lookup alone. The line prints recTypeIndex
    // itself, so -1 appears as -1, followed by a name only if slotName gives one.
    const size_t slot =
        facts.recTypeIndex >= 0 ? static_cast<size_t>(facts.recTypeIndex) : SIZE_MAX;
    const char* name = slotName(names, slot);
    out.line(1, "records of record type %d%s%s: %u images of %d bytes, %u records",
             facts.recTypeIndex, name != nullptr ? " " : "",
             name != nullptr ? quoted(name).c_str() : "", facts.images, facts.recSize,
             facts.records);
}

// std::visit needs a handler for each alternative of section.contents, so a new kind of content
// has to be added here and in contentsJson of sectionJson.cpp before either compiles. The handlers
// follow the held pointers without a null test.
void contents(viewWriter& out, const dbSectionReport& section) {
    const recTypeTable* names = section.typeNames;
    std::visit(overloads{
                   [](std::monostate) {}, // nothing usable to show
                   [&](const recTypeTable* held) { typeNames(out, *held); },
                   [&](const recDesTable* held) { descriptions(out, *held, names); },
                   [&](const globalMenuTable* held) { globalMenus(out, *held); },
                   [&](const choiceList* held) {
                       out.line(1, "conversion menu: %u choices", held->count);
                       choices(out, 2, *held);
                   },
                   [&](const recMenusTable* held) { recordMenus(out, *held, names); },
                   [&](const devMenuTable* held) { deviceChoices(out, *held, names); },
                   [&](const devSupTable* held) { deviceSupport(out, *held, names); },
                   [&](const valTableList* held) { namedTables(out, *held); },
                   [&](const driverTable* held) { drivers(out, *held); },
                   [&](const dbSummaryText& held) { out.lineWithText(1, "summary ", held.text); },
                   [&](const dbRecordSectionFacts& held) { records(out, held, names); },
               },
               section.contents);
}

// The status takes one of three forms: its name if it has one, its number if it is nonzero without
// a name, and nothing at all for an unnamed 0. The words bring their own leading blank, so the
// last form leaves no gap before the colon.
void problem(viewWriter& out, int indent, const dbFileProblem& found) {
    const char* status = errStatusName(found.status);
    std::string statusWords;
    if (status != nullptr) {
        statusWords = std::string(" ") + status;
    } else if (found.status != 0) {
        statusWords = " status " + std::to_string(found.status);
    }
    out.line(indent, "problem at byte %lld%s%s: %s", static_cast<long long>(found.fileOffset),
             statusWords.c_str(), found.refused ? ", dbRead stops here" : "",
             found.message.c_str());
}

// A program's message with every byte outside printable ASCII written as a C
// escape (a record type name from the file may hold any), so that it stays on
// its line.
std::string printable(const std::string& message) {
    std::string out;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so that one in the message itself cannot be read
        // as the start of an escape. Double quotes stay as they are, because the message is not
        // printed inside quotes.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            char escape[5];
            (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    return out;
}

// Whether a program would refuse the file, and in its own words why.
void programLines(viewWriter& out, const programCheck& program) {
    // Reasons come first, so a program that refuses never reaches the accepting lines. A filled
    // recordTypes list, which quernel has, selects the longer wording. The refusals stored per
    // record type are not printed here, only the program's reasons.
    if (program.refuses()) {
        out.line(0, "program %s refuses the file:", program.program);
        for (const std::string& reason : program.reasons) {
            // The message is passed as an argument and not as the format, so a percent sign in it
            // prints as itself.
            out.line(1, "%s", printable(reason).c_str());
        }
    } else if (!program.recordTypes.empty()) {
        out.line(0, "program %s accepts the file for dbCommon and every record type it names",
                 program.program);
    } else {
        out.line(0, "program %s accepts the file", program.program);
    }
}

} // namespace

std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        // The cast matters where char is signed: byte E9 would be a negative number, and %02X
        // would format it as FFFFFFE9, which the buffer below would cut to \xFF.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            // Five bytes hold the backslash, the x, two hexadecimal digits and the terminator; a
            // tab becomes \x09.
            char escape[5];
            (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    out += '"';
    return out;
}

std::string sectionsText(const inspection& file) {
    const dbFileWalk& walk = file.walk;
    viewWriter out;
    out.line(0, "file %s: %lld bytes, %zu sections", file.path.c_str(),
             static_cast<long long>(walk.size), walk.sections.size());
    // The index is shared by all calls of problemsOf, which print problems only while the next one
    // has the wanted section. This needs walk.problems in report order: with sections -1, 0, 0, 2,
    // -1, the first call prints one, section 0 two, section 1 none, section 2 one, and the last
    // call the rest. A problem out of that order would hold the index back and hide those after
    // it.
    size_t nextProblem = 0;
    const auto problemsOf = [&](int section, int indent) {
        while (nextProblem < walk.problems.size() &&
               walk.problems[nextProblem].section == section) {
            problem(out, indent, walk.problems[nextProblem++]);
        }
    };
    problemsOf(-1, 0);
    for (size_t i = 0; i < walk.sections.size(); ++i) {
        const dbSectionReport& section = walk.sections[i];
        const char* typeName = sectionTypeName(section.type);
        out.line(0, "section %zu at %lld: type %d %s, %d bytes, %s", i,
                 static_cast<long long>(section.offset), section.type,
                 typeName != nullptr ? typeName : "(no such type)", section.length,
                 fateName(section.fate));
        contents(out, section);
        problemsOf(static_cast<int>(i), 1);
    }
    // Prints the problems that belong to no section and are stored after those of the sections.
    problemsOf(-1, 0);
    for (const dbFileNote& note : walk.notes) {
        out.line(0, "note at byte %lld: %s", static_cast<long long>(note.fileOffset),
                 note.message.c_str());
    }
    // A negative stoppedAt means the walk did not stop early. In a file of 1000 bytes stopped at
    // byte 640, the line reports 360 bytes as not read.
    if (walk.stoppedAt >= 0) {
        out.line(0,
                 "stopped at byte %lld: the header there cannot be trusted, so where the next "
                 "section starts is unknown; the remaining %lld bytes are not read",
                 static_cast<long long>(walk.stoppedAt),
                 static_cast<long long>(walk.size - walk.stoppedAt));
    }
    for (const programCheck& program : file.programs) {
        programLines(out, program);
    }
    out.line(0, "verdict: %s", verdictText(file).c_str());
    // text() returns a reference to the writer's string, so without std::move the whole report
    // would be copied. The writer is not used after this.
    return std::move(out.text());
}
