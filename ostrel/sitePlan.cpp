/*
 * Turns the names found at a site into an ordered list of conversion jobs and a list of skipped
 * inputs with their reasons. planSite appends in a fixed order: the table jobs, the common fields,
 * the record types by index, the leftover headers, then the reports. The record type pass fills
 * firstSlotOf and typesWithHeader, from which the header pass knows what is already accounted for.
 * Skipping one input does not stop the planning of the others.
 */
#include "sitePlan.h"

#include "dbNames.h"
#include "fileNames.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view commonName = "dbCommon";
constexpr std::string_view headerSuffix = "Record.h";

std::string joinPath(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

// The record type a header file name describes, or nothing for a file that is
// not a record type header.
std::optional<std::string> headerRecordType(const std::string& fileName) {
    // The suffix has 8 characters, so "aiRecord.h" with 10 gives the first 2, "ai". "Record.h"
    // alone gives an empty string rather than nothing, which lets planSite report it; "dbCommon.h"
    // gives nothing.
    if (fileName.size() < headerSuffix.size() || !fileName.ends_with(headerSuffix)) {
        return std::nullopt;
    }
    return fileName.substr(0, fileName.size() - headerSuffix.size());
}

// A job for a tool that needs the definition file alone: its arguments are the tool's name and
// that path, and the caller supplies the output names.
conversionJob tableJob(toolKind tool, const siteInputs& inputs, std::vector<std::string> outputs) {
    conversionJob job;
    job.tool = tool;
    job.arguments = {toolName(tool), inputs.definitionFile};
    job.outputs = std::move(outputs);
    job.inputs = {inputs.definitionFile};
    return job;
}

// A job that reads one header beside the definition file. The output name is only recorded in
// job.outputs, not passed as an argument; it is a parameter because the common fields go to
// dbCommon.dbd, without the "Record" that a record type's output name has.
conversionJob quernelJob(const siteInputs& inputs, const std::string& typeName,
                         const std::string& headerName, const std::string& outputName) {
    conversionJob job;
    job.tool = toolKind::quernel;
    const std::string header = joinPath(inputs.headerFolder, headerName);
    job.arguments = {"quernel", typeName, header, inputs.definitionFile};
    job.outputs = {outputName};
    job.inputs = {inputs.definitionFile, header};
    return job;
}

} // namespace

const char* toolName(toolKind tool) {
    switch (tool) {
    case toolKind::darrow:
        return "darrow";
    case toolKind::tobrin:
        return "tobrin";
    case toolKind::mevask:
        return "mevask";
    case toolKind::quernel:
        return "quernel";
    case toolKind::pellum:
        return "pellum";
    }
    // Reached only by a value outside the enumeration. With no default label, a compiler can warn
    // when a new toolKind lacks a case.
    return "?";
}

sitePlan planSite(const siteInputs& inputs, const std::vector<const char*>& recordTypeNames,
                  const siteListing& listing) {
    sitePlan plan;
    plan.jobs.push_back(tableJob(toolKind::darrow, inputs, {"driver.dbd"}));
    plan.jobs.push_back(tableJob(toolKind::tobrin, inputs, {"device.dbd"}));
    std::vector<std::string> menuFiles;
    for (const char* menuName : globalMenuNames) {
        menuFiles.push_back(std::string(menuName) + ".dbd");
    }
    plan.jobs.push_back(tableJob(toolKind::mevask, inputs, std::move(menuFiles)));

    // The set serves the lookups by name below and later gives the header pass its sorted order.
    const std::set<std::string> headers(listing.headers.begin(), listing.headers.end());
    // Why a header that is not a regular file there cannot be used.
    const auto noHeaderReason = [&](const std::string& headerName) {
        const auto unusable = listing.unusableHeaders.find(headerName);
        if (unusable != listing.unusableHeaders.end()) {
            return joinPath(inputs.headerFolder, headerName) + " " + unusable->second;
        }
        return "no header " + headerName + " in " + inputs.headerFolder;
    };
    const std::string commonHeader = std::string(commonName) + ".h";
    // A missing common header costs only this one output; the record types are still planned.
    if (headers.contains(commonHeader)) {
        plan.jobs.push_back(
            quernelJob(inputs, std::string(commonName), commonHeader, "dbCommon.dbd"));
    } else {
        plan.skipped.push_back({"dbCommon.dbd",
                                "the common fields",
                                {inputs.definitionFile},
                                noHeaderReason(commonHeader)});
    }

    // Record types in record type index order. The single program converts
    // the first slot of a name, so a later slot of the same name cannot be.
    std::map<std::string, size_t> firstSlotOf;
    std::set<std::string> typesWithHeader;
    for (size_t slot = 0; slot < recordTypeNames.size(); ++slot) {
        // An empty slot is passed over without a report but still counts, so the indexes shown in
        // messages stay those of the file.
        if (recordTypeNames[slot] == nullptr) {
            continue;
        }
        const std::string typeName = recordTypeNames[slot];
        const std::string shownName = typeName.empty() ? "\"\"" : printableName(typeName);
        const std::string subject =
            "record type " + shownName + " (index " + std::to_string(slot) + ")";
        // Checked before the name becomes part of an output name or a header path.
        if (const auto reason = unsafeNameReason(typeName)) {
            plan.skipped.push_back({"", subject, {inputs.definitionFile}, *reason});
            continue;
        }
        const std::string outputName = typeName + "Record.dbd";
        const std::string headerName = typeName + std::string(headerSuffix);
        // emplace leaves an existing entry alone, so first is the earliest slot of the name. With
        // "ai", "bo", "ai", slot 2 is skipped and its reason cites index 0. The skipped entry
        // names no output, since aiRecord.dbd belongs to slot 0.
        if (const auto [first, isNew] = firstSlotOf.emplace(typeName, slot); !isNew) {
            plan.skipped.push_back({"",
                                    subject,
                                    {inputs.definitionFile},
                                    "the name is also that of record type index " +
                                        std::to_string(first->second) + ", the one converted"});
            continue;
        }
        if (typeName == commonName) {
            // Run with this name, the record type generator writes the common
            // fields instead.
            plan.skipped.push_back({outputName,
                                    subject,
                                    {inputs.definitionFile},
                                    "its name is the name that stands for the common fields"});
            continue;
        }
        // Only usable headers are in this set; noHeaderReason then tells a header that is absent
        // from one that is there but cannot be read.
        if (!headers.contains(headerName)) {
            plan.skipped.push_back(
                {outputName, subject, {inputs.definitionFile}, noHeaderReason(headerName)});
            continue;
        }
        typesWithHeader.insert(typeName);
        plan.jobs.push_back(quernelJob(inputs, typeName, headerName, outputName));
    }

    // Every entry of the header folder with a header's name, the unusable ones
    // included, that no record type took.
    std::set<std::string> headerNames = headers;
    for (const auto& [name, reason] : listing.unusableHeaders) {
        headerNames.insert(name);
    }
    for (const std::string& headerName : headerNames) {
        const auto typeName = headerRecordType(headerName);
        // A type in firstSlotOf has had its job or its skipped entry above, so its header is not
        // reported a second time, even when that header is unusable. What passes is a header such
        // as "xyRecord.h" where no slot gave "xy" a place in the map.
        if (!typeName || typesWithHeader.contains(*typeName) || firstSlotOf.contains(*typeName)) {
            continue;
        }
        std::string reason;
        // The empty name is tested first, so a file called just "Record.h" gets this reason
        // whether or not it can be read.
        if (typeName->empty()) {
            reason = "the name holds no record type name before \"Record.h\"";
        } else if (const auto unusable = listing.unusableHeaders.find(headerName);
                   unusable != listing.unusableHeaders.end()) {
            reason = joinPath(inputs.headerFolder, headerName) + " " + unusable->second;
        } else {
            reason = "no record type " + printableName(*typeName) + " in " + inputs.definitionFile;
        }
        plan.skipped.push_back({"",
                                "header " + printableName(headerName),
                                {joinPath(inputs.headerFolder, headerName)},
                                reason});
    }

    for (size_t i = 0; i < inputs.reportFiles.size(); ++i) {
        const std::string& report = inputs.reportFiles[i];
        const std::string name = reportNameOf(report);
        if (const auto reason = unsafeNameReason(name)) {
            plan.skipped.push_back(
                {"",
                 "report " + printableName(report),
                 {report},
                 "its database file name (\"" + printableName(name) + "\"): " + *reason});
            continue;
        }
        // The index ties each report to its listing entries. The size checks here and at the cost
        // let a shorter listing through, read as no known problem and size 0.
        if (i < listing.reportProblems.size() && listing.reportProblems[i]) {
            plan.skipped.push_back({"",
                                    "report " + printableName(report),
                                    {report},
                                    report + " " + *listing.reportProblems[i]});
            continue;
        }
        conversionJob job;
        job.tool = toolKind::pellum;
        // Unlike the other tools' arguments, these do not hold the path of the file to read; it is
        // only in job.inputs.
        job.arguments = {"pellum", name};
        job.outputs = {name + ".db"};
        job.inputs = {report};
        // Only report jobs get a cost from a file size; the others keep the default 0.
        job.cost = i < listing.reportSizes.size() ? listing.reportSizes[i] : 0;
        plan.jobs.push_back(std::move(job));
    }
    return plan;
}

// Compares the names taken from the paths, so the same path given twice clashes too. The pair
// returned is the one completed earliest: for names p, q, q, p it is positions 1 and 2, not 0 and
// 3.
std::string findReportClash(const std::vector<std::string>& reportFiles) {
    std::map<std::string, size_t> firstWith;
    for (size_t i = 0; i < reportFiles.size(); ++i) {
        const std::string name = reportNameOf(reportFiles[i]);
        if (const auto [first, isNew] = firstWith.emplace(name, i); !isNew) {
            return "the reports " + reportFiles[first->second] + " and " + reportFiles[i] +
                   " would both write " + printableName(name) + ".db";
        }
    }
    return {};
}
