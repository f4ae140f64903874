/*
 * Checks and decodes what the section handlers share. takeDefinition asks for missing
 * prerequisites before it decodes, which lets decoders such as decodeDeviceSupport dereference
 * root.recType untested. Problems travel back as values until a handler such as loadDefinition
 * passes them to reportProblem.
 */
#include "read/sectionSteps.h"

namespace {

// The report of a section that came before the record type names it needs.
const char* missingTypeNamesReport(int16_t sectionType) {
    switch (sectionType) {
    case SDR_RECORDS:
        return "dbRead: adj_dbRecords() recType == NULL";
    case SDR_RECDES:
        return "dbRead: adj_dbRecDes() precType == NULL";
    case SDR_RECMENUS:
        return "dbRead: adj_choiceRec() recType == NULL";
    case SDR_DEVMENUS:
        return "dbRead: adj_choiceDev() precType == NULL";
    case SDR_DEVSUP:
        return "dbRead: adj_devSup() precType == NULL";
    default:
        return nullptr; // needs nothing before it
    }
}

} // namespace

std::optional<sectionProblem> missingPrerequisite(const dbRoot& root, int16_t sectionType) {
    // A null report, as for drivers or named tables, ends the test early, so those sections load
    // without record type names.
    if (const char* report = missingTypeNamesReport(sectionType); report && !root.recType) {
        return sectionProblem{S_sdr_noPrereq, sectionType, 0, report};
    }
    // Reached with recType present: a record section lacking both is reported for recType alone.
    if (sectionType == SDR_RECORDS && !root.recDes) {
        return sectionProblem{S_sdr_noPrereq, sectionType, 0,
                              "dbRead: adj_dbRecords() recDes == NULL"};
    }
    return std::nullopt;
}

int32_t reportProblem(const sectionProblem& problem) {
    errPrintf(problem.status, dbStaticSource, __LINE__, problem.message.c_str());
    return problem.status;
}

decoded<std::vector<const char*>>
decodeTexts(const sectionReader& reader, const arrayView<uint32_t>& offsets, const char* what) {
    std::vector<const char*> texts;
    texts.reserve(offsets.size());
    for (const uint32_t at : offsets) {
        // The null keeps later texts at their offset's position: for {40, 0, 52} a bad third text
        // is reported with index 2.
        if (at == 0) {
            texts.push_back(nullptr);
            continue;
        }
        const decoded<const char*> text = reader.text(at, what, static_cast<int64_t>(texts.size()));
        if (!text) {
            return text.problem();
        }
        texts.push_back(*text);
    }
    return texts;
}
