// The in-memory model of one loaded database definition.
//
// Almost everything hangs off one dbRoot and is built from the sections of a
// binary definition file. The file's offsets are 32-bit and our references are
// machine pointers, so the records here are built beside each section body;
// the body itself is kept by the root as the storage of every text it holds.
// A counted array is a count as the file gave it and a vector of exactly
// max(count, 0) entries; an absent entry is null and every walk skips it.
#pragma once

#include "ellLib.h"
#include "errSymbols.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// ---- Codes -----------------------------------------------------------------

constexpr uint32_t DBMAGIC = 0x494F4300; // bytes 00 43 4F 49 in the file
constexpr int PVD_BUCKETS = 2048;
constexpr int RECORD_NAME_MAX = 28; // characters of a record name, NUL not counted

// Section types.
enum : int16_t {
    SDR_TYPENAMES = 0,
    SDR_RECORDS = 1,
    SDR_RECDES = 2,
    SDR_SKIPPED = 3,
    SDR_GLOBALMENUS = 4,
    SDR_CONVMENU = 5,
    SDR_RECMENUS = 6,
    SDR_DEVMENUS = 7,
    SDR_DEVSUP = 8,
    SDR_VALTABLES = 9,
    SDR_DRIVERS = 10,
    SDR_RECSUP = 11,
    SDR_ALLSUMS = 12,
    SDR_UNASSIGNED = 13,
    SDR_NTYPES = 14
};

// Field types.
enum : int16_t {
    DBF_STRING = 0,
    DBF_CHAR = 1,
    DBF_UCHAR = 2,
    DBF_SHORT = 3,
    DBF_USHORT = 4,
    DBF_LONG = 5,
    DBF_ULONG = 6,
    DBF_FLOAT = 7,
    DBF_DOUBLE = 8,
    DBF_ENUM = 9,
    DBF_MENU_GLOBAL = 10,
    DBF_MENU_CONVERT = 11,
    DBF_MENU_RECORD = 12,
    DBF_DEVICE = 13,
    DBF_INLINK = 14,
    DBF_OUTLINK = 15,
    DBF_FWDLINK = 16,
    DBF_NOACCESS = 17
};

// Link types.
enum : int32_t {
    CONSTANT = 0,
    PV_LINK = 1,
    VME_IO = 2,
    CAMAC_IO = 3,
    AB_IO = 4,
    GPIB_IO = 5,
    BITBUS_IO = 6,
    DB_LINK = 10,
    CA_LINK = 11,
    INST_IO = 12,
    BBGPIB_IO = 13,
    RF_IO = 14,
    VXI_IO = 15
};

// Special-handling codes.
enum : int16_t {
    SPC_NOMOD = 1,
    SPC_DBADDR = 2,
    SPC_SCAN = 3,
    SPC_HDWLINK = 4,
    SPC_ALARMACK = 5,
    SPC_AS = 6,
    SPC_MOD = 100,
    SPC_RESET = 101,
    SPC_LINCONV = 102,
    SPC_CALC = 103
};

// ---- Menus and device choices -----------------------------------------------

// One menu; a choice's value in a record is its index here.
struct choiceList {
    uint32_t count = 0;               // number of choices
    std::vector<const char*> choices; // choice texts, null for an empty entry
};

// The menus of one record type, by menu index.
struct recMenus {
    uint32_t count = 0;                             // number of menus
    std::vector<std::unique_ptr<choiceList>> menus; // null for an empty entry
};

// One device choice.
struct devOption {
    int32_t linkType = 0;       // link type an INP or OUT link takes with this device
    const char* text = nullptr; // choice text
};

// The device choices of one record type.
struct devMenu {
    uint32_t count = 0;                              // number of device choices
    std::vector<std::unique_ptr<devOption>> options; // null for an empty entry
    std::vector<const char*> texts; // option j's text; built by the end-of-file step
};

// The device support modules of one record type; entry j goes with devOption j.
struct devSupList {
    int32_t count = 0;              // number of modules as the file gives it
    std::vector<const char*> names; // module names, null for an empty entry
};

// One named table of fixed items that nothing reads.
struct valTable {
    const char* name = nullptr;        // table name
    int32_t count = 0;                 // number of items
    std::vector<const uint8_t*> items; // item positions inside the section body
};

// ---- Record types and fields ------------------------------------------------

// Description of one field (64 bytes in the file).
struct fldDes {
    char prompt[24];     // prompt text, NUL-terminated
    char fldName[5];     // four characters padded with blanks, then a NUL
    int16_t offset;      // byte offset of the value inside the record data
    int16_t size;        // size of the value in bytes (texts: capacity with NUL)
    int16_t special;     // special-handling code, SPC_*
    int16_t fieldType;   // DBF_*
    int16_t ppFlag;      // non-zero: process passive
    int16_t menuIndex;   // menu of a DBF_MENU_GLOBAL or DBF_MENU_RECORD field
    int16_t hexBase;     // non-zero: integers shown in hexadecimal
    int16_t promptGroup; // 1..25; 0: not offered for prompting
    int16_t interest;    // interest level
    int16_t accessLevel; // access security level
    uint8_t initial[8];  // initial value, read as the field's own type
};

// Description of one record type.
struct typeDes {
    int16_t recSize = 0;                         // bytes of one record's data
    int16_t nFields = 0;                         // number of fields as the file gives it
    int16_t nLinks = 0;                          // number of link fields as the file gives it
    std::vector<int16_t> linkFields;             // field indices of the link fields, in link order
    std::vector<uint32_t> sortedNames;           // packed field names, ascending
    std::vector<int16_t> sortedIndex;            // field index of each sortedNames entry
    std::vector<std::unique_ptr<fldDes>> fields; // by field index, null for an empty entry
};

// ---- Root members -------------------------------------------------------------

// The record type names (section 0), by record type index.
struct recTypeTable {
    int32_t count = 0;              // record type slots; slot 0 is never a record type
    std::vector<const char*> names; // by record type index, null for an empty slot
};

// The record type descriptions (section 2), by record type index.
struct recDesTable {
    int32_t count = 0;                           // description slots
    std::vector<std::unique_ptr<typeDes>> types; // by record type index, null for none
};

// The global menus (section 4), by global menu index.
struct globalMenuTable {
    uint32_t count = 0;                             // number of global menus
    std::vector<std::unique_ptr<choiceList>> menus; // by global menu index
};

// The menus of every record type (section 6).
struct recMenusTable {
    uint32_t count = 0;                           // record type slots
    std::vector<std::unique_ptr<recMenus>> types; // by record type index
};

// The device choices of every record type (section 7).
struct devMenuTable {
    uint32_t count = 0;                          // record type slots
    std::vector<std::unique_ptr<devMenu>> types; // by record type index
};

// The device support modules of every record type (section 8).
struct devSupTable {
    std::vector<std::unique_ptr<devSupList>> types; // by record type index, as many as recType
};

// The named tables (section 9).
struct valTableList {
    int32_t count = 0;                             // number of tables
    std::vector<std::unique_ptr<valTable>> tables; // null for an empty entry
};

// The driver table (section 10).
struct driverTable {
    int32_t count = 0;              // number of drivers as the file gives it
    std::vector<const char*> names; // driver names, null for an empty entry
};

struct recList;      // records of one record type (dbRecords.h)
struct recListTable; // record lists by record type index (dbRecords.h)
struct pvdTable;     // the record-name directory (dbRecords.h)

// Root of one loaded database definition. Members that no section filled stay null.
struct dbRoot {
    dbRoot();
    ~dbRoot(); // releases records, directory and every section body
    dbRoot(const dbRoot&) = delete;
    dbRoot& operator=(const dbRoot&) = delete;

    std::unique_ptr<choiceList> convMenu;         // conversion menu (section 5)
    std::unique_ptr<globalMenuTable> globalMenus; // global menus (section 4)
    std::unique_ptr<recMenusTable> choiceRec;     // menus of each record type (section 6)
    std::unique_ptr<devMenuTable> choiceDev;      // device choices of each record type (section 7)
    std::unique_ptr<valTableList> valTables;      // named tables (section 9)
    std::unique_ptr<recDesTable> recDes;          // record type descriptions (section 2)
    std::unique_ptr<recTypeTable> recType;        // record type names (section 0)
    std::unique_ptr<recListTable> recLists;       // record lists, made with recType
    std::unique_ptr<devSupTable> devSup;          // device support (section 8)
    std::unique_ptr<driverTable> drvTable;        // driver table (section 10)
    std::unique_ptr<pvdTable> pvd;                // record-name directory
    const char* sdrSum = nullptr;                 // text of the first summary read
    int32_t sumPos = 0;                           // file position after that summary, 0: none
    int32_t readMode = 0;                         // 1: dbRead reads one section only

    // The section bodies kept as storage of the members above; moving a body
    // into this list never moves its bytes.
    std::vector<std::vector<uint8_t>> sectionBodies;
};
