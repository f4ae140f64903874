// orvane: shows what a binary definition file holds, section by section, and
// every problem in it, where dbRead would only name the first.
#include "inspection.h"
#include "recordViews.h"
#include "sectionJson.h"
#include "sectionText.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#ifndef ORVANE_VERSION
// Must be a string literal, since it is pasted onto the literal "orvane " for --version.
#define ORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* exitStatuses = R"(Exit status:
  0  dbRead accepts the file, nothing is wrong with it, and none of darrow,
     tobrin, mevask and quernel refuses it
  1  problems were found; each is shown with its section and byte offset;
     or a program refuses the file, or the record type asked for is not in it
  2  the file cannot be read at all (it cannot be opened or read, or its
     first header cannot be trusted), or the command line is wrong)";

// Writes the whole text to standard output; false when any of it is lost.
bool writeOut(const std::string& text) {
    const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    // fwrite may have filled no more than a buffer, so a full count proves nothing yet; the flush
    // is what brings out an error such as a full disk.
    return written == text.size() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// The document of a file that cannot be read at all: the verdict members,
// the reader never having run, and why.
nlohmann::json unreadableJson(const std::string& path, const std::string& error) {
    return nlohmann::json{{"file", fileText(path.c_str())},  {"verdict", "unreadable"},
                          {"exitStatus", inspectUnreadable}, {"readerAccepts", false},
                          {"readerStatus", nullptr},         {"error", fileText(error.c_str())}};
}

int run(int argc, char** argv) {
    std::string path;
    // A view's arguments that its own positions do not take fall through to
    // the program's: kept apart, so that they are refused, not read as the file.
    std::string leftOver;
    bool json = false;
    recordsRequest records;

    CLI::App app("Shows every section of a binary definition file with what it holds, and "
                 "every problem in it with the section and byte where it lies.",
                 "orvane");
    app.set_version_flag("--version", "orvane " ORVANE_VERSION);
    app.add_flag("--json", json, "Write the view as JSON, in the documented shape");
    app.add_option("file", leftOver, "The binary definition file")->type_name("FILE");
    app.footer(exitStatuses);

    CLI::App* recordsView = app.add_subcommand(
        "records", "List the records with their prompted field values, as the library's record "
                   "listing does");
    recordsView->fallthrough();
    recordsView->add_flag("-s,--skip-defaults", records.skipDefaults,
                          "Leave out fields that hold their default value");
    recordsView->add_option("file", path, "The binary definition file")
        ->required()
        ->type_name("FILE");
    recordsView->add_option("type", records.recordType, "Only the records of this record type")
        ->type_name("TYPE");

    CLI::App* linksView =
        app.add_subcommand("links", "Print the hardware link table of the records");
    linksView->fallthrough();
    linksView->add_option("file", path, "The binary definition file")
        ->required()
        ->type_name("FILE");
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
        if (!recordsView->parsed() && !linksView->parsed()) {
            path = leftOver;
        } else if (!leftOver.empty()) {
            throw CLI::ExtrasError({leftOver});
        }
        if (path.empty()) {
            throw CLI::RequiredError("file");
        }
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error); // --help or --version
        }
        (void)std::fprintf(stderr, "orvane: %s\nRun 'orvane --help' for the options.\n",
                           error.what());
        return inspectUnreadable;
    }

    inspection file;
    std::string error;
    if (!inspectFile(path, &file, &error)) {
        (void)std::fprintf(stderr, "orvane: %s\n", error.c_str());
        // A script reads the verdict from the document, whatever the file.
        if (json && !writeOut(unreadableJson(path, error).dump(2) + "\n")) {
            (void)std::fprintf(stderr, "orvane: cannot write the view to standard output\n");
        }
        return inspectUnreadable;
    }
    const int fileVerdict = verdictOf(file);
    if (recordsView->parsed() && records.recordType &&
        !holdsRecordType(file, *records.recordType)) {
        file.requestProblems.push_back("no record type " + *records.recordType + " in " + path);
    }
    const bool sectionsView = !recordsView->parsed() && !linksView->parsed();
    bool written = false;
    if (json) {
        const nlohmann::json view = recordsView->parsed() ? recordsJson(file, records)
                                    : linksView->parsed() ? linksJson(file)
                                                          : sectionsJson(file);
        written = writeOut(view.dump(2) + "\n");
    } else if (sectionsView) {
        written = writeOut(sectionsText(file));
    } else {
        if (recordsView->parsed()) {
            listRecordsText(file, records);
        } else {
            listLinksText(file, stdout);
        }
        written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    }
    if (!written) {
        (void)std::fprintf(stderr, "orvane: cannot write the view to standard output\n");
        return inspectUnreadable;
    }
    for (const std::string& problem : file.requestProblems) {
        (void)std::fprintf(stderr, "orvane: %s\n", problem.c_str());
    }
    if (fileVerdict != inspectClean && !sectionsView) {
        // The records come from what the walk could load; say when that is not the file whole.
        (void)std::fprintf(stderr, "orvane: %s: %s; 'orvane %s' shows where\n", path.c_str(),
                           verdictText(file).c_str(), path.c_str());
    }
    return verdictOf(file);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        // Memory exhausted while building a view: a clear refusal, never a crash.
        (void)std::fprintf(stderr, "orvane: %s\n", error.what());
        return inspectUnreadable;
    }
}
