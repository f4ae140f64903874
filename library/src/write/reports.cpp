// Reports over a root's records: a listing of records with their prompted
// fields, and a table of the records' hardware links.
//
// Both walk the root with a cursor of their own and only read it. They return
// nothing: a caller learns of a failed write from the stream's error state,
// which the final flush makes sure to set. Texts the library may not have (a
// record type without a name, a value without a text form) print as empty
// texts, and a record's name is never read past its data.
#include "dbHandles.h"
#include "linkValue.h"
#include "model/recordStore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

std::string fieldText(dbCursor* cursor) {
    return orEmpty(dbGetFieldText(cursor));
}

std::string currentRecordName(const dbCursor* cursor) {
    return std::string(recordName(cursor->recNode));
}

// Selects the first record type that has a name at or after the cursor's
// (a slot without a name is no record type); false when there is none.
bool namedRecordType(dbCursor* cursor) {
    while (dbGetRecTypeName(cursor) == nullptr) {
        if (dbNextRecType(cursor) != 0) {
            return false;
        }
    }
    return true;
}

void listFields(dbCursor* cursor, int32_t skipDefaults) {
    constexpr int32_t promptedOnly = 1;
    if (dbGotoFirstField(cursor, promptedOnly) != 0) {
        (void)std::fputs("    No Fields\n", stdout);
        return;
    }
    do {
        if (skipDefaults != 0 && dbFieldAtDefault(cursor) != 0) {
            continue;
        }
        (void)std::printf("    %4s ", orEmpty(dbCurrentFieldName(cursor)));
        (void)std::printf("%s\n", orEmpty(dbGetFieldText(cursor)));
    } while (dbGotoNextField(cursor, promptedOnly) == 0);
}

void listRecordType(dbCursor* cursor, int32_t skipDefaults) {
    (void)std::printf("record type: %s", dbGetRecTypeName(cursor));
    if (dbGotoFirstRecord(cursor) != 0) {
        (void)std::fputs("  No Records\n", stdout);
        return;
    }
    do {
        (void)std::printf("\n  Record: %s\n", currentRecordName(cursor).c_str());
        listFields(cursor, skipDefaults);
    } while (dbGotoNextRecord(cursor) == 0);
}

// Bus labels by link type; an empty label is never listed.
const char* busLabel(uint32_t linkType) {
    switch (linkType) {
    case VME_IO:
        return "VME";
    case CAMAC_IO:
        return "CAMAC";
    case AB_IO:
        return "AB";
    case GPIB_IO:
        return "GPIB";
    case BITBUS_IO:
        return "BITBUS";
    case INST_IO:
        return "INST";
    case BBGPIB_IO:
        return "BBGPIB";
    case RF_IO:
        return "RF";
    case VXI_IO:
        return "VXI";
    default:
        return "";
    }
}

constexpr int32_t HARDWARE_LINK = 3; // dbGetLinkKind of a link that is no constant or PV link

// Selects the record's first link with a bus label; returns the label, or null.
const char* firstHardwareLink(dbCursor* cursor) {
    const int32_t links = dbGetNLinks(cursor);
    for (int32_t i = 0; i < links; ++i) {
        if (dbGotoLink(cursor, i) != 0 || dbGetLinkKind(cursor) != HARDWARE_LINK) {
            continue;
        }
        if (const char* label = busLabel(linkGet(cursor->fieldData, linkLayout::type));
            label[0] != '\0') {
            return label;
        }
    }
    return nullptr;
}

// The conversion of a record whose LINR asks for one: "cvt(" EGUL EGUH ")".
std::string conversionText(dbCursor* cursor) {
    if (dbFindField(cursor, "LINR") != 0 || cursor->fieldData == nullptr ||
        dbFieldValueWidth(cursor->fldDes) < static_cast<int32_t>(sizeof(int16_t))) {
        return "";
    }
    int16_t linearization = 0;
    std::memcpy(&linearization, cursor->fieldData, sizeof linearization);
    if (linearization <= 1) {
        return "";
    }
    std::string text = "cvt(";
    if (dbFindField(cursor, "EGUL") == 0) {
        text += fieldText(cursor);
    }
    if (dbFindField(cursor, "EGUH") == 0) {
        text += fieldText(cursor);
    }
    return text + ")";
}

// The record's line of the hardware link table, when it has a hardware link
// and a device field.
bool hardwareLinkOf(dbCursor* cursor, dbHardwareLink& line) {
    const char* label = firstHardwareLink(cursor);
    if (label == nullptr) {
        return false;
    }
    line.link = fieldText(cursor);
    if (dbFindField(cursor, "DTYP") != 0) {
        return false;
    }
    line.bus = label;
    line.device = fieldText(cursor);
    line.conversion = conversionText(cursor);
    line.record = currentRecordName(cursor);
    return true;
}

} // namespace

void dbListRecords(dbRoot* root, const char* name, int32_t skipDefaults) {
    ownedCursor report(root);
    dbCursor* cursor = report.get();
    const int32_t status = name != nullptr ? dbLookupRecType(cursor, name) : dbFirstRecType(cursor);
    if (status != 0 || !namedRecordType(cursor)) {
        (void)std::fputs("No record description\n", stdout);
        (void)std::fflush(stdout);
        return;
    }
    do {
        listRecordType(cursor, skipDefaults);
    } while (name == nullptr && dbNextRecType(cursor) == 0 && namedRecordType(cursor));
    (void)std::fputs("End of all Records\n", stdout);
    (void)std::fflush(stdout);
}

std::vector<dbHardwareLink> dbHardwareLinkTable(dbRoot* root) {
    std::vector<dbHardwareLink> table;
    ownedCursor report(root);
    dbCursor* cursor = report.get();
    for (int32_t status = dbFirstRecType(cursor); status == 0; status = dbNextRecType(cursor)) {
        for (int32_t more = dbGotoFirstRecord(cursor); more == 0; more = dbGotoNextRecord(cursor)) {
            if (dbHardwareLink line; hardwareLinkOf(cursor, line)) {
                table.push_back(std::move(line));
            }
        }
    }
    return table;
}

void dbListHardwareLinks(dbRoot* root, FILE* file) {
    if (file == nullptr) {
        return;
    }
    for (const dbHardwareLink& line : dbHardwareLinkTable(root)) {
        // A failed write shows in the stream's error state, which the caller reads.
        (void)std::fprintf(file, "%-8s %-20s %-20s %-20s %-s\n", line.bus.c_str(),
                           line.link.c_str(), line.device.c_str(), line.record.c_str(),
                           line.conversion.c_str());
    }
    (void)std::fflush(file);
}
