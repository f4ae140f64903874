/*
 * Runs the steps that must succeed before a site can be converted, cheapest failure message first
 * to hand: load the definition file, list the headers, refuse clashing reports, then plan. A
 * failing step returns at once, leaving in site what the earlier ones stored.
 */
#include "siteStart.h"

#include "dbStaticLib.h"
#include "dbToolInput.h"
#include "siteListing.h"
#include "toolIo.h"
#include "wholeFile.h"

bool startSite(const siteInputs& inputs, startedSite& site, std::string& reason,
               FILE* diagnostics) {
    wholeFileError readError;
    if (!readDefinitionFile(inputs.definitionFile, site.definitionBytes, dbCopyAsReader,
                            readError)) {
        reason =
            "cannot read the definition file " + inputs.definitionFile + ": " + readError.reason;
        return false;
    }
    {
        // The scope ends with this block, so only the loading reports to diagnostics.
        const errStreamScope reports(diagnostics);
        int32_t status = 0;
        site.root = readDefinitionBytes(site.definitionBytes, status);
    }
    if (site.root == nullptr) {
        reason = "the definition file " + inputs.definitionFile +
                 " cannot be read (see the reader's report above)";
        return false;
    }
    std::string error;
    siteListing listing;
    if (!listHeaders(inputs.headerFolder, listing, error)) {
        reason = "cannot read the header folder " + inputs.headerFolder + ": " + error;
        return false;
    }
    if (std::string clash = findReportClash(inputs.reportFiles); !clash.empty()) {
        reason = std::move(clash);
        return false;
    }
    std::vector<const char*> typeNames;
    // Without a record type table the list stays empty, and planSite still plans the other jobs.
    // It copies the names into strings, so the plan keeps no pointer into root.
    if (site.root->recType) {
        typeNames = site.root->recType->names;
    }
    listReports(inputs.reportFiles, listing);
    site.plan = planSite(inputs, typeNames, listing);
    return true;
}
