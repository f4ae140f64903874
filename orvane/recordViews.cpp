/*
 * Builds the JSON record and hardware link views from the loaded file, and hands the text views to
 * the library. recordsJson drives one cursor through three nested levels: it selects a record
 * type, recordTypeJson steps through that type's records, and fieldsJson through the fields of the
 * current record. Each level relies on the one above having placed the cursor first. Cursors are
 * opened per call on file.walk.root, which must stay loaded while they are in use.
 */
#include "recordViews.h"

#include "dbHandles.h"
#include "dbStaticLib.h"
#include "sectionJson.h"

using nlohmann::json;

namespace {

json fieldsJson(dbCursor* cursor, bool skipDefaults) {
    constexpr int32_t promptedOnly = 1;
    json fields = json::array();
    // more holds a status: 0 means the cursor stands on a field, and any other value ends the
    // loop. The step sits in the loop header so that the continue below still advances the cursor.
    for (int32_t more = dbGotoFirstField(cursor, promptedOnly); more == 0;
         more = dbGotoNextField(cursor, promptedOnly)) {
        const bool atDefault = dbFieldAtDefault(cursor) != 0;
        if (skipDefaults && atDefault) {
            continue;
        }
        fields.push_back(json{{"name", fileText(dbCurrentFieldName(cursor))},
                              {"value", fileText(dbGetFieldText(cursor))},
                              {"atDefault", atDefault}});
    }
    return fields;
}

json recordTypeJson(dbCursor* cursor, bool skipDefaults) {
    json records = json::array();
    for (int32_t more = dbGotoFirstRecord(cursor); more == 0; more = dbGotoNextRecord(cursor)) {
        json record{{"name", fileText(dbCurrentRecordName(cursor))}};
        record["fields"] = fieldsJson(cursor, skipDefaults);
        records.push_back(std::move(record));
    }
    return json{{"name", fileText(dbGetRecTypeName(cursor))}, {"records", std::move(records)}};
}

json viewHead(const inspection& file) {
    json out{{"file", fileText(file.path.c_str())}};
    addVerdict(out, file);
    // A count here, whereas sectionsJson puts an array of problem objects under the same key.
    out["problems"] = file.walk.problems.size();
    return out;
}

} // namespace

bool holdsRecordType(inspection& file, const std::string& name) {
    ownedCursor view(file.walk.root.get());
    return dbLookupRecType(view.get(), name.c_str()) == 0 &&
           dbGetRecTypeName(view.get()) != nullptr;
}

void listRecordsText(inspection& file, const recordsRequest& request) {
    dbListRecords(file.walk.root.get(), request.recordType ? request.recordType->c_str() : nullptr,
                  request.skipDefaults ? 1 : 0);
}

json recordsJson(inspection& file, const recordsRequest& request) {
    json out = viewHead(file);
    json types = json::array();
    ownedCursor view(file.walk.root.get());
    dbCursor* cursor = view.get();
    if (request.recordType) {
        // holdsRecordType looks the name up on a cursor of its own, so this cursor still has to be
        // placed by a second lookup. A name that is not found leaves recordTypes an empty array.
        if (holdsRecordType(file, *request.recordType)) {
            (void)dbLookupRecType(cursor, request.recordType->c_str());
            types.push_back(recordTypeJson(cursor, request.skipDefaults));
        }
    } else {
        for (int32_t more = dbFirstRecType(cursor); more == 0; more = dbNextRecType(cursor)) {
            // Types without a name are left out, just as holdsRecordType rejects them for a
            // requested type.
            if (dbGetRecTypeName(cursor) != nullptr) {
                types.push_back(recordTypeJson(cursor, request.skipDefaults));
            }
        }
    }
    json requestProblems = json::array();
    for (const std::string& problem : file.requestProblems) {
        requestProblems.push_back(fileText(problem.c_str()));
    }
    out["requestProblems"] = std::move(requestProblems);
    out["skipDefaults"] = request.skipDefaults;
    out["recordTypes"] = std::move(types);
    return out;
}

void listLinksText(inspection& file, FILE* out) {
    dbListHardwareLinks(file.walk.root.get(), out);
}

json linksJson(inspection& file) {
    json out = viewHead(file);
    json links = json::array();
    for (const dbHardwareLink& line : dbHardwareLinkTable(file.walk.root.get())) {
        links.push_back(json{{"bus", line.bus},
                             {"link", fileText(line.link.c_str())},
                             {"device", fileText(line.device.c_str())},
                             {"record", fileText(line.record.c_str())},
                             {"conversion", fileText(line.conversion.c_str())}});
    }
    out["links"] = std::move(links);
    return out;
}
