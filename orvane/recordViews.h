// The record views of the inspector: the library's record listing and its
// hardware link table over what the walk loaded, as text (exactly what the
// library writes) or as JSON.
#pragma once

#include "inspection.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>

struct recordsRequest {
    std::optional<std::string> recordType; // one record type, or every one
    bool skipDefaults = false;             // leave out fields at their default value
};

// Whether the file holds a record type of that name, as the record listing
// looks it up.
bool holdsRecordType(inspection& file, const std::string& name);

// The record listing on standard output, as dbListRecords writes it.
void listRecordsText(inspection& file, const recordsRequest& request);
nlohmann::json recordsJson(inspection& file, const recordsRequest& request);

// The hardware link table on out, as dbListHardwareLinks writes it.
void listLinksText(inspection& file, FILE* out);
nlohmann::json linksJson(inspection& file);
