/*
 * Turns a site's sources into outputs and hands each output to its comparison. sampleSite reads
 * the sources from disk; convertSite loads the definition, runs the tools in one scratch folder
 * and gathers what they wrote under its file name. The database text takes another path: it is
 * caught in a string instead of the folder. verifyOutput picks the comparison from the file name,
 * and siteDifferences applies it to each collected output. A tool's status is not kept, so a
 * failed run shows only through its messages and through outputs that are absent or different.
 */
#include "convertedSite.h"

#include "dbStaticLib.h"
#include "extractorRun.h"
#include "generator.h"
#include "kymsdrTestIo.h"
#include "pellumRun.h"
#include "reportIo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace verify {

namespace fs = std::filesystem;

siteSources sampleSite() {
    siteSources sources;
    const std::string definition = readFile(VERIFY_SAMPLE_DEFINITION);
    sources.definition.assign(definition.begin(), definition.end());
    for (const fs::directory_entry& entry : fs::directory_iterator(VERIFY_SAMPLE_HEADERS)) {
        std::string type = entry.path().stem().string();
        // Drops the six letters of "Record" so that the key is the bare type: aiRecord gives ai,
        // while dbCommon keeps its whole stem.
        if (type.ends_with("Record")) {
            type.resize(type.size() - 6);
        }
        sources.headers[type] = readFile(entry.path());
    }
    sources.reports["site"] = readFile(std::string(VERIFY_EXAMPLES) + "/site.report");
    return sources;
}

namespace {

// Runs one tool's work with its arguments, messages collected.
template <typename Run>
int runTool(Run run, std::vector<std::string> arguments, const fs::path& folder,
            const std::vector<uint8_t>& definition, std::string& messages) {
    // The pointers lead into arguments, which is this function's own copy, so a tool may write to
    // them and they last until it returns.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const toolIo io{
        .out = out, .err = err, .outputDir = folder.string(), .definitionBytes = &definition};
    const int status = run(static_cast<int>(arguments.size()), argv.data(), io);
    // All of out comes before all of err, whatever order the tool wrote them in. Rewinding also
    // makes the switch from writing to reading that a stdio stream requires.
    for (FILE* stream : {out, err}) {
        std::rewind(stream);
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
            messages.append(buffer, got);
        }
        (void)std::fclose(stream);
    }
    return status;
}

} // namespace

convertedSite convertSite(siteSources sources) {
    convertedSite site;
    site.sources = std::move(sources);
    const std::vector<uint8_t>& definition = site.sources.definition;

    // A definition that fails to load is a recorded test failure, not an exit: the tools still run
    // on the same bytes.
    FILE* stream = kymsdr::openStream(definition);
    site.root = newOwnedRoot();
    EXPECT_NE(stream, nullptr);
    if (stream != nullptr) {
        EXPECT_EQ(dbRead(site.root.get(), stream), 0);
        (void)std::fclose(stream);
    }

    const scratchDirectory folder;
    (void)runTool(darrowRun, {"darrow", "site.kymsdr"}, folder.path(), definition, site.messages);
    (void)runTool(tobrinRun, {"tobrin", "site.kymsdr"}, folder.path(), definition, site.messages);
    (void)runTool(mevaskRun, {"mevask", "site.kymsdr"}, folder.path(), definition, site.messages);
    // The header lies in the folder only while quernel reads it. It has to be gone before the
    // folder is collected, or it would count as an output.
    for (const auto& [type, header] : site.sources.headers) {
        const fs::path headerPath = folder / (type + ".h.source");
        writeFile(headerPath, header);
        (void)runTool(quernelRun, {"quernel", type, headerPath.string(), "site.kymsdr"},
                      folder.path(), definition, site.messages);
        fs::remove(headerPath);
    }
    for (const auto& [name, report] : site.sources.reports) {
        const fs::path reportPath = folder / (name + ".report.source");
        writeFile(reportPath, report);
        const int input = ::open(reportPath.c_str(), O_RDONLY);
        pellum::stringSink database;
        pellum::stringSink errors;
        std::string program = "pellum";
        std::string databaseName = name;
        char* argv[] = {program.data(), databaseName.data(), nullptr};
        (void)pellumRun(2, argv, input, database, errors);
        (void)::close(input);
        site.messages += errors.text;
        site.outputs[name + ".db"] = database.text;
        fs::remove(reportPath);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        site.outputs[entry.path().filename().string()] = readFile(entry.path());
    }
    return site;
}

verification verifyOutput(const convertedSite& site, const std::string& fileName,
                          const std::string& text) {
    const dbRoot& root = *site.root;
    if (fileName == "driver.dbd") {
        return verifyDriverFile(root, text);
    }
    if (fileName == "device.dbd") {
        return verifyDeviceFile(root, text);
    }
    if (const int menu = globalMenuOfFile(fileName); menu >= 0) {
        return verifyMenuFile(root, menu, text);
    }
    // site.db gives the key site, and at() throws if the site has no report of that name.
    if (fileName.ends_with(".db")) {
        const std::string name = fileName.substr(0, fileName.size() - 3);
        return verifyDatabaseFile(site.sources.reports.at(name), text, fileName);
    }
    // What is left is taken for a record type file: aiRecord.dbd less the ten characters of
    // Record.dbd gives ai.
    const std::string type =
        fileName == "dbCommon.dbd"
            ? std::string("dbCommon")
            : fileName.substr(0, fileName.size() - std::string("Record.dbd").size());
    const auto header = site.sources.headers.find(type);
    return verifyRecordTypeFile(root, type,
                                header != site.sources.headers.end() ? header->second : "", text);
}

std::vector<std::string> siteDifferences(const convertedSite& site) {
    std::vector<std::string> found;
    for (const auto& [fileName, text] : site.outputs) {
        // The loop's reference to the member keeps the whole temporary result alive until the loop
        // ends.
        for (const difference& each : verifyOutput(site, fileName, text).differences) {
            found.push_back(differenceText(each));
        }
    }
    return found;
}

} // namespace verify
