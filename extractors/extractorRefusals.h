// Whether a table extractor would refuse a definition file the reader
// accepts, and why: decided by the file alone. The extractors decide through
// these functions, and so do the programs that report on a file for them
// (the inspector, the migration's summary), so that none can tell the user
// otherwise than the extractor would.
#pragma once

#include "dbModel.h"

#include <cstddef>
#include <string>
#include <vector>

// A program's refusal of a file, with its reasons as the program prints them
// on standard error (without the line end), in its order.
struct fileRefusal {
    std::vector<std::string> reasons; // none when the program converts the file
    // The program writes nothing; false when it writes what it can first.
    bool beforeAnyOutput = true;
    bool refuses() const { return !reasons.empty(); }
};

// darrow: the file has no driver table.
fileRefusal darrowRefusal(const dbRoot& root, const char* path);

// tobrin: the file lacks one of the three sections it pairs.
fileRefusal tobrinRefusal(const dbRoot& root, const char* path);

// mevask: the file has no global menu section, or lacks some of the eleven
// menus (the others are written first).
fileRefusal mevaskRefusal(const dbRoot& root, const char* path);

// Global menu index of the file, or null when the file does not hold it.
const choiceList* globalMenuOf(const dbRoot& root, size_t index);

// mevask's reason for global menu index, which the file does not hold.
std::string missingGlobalMenuReason(const char* path, size_t index);

// One extractor's verdict on a file.
struct extractorRefusal {
    const char* program; // "darrow", "tobrin" or "mevask"
    fileRefusal refusal;
};

// The three extractors' verdicts, in the order darrow, tobrin, mevask.
std::vector<extractorRefusal> extractorRefusals(const dbRoot& root, const char* path);
