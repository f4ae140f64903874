// The database definition library: one loaded database definition, the binary
// file reader, and the access operations that work through an entry cursor.
//
// Operations keep a C-like shape: a cursor (or root) first, a 32-bit status
// back (0 for success, a status code of errSymbols.h, or -1 where stated).
// Texts returned point into the model or the cursor and are never freed by callers.
#pragma once

#include "dbFieldTypes.h"
#include "dbModel.h"
#include "dbRecords.h"
#include "errPrintf.h"
#include "linkForm.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// ---- Allocation and the root --------------------------------------------------

// A zeroed block of count * size bytes; exhaustion ends the program abnormally.
void* dbAllocZero(int32_t count, int32_t size);
// An uninitialised block of size bytes; exhaustion ends the program abnormally.
void* dbAllocRaw(int32_t size);
// Releases a block from dbAllocZero or dbAllocRaw.
void dbFree(void* block);

// A new, empty root with an empty record-name directory.
dbRoot* dbNewRoot();
// Releases the root and everything it owns.
void dbDeleteRoot(dbRoot* root);

// ---- Binary definition file -----------------------------------------------------

// Reads sections from stream's current position to end of file (one section
// when root->readMode is 1) into root. Returns 0 or the status of the first failure.
int32_t dbRead(dbRoot* root, FILE* stream);
// Which headers end a copy by dbReadFileBytes.
enum dbCopyLimit {
    // Every header dbRead refuses: a wrong magic, a type outside 0 to 13, a
    // length of 0 or less. For a program that hands the bytes to dbRead.
    dbCopyAsReader,
    // The headers after which the diagnostic walk cannot go on: a wrong magic,
    // a negative length. For a program that walks the bytes (dbFileWalk.h).
    dbCopyAsWalk,
};
// Copies the definition file open as stream, from its current position, into
// bytes (replacing what they held), section by section, checking each header
// as it arrives, so that the copy never grows past what the headers read so
// far announce: a stream that is no definition file (/dev/zero) is refused at
// its first header. A body is read up to its length or the end of the
// stream, and bytes too few for a header at the end are kept, so dbRead and
// the walk find in the copy what they find in the file. Returns 0 at the end
// of the stream; the status of the header that ended the copy (its 16 bytes
// are the last of bytes); S_sdr_readFail when a read fails (ferror(stream)
// says so). Reports nothing: the reader reports the same header again.
int32_t dbReadFileBytes(FILE* stream, std::vector<uint8_t>& bytes, dbCopyLimit limit);
// Copies the first root->sumPos bytes of oldStream (the file root was read
// from, sought back to its start) to newStream, then one record section per
// record type with a record list, records in name order. Closes neither
// stream; returns 0, or -1 after a report when a seek, read or write fails.
int32_t dbWrite(dbRoot* root, FILE* oldStream, FILE* newStream);

// ---- Entry cursor -----------------------------------------------------------------

// A position of record type, record and field in one root.
struct dbCursor {
    dbRoot* root = nullptr;               // the root walked; never changed
    ::recNode* recNode = nullptr;         // current record, null for none
    ::fldDes* fldDes = nullptr;           // current field description, null for none
    uint8_t* fieldData = nullptr;         // current field's value in the record, or null
    std::unique_ptr<char[]> textBuffer;   // 100-byte scratch text, made on first use
    int16_t recTypeIndex = 0;             // current record type, 0 for none
    int16_t fieldIndex = 0;               // current field in the record type's fields
    std::unique_ptr<dbLinkForm> linkForm; // link form scratch, made by dbAllocLinkForm
};

// A new cursor on root at no position; released with dbDeleteCursor.
dbCursor* dbNewCursor(dbRoot* root);
// Releases a cursor from dbNewCursor or dbCopyCursor and its scratch; null does nothing.
void dbDeleteCursor(dbCursor* cursor);
// Makes cursor a cursor on root at no position, releasing any scratch it held.
void dbInitCursor(dbRoot* root, dbCursor* cursor);
// Releases the scratch of a cursor made with dbInitCursor; the cursor may be finished again.
void dbFinishCursor(dbCursor* cursor);
// A new cursor at cursor's position without its scratch, which cursor releases.
dbCursor* dbCopyCursor(dbCursor* cursor);
// Clears the position (record type, record, field); root and scratch stay.
void dbClearCursor(dbCursor* cursor);

// Selects the record type of that exact name, slot 0 never; 0 or S_dbStatic_noRecType.
int32_t dbLookupRecType(dbCursor* cursor, const char* name);
// Selects record type index 1, whatever the root holds; returns 0.
int32_t dbFirstRecType(dbCursor* cursor);
// Selects the next record type index; S_dbStatic_noRecType past the last one.
int32_t dbNextRecType(dbCursor* cursor);
// The current record type's name, or null for none or an empty slot.
const char* dbGetRecTypeName(dbCursor* cursor);
// The number of record type slots after slot 0; 0 without record type names.
int32_t dbGetNRecTypes(dbCursor* cursor);
// Copying record types is not available: reports so and returns -1.
int32_t dbCopyRecdes(dbCursor* cursor);

// ---- Records ------------------------------------------------------------------------

// Creates a record of the current record type with default values and selects it;
// 0, S_dbStatic_recExists, S_dbStatic_nameTooLong, S_dbStatic_noRecType, or -1 reported.
int32_t dbCreateRecord(dbCursor* cursor, const char* name);
// Removes the current record and its directory entry; 0, or -1 without a record.
int32_t dbRemoveRecord(dbCursor* cursor);
// Selects the record named by text up to a period, then the field after the
// period if any; 0, S_dbStatic_noRecord or the status of dbFindField.
int32_t dbLookupRecord(dbCursor* cursor, const char* text);
// Selects the current record type's first record in name order; 0, S_dbStatic_noRecType
// or S_dbStatic_noRecord.
int32_t dbGotoFirstRecord(dbCursor* cursor);
// Selects the next record in name order; S_dbStatic_noRecord past the last one.
int32_t dbGotoNextRecord(dbCursor* cursor);
// The number of records of the current record type; S_dbStatic_noRecType without one.
int32_t dbCountRecords(dbCursor* cursor);
// The current record's name (the start of its data), or null without a record.
const char* dbCurrentRecordName(dbCursor* cursor);
// Renames the current record, keeping name order and the directory; 0 or a status.
int32_t dbChangeRecordName(dbCursor* cursor, const char* newName);
// Copying records is not available: reports so and returns -1.
int32_t dbCopyRecord(dbCursor* cursor);
// Fills the default values of a new record's data (recSize bytes of its record type).
void dbFillRecordDefaults(dbRoot* root, uint8_t* data, int recTypeIndex);

// ---- Fields -----------------------------------------------------------------------------

// Selects the current record's field of that name (four characters at most, blank
// padded; an empty or blank name is VAL); 0, S_dbStatic_noRecord, S_dbStatic_noRecType
// or S_dbStatic_noField.
int32_t dbFindField(dbCursor* cursor, const char* name);
// Selects the first field (with a prompt group when promptedOnly); 0, S_dbStatic_noField,
// or S_dbStatic_noRecType without a described record type.
int32_t dbGotoFirstField(dbCursor* cursor, int32_t promptedOnly);
// Selects the next such field; S_dbStatic_noField, and no field, past the last one.
int32_t dbGotoNextField(dbCursor* cursor, int32_t promptedOnly);
// The current field's FLDCLASS_*; S_dbStatic_noFldDes, reported, without a field.
int32_t dbGetFieldType(dbCursor* cursor);
// The number of fields (with a prompt group when promptedOnly); -1 without a record type.
int32_t dbGetNFields(dbCursor* cursor, int32_t promptedOnly);
// The current field's name, blank padded, or null without a field.
const char* dbCurrentFieldName(dbCursor* cursor);
// The current field's prompt text, or null without a field.
const char* dbCurrentFieldPrompt(dbCursor* cursor);
// The current field's prompt group, 0 without a field.
int32_t dbCurrentPromptGroup(dbCursor* cursor);
// Reports status with the cursor's record type, record and field, then message.
void dbReportEntryError(dbCursor* cursor, int32_t status, const char* message);

// ---- Field values as text ----------------------------------------------------------

constexpr int TEXT_BUFFER_SIZE = 100; // bytes of a cursor's text buffer
constexpr int FORMAT_REAL_SIZE = 40;  // bytes formatReal may write, NUL included

// Precision kinds of formatReal.
enum : int32_t { FLOAT_PRECISION = 0, DOUBLE_PRECISION = 1 };

// The cursor's text buffer of TEXT_BUFFER_SIZE bytes, made zeroed on first use.
char* getTextBuffer(dbCursor* cursor);
// The current field's value as text in the cursor's text buffer ("fldDes not found" or
// "Field not found" without a field or value), or null when the value has no text form.
const char* dbGetFieldText(dbCursor* cursor);
// Writes value as a real-number text at float (0) or double (any other kind) precision.
void formatReal(double value, char* destination, int32_t precisionKind);
// Writes value as "0x" and its lower-case hexadecimal digits, without leading zeros.
void formatHex(uint32_t value, char* destination);
// Null when text is an acceptable value of the current field, else the reason in the
// cursor's text buffer. text may itself lie in that buffer.
const char* dbCheckFieldText(dbCursor* cursor, const char* text);
// The range or kind of values of the current field in the cursor's text buffer; null
// for DBF_ENUM.
const char* dbDescribeRange(dbCursor* cursor);
// 1 when the current field holds its default value, else 0 (also without a value).
int32_t dbFieldAtDefault(dbCursor* cursor);

// ---- Menus and choices ---------------------------------------------------------------------

// The current field's menu (device choices for DBF_DEVICE) as an array of
// dbGetNMenuChoices texts, entries possibly null; null without a field value or menu.
const char* const* dbGetMenuChoices(dbCursor* cursor);
// The number of choices of the current field's menu; without a menu -1 for a
// global or conversion menu and 0 for a record type's menu or device choices;
// -1 without a field description or for a field that is no menu or device field.
int32_t dbGetNMenuChoices(dbCursor* cursor);
// The current menu or device field's choice index, 0 to 65535; -1 without a value.
int32_t dbGetMenuIndex(dbCursor* cursor);
// Stores index into the current menu or device field when the menu has that
// choice (the record's links stay as they are); returns 0 or a status, the
// field unchanged on failure.
int32_t dbPutMenuIndex(dbCursor* cursor, int32_t index);
// Copying menus is not available: reports so and returns -1.
int32_t dbCopyMenu(dbCursor* cursor);

// ---- Link forms ---------------------------------------------------------------------------

// Makes the static prompt tables ready; they are constant, so this is safe on any
// thread at any time. dbNewRoot calls it.
void dbInitLinkPrompts();
// Makes a form for the current record's INP (else OUT) link, the cursor being on
// the record's device field, which stays selected. Releases the form the cursor
// held before: texts taken from it are no longer valid. Returns the form's number
// of lines, 0 when no form is made.
int32_t dbAllocLinkForm(dbCursor* cursor);
// Releases the cursor's form, if any (its texts are then no longer valid); returns 0.
int32_t dbFreeLinkForm(dbCursor* cursor);
// The prompts of the form's lines, or null without a form or lines.
const char* const* dbGetLinkFormPrompts(dbCursor* cursor);
// The form's value texts filled from the link's members, or null without a form,
// for a link type without lines, or when the link no longer has the form's type.
char** dbGetLinkFormValues(dbCursor* cursor);
// Stores texts[i] (one text per line) into line i's member; a rejected number keeps
// the member and gets a message. Returns 0, or S_dbStatic_badLink without a usable form.
int32_t dbPutLinkFormValues(dbCursor* cursor, const char* const* texts);
// Sets the messages that dbPutLinkFormValues would set, the link left unchanged;
// returns the form's messages when a line has one, else null.
char** dbCheckLinkFormValues(dbCursor* cursor, const char* const* texts);

// ---- Reports ------------------------------------------------------------------------------

// Lists the records of record type name (of every record type when name is null)
// with their prompted fields on standard output; skipDefaults non-zero leaves out
// fields at their defaults. A failed write shows in stdout's error state.
void dbListRecords(dbRoot* root, const char* name, int32_t skipDefaults);
// Writes one line per record with a hardware link to file: bus, link, device,
// record and conversion. A failed write shows in file's error state.
void dbListHardwareLinks(dbRoot* root, FILE* file);

// One line of the hardware link table.
struct dbHardwareLink {
    std::string bus;        // the bus label of the link's type ("VME")
    std::string link;       // the link's address text
    std::string device;     // the text of the record's DTYP
    std::string record;     // the record's name
    std::string conversion; // "cvt(" EGUL EGUH ")" when LINR asks for one, else empty
};
// The lines dbListHardwareLinks writes, in the same order.
std::vector<dbHardwareLink> dbHardwareLinkTable(dbRoot* root);

// ---- Record-name directory ----------------------------------------------------------------

// Gives root an empty record-name directory.
void pvdCreate(dbRoot* root);
// The bucket, 0 to PVD_BUCKETS - 1, of the first length characters of name.
int pvdHash(const char* name, int length);
// The directory entry of the record named by the first length characters, or null.
pvdEntry* pvdLookup(dbRoot* root, const char* name, int length);
// Adds node under its name; the new entry, or null when the name is there already.
pvdEntry* pvdInsert(dbRoot* root, int16_t recTypeIndex, recNode* node);
// Removes node's entry, when the directory holds one.
void pvdRemove(dbRoot* root, recNode* node);
// Releases the directory and every entry; the records stay.
void pvdDestroy(dbRoot* root);
// Prints every bucket and the names in it on standard output.
void pvdPrint(dbRoot* root);

// ---- Storing text into fields, and link fields ----------------------------------------

// Stores text as the current field's value, converted by the field's type; the
// device choice may also reset the record's INP or OUT link. Returns 0 or a status;
// a partly read text stores what was read and returns S_dbStatic_badValue.
int32_t dbPutString(dbCursor* cursor, const char* text);
// Makes the current record's INP (else OUT) link agree with a device's link type;
// the cursor's field selection is the same afterwards.
void matchLinkToDevice(dbCursor* cursor, int32_t linkType);

// The number of link fields of the cursor's record type, or -1.
int32_t dbGetNLinks(dbCursor* cursor);
// Selects link field linkNumber (0 .. nLinks - 1); 0, -1, S_dbStatic_noRecType or
// S_dbStatic_badValue.
int32_t dbGotoLink(dbCursor* cursor, int32_t linkNumber);
// The kind of the current link: -1 none, 0 constant, 1 constant in INP or OUT,
// 2 PV link, 3 any other link type.
int32_t dbGetLinkKind(dbCursor* cursor);
// Turns a PV link into a constant of 0; 0, -1 or S_dbStatic_badLink.
int32_t dbMakeLinkConstant(dbCursor* cursor);
// Turns a constant into an empty PV link; 0, -1 or S_dbStatic_badLink.
int32_t dbMakeLinkPv(dbCursor* cursor);
// Sets a PV link's flags and its "record[.field]" text; 0, -1 or S_dbStatic_badLink.
int32_t dbSetPvLink(dbCursor* cursor, int16_t processPassive, int16_t maximizeSeverity,
                    const char* text);
// Reads a PV link's flags and its "record[.field]" text into text (37 bytes or more);
// 0, -1 or S_dbStatic_badLink.
int32_t dbReadPvLink(dbCursor* cursor, int32_t* processPassive, int32_t* maximizeSeverity,
                     char* text);
