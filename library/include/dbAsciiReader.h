// Reading the ASCII definition language and database files into a model.
//
// One reader takes every file the conversion tools write: menu files,
// driver.dbd, device.dbd, dbCommon.dbd and the <type>Record.dbd files, and
// the .db files of records. A file may hold any mix of menu, recordtype,
// device, driver and record statements and of field blocks outside a record
// type (as dbCommon.dbd holds them), in any order; the model keeps each kind
// in file order, and every item knows its line and column.
//
//   asciiReadResult result = readAsciiDefinition(text, "aiRecord.dbd");
//   if (!result.ok()) {
//       std::fprintf(stderr, "%s\n", result.error().text().c_str());
//   } else {
//       for (const asciiRecordType& type : result.file().recordTypes()) { ... }
//   }
//
// The reader compares nothing and follows no include: it says what a file
// holds, exactly as written. Every value keeps the bytes as written (a quoted
// string's escapes included) beside the value they stand for, so that a
// caller can compare either.
//
// Lifetime: every string_view and span handed out points into the
// dbAsciiFile, which owns a copy of the text. They stay valid as long as that
// file object, also when it is moved (out of the result, into a container);
// the file cannot be copied.
//
// Positions: lines count line feeds from 1, columns count bytes from 1 (a tab
// is one column).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A place in a file.
struct asciiPosition {
    uint32_t line = 0;   // from 1
    uint32_t column = 0; // from 1, in bytes
};

namespace ascii {
class parser;
}

// A value as written: a bare word or a quoted string. Kept small, as a
// database file holds millions.
class asciiValue {
  public:
    // The bytes as written; for a string those between the quotes, escapes kept.
    [[nodiscard]] std::string_view text() const { return {text_, textSize_}; }
    // What they stand for: each backslash dropped, the byte after it kept.
    [[nodiscard]] std::string_view value() const { return {value_, valueSize_}; }
    // Written as a quoted string.
    [[nodiscard]] bool quoted() const { return quoted_ != 0; }
    // The place of its first byte (for a string, of the opening quote).
    [[nodiscard]] asciiPosition position() const { return {line_, column_}; }

  private:
    friend class ascii::parser;
    const char* text_ = "";
    const char* value_ = "";
    uint32_t textSize_ = 0;
    uint32_t valueSize_ = 0;
    uint32_t line_ = 0;
    uint32_t column_ : 31 = 0;
    uint32_t quoted_ : 1 = 0;
};

// choice(identifier,"text") in a menu.
struct asciiChoice {
    asciiValue identifier;  // the choice's identifier
    asciiValue text;        // the choice's text
    asciiPosition position; // of the word choice
};

// menu(name) { choice ... }
struct asciiMenu {
    asciiValue name;                      // the menu's name
    std::span<const asciiChoice> choices; // in file order
    asciiPosition position;               // of the word menu
};

// The attributes a field block may give, by their keyword.
enum class asciiAttributeKind : uint8_t {
    prompt,
    promptgroup,
    asl,
    special,
    pp,
    base,
    interest,
    size,
    menu,
    extra,
    initial,
};

// The keyword of an attribute kind ("promptgroup").
std::string_view asciiAttributeName(asciiAttributeKind kind);

// One attribute line of a field block, such as prompt("Input Link").
struct asciiAttribute {
    asciiAttributeKind kind = asciiAttributeKind::prompt; // which attribute
    asciiValue value;                                     // what is inside its parentheses
    asciiPosition position;                               // of its keyword
};

// field(NAME,TYPE) { attribute ... } in a record type.
struct asciiField {
    asciiValue name;                            // the field's name (VAL)
    asciiValue type;                            // its type as written (DBF_DOUBLE)
    std::span<const asciiAttribute> attributes; // in file order; one given twice is kept twice
    asciiPosition position;                     // of the word field

    // The first attribute of that kind, or null when the block has none.
    [[nodiscard]] const asciiAttribute* find(asciiAttributeKind kind) const;
};

// include "file" in a record type: recorded, never followed.
struct asciiInclude {
    asciiValue file;        // the file named
    asciiPosition position; // of the word include
};

// recordtype(name) { include ... field ... }
struct asciiRecordType {
    asciiValue name;                        // the record type's name
    std::span<const asciiInclude> includes; // in file order
    std::span<const asciiField> fields;     // in file order
    asciiPosition position;                 // of the word recordtype
};

// device(recordType,linkType,support,"choice")
struct asciiDevice {
    asciiValue recordType;  // the record type the device serves
    asciiValue linkType;    // the link type of its choice (VME_IO)
    asciiValue support;     // the device support module
    asciiValue choice;      // the choice text
    asciiPosition position; // of the word device
};

// driver(name)
struct asciiDriver {
    asciiValue name;        // the driver's name
    asciiPosition position; // of the word driver
};

// field(NAME,"value") in a record.
struct asciiFieldValue {
    asciiValue name;        // the field's name
    asciiValue value;       // its value
    asciiPosition position; // of the word field
};

// record(type,"name") { field ... }
struct asciiRecord {
    asciiValue type;                         // the record type
    asciiValue name;                         // the record's name
    std::span<const asciiFieldValue> fields; // in file order
    asciiPosition position;                  // of the word record
};

// What one file holds. Move-only: the views it hands out point into it.
class dbAsciiFile {
  public:
    dbAsciiFile(const dbAsciiFile&) = delete;
    dbAsciiFile& operator=(const dbAsciiFile&) = delete;
    dbAsciiFile(dbAsciiFile&&) noexcept = default;
    dbAsciiFile& operator=(dbAsciiFile&&) noexcept = default;
    ~dbAsciiFile() = default;

    // The name the file was read under, as given to the reader.
    [[nodiscard]] std::string_view fileName() const { return fileName_; }
    // The whole text read, which every view points into.
    [[nodiscard]] std::string_view text() const { return *text_; }

    // The menu statements, in file order.
    [[nodiscard]] std::span<const asciiMenu> menus() const { return menus_; }
    // The field blocks outside any record type, in file order: dbCommon.dbd
    // holds only these, the fields every record type includes.
    [[nodiscard]] std::span<const asciiField> commonFields() const { return commonFields_; }
    // The recordtype statements, in file order.
    [[nodiscard]] std::span<const asciiRecordType> recordTypes() const { return recordTypes_; }
    // The device statements, in file order.
    [[nodiscard]] std::span<const asciiDevice> devices() const { return devices_; }
    // The driver statements, in file order.
    [[nodiscard]] std::span<const asciiDriver> drivers() const { return drivers_; }
    // The record statements, in file order.
    [[nodiscard]] std::span<const asciiRecord> records() const { return records_; }

  private:
    friend class ascii::parser;
    dbAsciiFile() = default;

    std::string fileName_;
    std::unique_ptr<std::string> text_; // on the heap, so that a move keeps views valid
    std::unique_ptr<char[]> unescaped_; // the values of strings that hold a backslash
    std::vector<asciiMenu> menus_;
    std::vector<asciiChoice> choices_; // of all menus, each menu's run in turn
    std::vector<asciiRecordType> recordTypes_;
    std::vector<asciiInclude> includes_; // of all record types
    std::vector<asciiField> fields_;     // of all record types
    std::vector<asciiField> commonFields_;
    std::vector<asciiAttribute> attributes_; // of all fields
    std::vector<asciiDevice> devices_;
    std::vector<asciiDriver> drivers_;
    std::vector<asciiRecord> records_;
    std::vector<asciiFieldValue> fieldValues_; // of all records
};

// Why a file was refused: the first problem found.
struct asciiError {
    std::string fileName;   // as given to the reader
    asciiPosition position; // where the problem lies; line 0 when the file could not be read
    std::string message;    // what was expected and what was found

    // "aiRecord.dbd:12:5: expected ')' after the field type, found '{'", or
    // "aiRecord.dbd: <message>" without a position.
    [[nodiscard]] std::string text() const;
};

// The model of a file, or why there is none.
class asciiReadResult {
  public:
    asciiReadResult(dbAsciiFile file) : outcome_(std::move(file)) {}
    asciiReadResult(asciiError error) : outcome_(std::move(error)) {}

    // True when the file was read whole.
    [[nodiscard]] bool ok() const { return outcome_.index() == 0; }
    // The model; only when ok().
    [[nodiscard]] const dbAsciiFile& file() const { return std::get<0>(outcome_); }
    // The model, to move out; only when ok().
    [[nodiscard]] dbAsciiFile& file() { return std::get<0>(outcome_); }
    // The problem; only when !ok().
    [[nodiscard]] const asciiError& error() const { return std::get<1>(outcome_); }

  private:
    std::variant<dbAsciiFile, asciiError> outcome_;
};

// Reads text, a definition or database file, under the name fileName (used in
// errors only). The model owns a copy of text. A file of 2 GiB or more is
// refused.
asciiReadResult readAsciiDefinition(std::string_view text, std::string_view fileName);

// Reads the file at path, named by path in errors; a file that cannot be read
// is refused with the system's reason.
asciiReadResult readAsciiDefinitionFile(const std::string& path);
