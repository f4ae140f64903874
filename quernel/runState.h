// The state of one run, shared by the run itself and the field blocks.
#pragma once

#include "dbStaticLib.h"
#include "dbTextOutput.h"
#include "headerScan.h"

#include <optional>
#include <string>
#include <vector>

struct runState {
    std::string recordTypeName;   // first argument, unchanged wherever the output names it
    bool commonMode = false;      // first argument is exactly "dbCommon"
    headerFile* header = nullptr; // the record type's C header
    dbCursor* cursor = nullptr;   // stands on the scratch record "temp"
    textOutput* output = nullptr;
    FILE* out = stdout; // the run's standard output
    FILE* err = stderr; // the run's standard error: warnings and reports
    // Per record type menu: the name it was written under, empty when it was not written.
    std::vector<std::optional<std::string>> menuNames;
};
