/*
 * Supplies the migration tests with the sample site's options, an in-process run, and views of the
 * folder it fills. A test takes sampleOptions, passes them to migrate, and compares entriesOf the
 * output folder with sampleOutputs. copyHeaders makes a header folder with chosen headers missing.
 */
#include "siteFixture.h"

#include "toolRun.h"

#include <cstdio>

namespace siteFixture {

std::set<std::string> sampleOutputs() {
    std::set<std::string> names = {"driver.dbd",   "device.dbd",     "dbCommon.dbd",
                                   "aiRecord.dbd", "aoRecord.dbd",   "biRecord.dbd",
                                   "boRecord.dbd", "calcRecord.dbd", "site.db"};
    // These eleven menu files join the nine names above, twenty in all.
    for (const char* menu :
         {"menuYesNo", "menuScan", "menuAlarmSevr", "menuAlarmStat", "menuArrType", "menuOmsl",
          "menuLinr", "menuFtype", "menuCompress", "menuPriority", "menuIvoa"}) {
        names.insert(std::string(menu) + ".dbd");
    }
    return names;
}

std::map<std::string, std::string> entriesOf(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // A folder gets a marker in place of bytes, so an unexpected one still shows up in a
        // comparison.
        entries[name] = entry.is_directory() ? "<folder>" : readFile(entry.path());
    }
    return entries;
}

void copyHeaders(const fs::path& folder, const std::set<std::string>& leaveOut) {
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(headerFolder)) {
        // The names in leaveOut are whole file names, extension included.
        if (!leaveOut.contains(entry.path().filename().string())) {
            fs::copy_file(entry.path(), folder / entry.path().filename());
        }
    }
}

namespace {

// Reads from the start whatever position the writer left, then closes the stream, so each stream
// can be read only once.
std::string contentsOf(FILE* stream) {
    std::string text;
    std::rewind(stream);
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, stream)) > 0;) {
        text.append(block, got);
    }
    (void)std::fclose(stream);
    return text;
}

} // namespace

migrationResult migrate(const migrationOptions& options, const migrationSeams& seams) {
    FILE* summary = std::tmpfile();
    FILE* diagnostics = std::tmpfile();
    migrationResult result;
    // Both streams are read only after the run has returned, when nothing more is written to them.
    result.status = runMigration(options, summary, diagnostics, seams);
    result.summary = contentsOf(summary);
    result.diagnostics = contentsOf(diagnostics);
    return result;
}

migrationOptions sampleOptions(const fs::path& output) {
    migrationOptions options;
    options.definitionFile = definitionFile.string();
    options.headerFolder = headerFolder.string();
    options.reportFiles = {report.string()};
    options.outputFolder = output.string();
    options.threads = 4;
    return options;
}

} // namespace siteFixture
