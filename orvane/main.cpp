// orvane: shows what a binary definition file holds, section by section, and
// every problem in it, where dbRead would only name the first.
#include "inspection.h"
#include "sectionJson.h"
#include "sectionText.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#ifndef ORVANE_VERSION
#define ORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* exitStatuses = R"(Exit status:
  0  dbRead accepts the file and nothing is wrong with it
  1  problems were found; each is shown with its section and byte offset
  2  the file cannot be read at all (it cannot be opened or read, or its
     first header cannot be trusted), or the command line is wrong)";

// Writes the whole text to standard output; false when any of it is lost.
bool writeOut(const std::string& text) {
    const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    return written == text.size() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

std::string jsonText(const nlohmann::json& document) {
    return document.dump(2) + "\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string path;
    bool json = false;

    CLI::App app("Shows every section of a binary definition file with what it holds, and "
                 "every problem in it with the section and byte where it lies.",
                 "orvane");
    app.set_version_flag("--version", "orvane " ORVANE_VERSION);
    app.add_flag("--json", json, "Write the view as JSON, in the documented shape");
    app.add_option("file", path, "The binary definition file")->required()->type_name("FILE");
    app.footer(exitStatuses);

    try {
        app.parse(argc, argv);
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
        return inspectUnreadable;
    }
    const std::string text = json ? jsonText(sectionsJson(file)) : sectionsText(file);
    if (!writeOut(text)) {
        (void)std::fprintf(stderr, "orvane: cannot write the view to standard output\n");
        return inspectUnreadable;
    }
    return verdictOf(file.walk);
}
