// The built migration program on sites whose sources hold what the new
// language cannot carry: each output is still written exactly as the single
// program writes it, and the run names the difference in its summary and its
// manifest and ends with status 1.
#include "builtSite.h"
#include "kymsdrBuilder.h"
#include "kymsdrFixtures.h"
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;

const std::string ostrel = OSTREL_PATH;

// Replaces the first occurrence. If the text is missing, the test fails and the text comes back
// unchanged, so a report that no longer holds the expected words is noticed here and not as a
// puzzling result later.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The sources of a built site as files: site.kymsdr, include/ and site.report.
void writeSources(const verify::siteSources& sources, const fs::path& folder) {
    const std::string definition(sources.definition.begin(), sources.definition.end());
    writeFile(folder / "site.kymsdr", definition);
    fs::create_directories(folder / "include");
    // The headers are keyed by record type: ai is written to aiRecord.h, while dbCommon keeps its
    // plain name.
    for (const auto& [type, header] : sources.headers) {
        writeFile(folder / "include" / (type == "dbCommon" ? "dbCommon.h" : type + "Record.h"),
                  header);
    }
    writeFile(folder / "site.report", sources.reports.at("site"));
}

// The output is named relative to the site's folder, so that one set of sources can be converted
// into several folders.
std::vector<std::string> siteArguments(const fs::path& folder, const std::string& output) {
    return {"-d",
            (folder / "site.kymsdr").string(),
            "-H",
            (folder / "include").string(),
            "-o",
            (folder / output).string(),
            (folder / "site.report").string()};
}

// Every difference the manifest records for the output `file`, as the
// summary shows it.
std::vector<std::string> manifestDifferences(const nlohmann::json& manifest,
                                             const std::string& file) {
    // Stays empty if the manifest does not list the file or records no difference for it.
    std::vector<std::string> texts;
    for (const auto& entry : manifest["outputs"]) {
        if (entry["file"] != file) {
            continue;
        }
        for (const auto& found : entry["differences"]) {
            // The five fields are put back into a difference and turned into text by the shared
            // function, so the manifest can be searched for the same words as the summary.
            texts.push_back(verify::differenceText(
                {found["file"], found["line"], found["item"], found["source"], found["written"]}));
        }
    }
    return texts;
}

// What the sources cannot carry into the new language, and the difference
// that names it.
struct sourceLoss {
    // Also the test's name, so it may hold letters, digits and underscores.
    const char* name;
    // Changes the faithful tables before the source files are made from them.
    std::function<void(verify::builtSite&)> plant;
    const char* file;   // the output that differs, the only one
    const char* item;   // a part of the difference's text
    const char* detail; // and another
};

// The rows show different kinds of loss. A quote, a blank in a driver's name or a stray sign in a
// record type leaves a file that cannot be read back. A backslash vanishes on reading: the choice
// a\b comes back as ab. Control characters are reported as such. Each row must spoil one output
// and no more, because the test expects a count of 1.
const sourceLoss sourceLosses[] = {
    {"quoteInChoice",
     [](verify::builtSite& s) { s.globalMenus[2] = kymsdr::textList{"say \"hi\""}; },
     "menuAlarmSevr.dbd", "reading the file back", ""},
    {"backslashInChoice", [](verify::builtSite& s) { s.globalMenus[3] = kymsdr::textList{"a\\b"}; },
     "menuAlarmStat.dbd", "choice 0 text", "file \"ab\""},
    {"controlInChoice",
     [](verify::builtSite& s) { s.globalMenus[4] = kymsdr::textList{"tab\there"}; },
     "menuArrType.dbd", "choice 0 text", "control character"},
    {"twoChoicesOneIdentifier",
     [](verify::builtSite& s) {
         // The two choices differ in their first character, and both characters turn into an
         // underscore: each choice gives menuOmsl_5_second.
         s.globalMenus[5] = kymsdr::textList{".5 second", ",5 second"};
     },
     "menuOmsl.dbd", "choice 1 identifier", "both menuOmsl_5_second"},
    {"quoteInPrompt", [](verify::builtSite& s) { s.field("VAL").prompt = "Value \"raw\""; },
     "aiRecord.dbd", "reading the file back", ""},
    {"backslashInPrompt", [](verify::builtSite& s) { s.field("PREC").prompt = "C:\\prec"; },
     "aiRecord.dbd", "field PREC of ai: prompt", "file \"C:prec\""},
    {"controlInPrompt", [](verify::builtSite& s) { s.field("DESC").prompt = "Desc\x01"; },
     "dbCommon.dbd", "field DESC of dbCommon: prompt", "control character"},
    {"quoteInDevice",
     [](verify::builtSite& s) {
         // Replaces the first device choice of ai; the quotes inside the text are what the written
         // file cannot hold.
         s.aiDevices[0] = kymsdr::devChoiceSpec{0, "Soft \"Channel\""};
     },
     "device.dbd", "reading the file back", ""},
    {"backslashInDevice",
     [](verify::builtSite& s) {
         s.aiDevices[1] = kymsdr::devChoiceSpec{2, "VME\\card"};
     },
     "device.dbd", "device devAiVme of ai: choice", "file \"VMEcard\""},
    {"controlInDevice",
     [](verify::builtSite& s) {
         s.aiDevices[0] = kymsdr::devChoiceSpec{0, "Soft\tChannel"};
     },
     "device.dbd", "device devAiSoft of ai: choice", "control character"},
    {"driverWithBlank", [](verify::builtSite& s) { s.drivers[0] = "drv Vme"; }, "driver.dbd",
     "driver.dbd:1: reading the file back", ""},
    {"reportTypeWithHash",
     [](verify::builtSite& s) { s.report = replaced(s.report, "Type: ai 1", "Type: a#i 1"); },
     "site.db", "site.db:2: reading the file back", ""},
    {"reportTypeWithParenthesis",
     [](verify::builtSite& s) { s.report = replaced(s.report, "Type: ai\n", "Type: a(i)\n"); },
     "site.db", "site.db:6: reading the file back", ""},
};

class sourceLossTest : public testing::TestWithParam<sourceLoss> {};

TEST_P(sourceLossTest, isWrittenAsTheProgramsWriteItAndNamed) {
    const sourceLoss& loss = GetParam();
    // Starts from tables that convert without a difference, so that the one reported can come only
    // from the planted change.
    verify::builtSite tables = verify::faithfulSite();
    loss.plant(tables);
    scratchDirectory scratch;
    writeSources(tables.sources(), scratch.path());

    // This run without verification supplies the expected bytes. It ends with status 0 although
    // the loss is in its output too, since nothing compares the files with their sources.
    const toolResult plain = runTool(
        ostrel,
        [&] {
            auto arguments = siteArguments(scratch.path(), "plain");
            arguments.emplace_back("--no-verify");
            return arguments;
        }(),
        scratch.path());
    ASSERT_EQ(plain.exitStatus, 0) << plain.out << plain.err;
    EXPECT_EQ(plain.out.find("Differs"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("; not verified; outputs in"), std::string::npos) << plain.out;

    const toolResult run = runTool(ostrel, siteArguments(scratch.path(), "out"), scratch.path());
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    const fs::path out = scratch / "out";
    auto written = entriesOf(out);
    auto expected = entriesOf(scratch / "plain");
    // These two belong to the run and are not converted outputs; the manifests differ because one
    // run verified and the other did not.
    for (const char* name : {"migration.json", ".ostrel-lock"}) {
        written.erase(name);
        expected.erase(name);
    }
    EXPECT_EQ(written, expected); // published exactly as without verification

    const std::string file = loss.file;
    // The summary gives the number of differing outputs, then the file on a line of its own, then
    // the difference, whose text starts with the file's name again.
    const std::string section = "Differs from its source (1):\n  " + file + "\n      " + file;
    const size_t at = run.out.find(section);
    ASSERT_NE(at, std::string::npos) << run.out;
    // Cuts out the section up to the next line that starts with the digit 1, or to the end if
    // there is none. The two searches below thus cannot be satisfied by words from elsewhere in
    // the summary.
    const std::string shown = run.out.substr(at, run.out.find("\n1", at) - at);
    EXPECT_NE(shown.find(loss.item), std::string::npos) << shown;
    EXPECT_NE(shown.find(loss.detail), std::string::npos) << shown;
    // A differing output counts as written and not as failed. The difference alone turns the exit
    // status to 1 and the manifest's complete to false.
    EXPECT_NE(run.out.find(" written, 0 failed, 0 not converted; 1 differing from its source;"),
              std::string::npos)
        << run.out;

    const auto manifest = nlohmann::json::parse(readFile(out / "migration.json"));
    EXPECT_EQ(manifest["complete"], false);
    for (const auto& entry : manifest["outputs"]) {
        // One difference must not cast doubt on the rest: verified is false for the affected
        // output and true for the others.
        EXPECT_EQ(entry["verified"], entry["file"] != file) << entry.dump();
    }
    bool named = false;
    for (const std::string& text : manifestDifferences(manifest, file)) {
        // Both parts have to stand in the same difference; found in two separate ones they do not
        // count.
        named = named || (text.find(loss.item) != std::string::npos &&
                          text.find(loss.detail) != std::string::npos);
    }
    EXPECT_TRUE(named) << manifest.dump(2);
}

INSTANTIATE_TEST_SUITE_P(builtSite, sourceLossTest, testing::ValuesIn(sourceLosses),
                         [](const auto& info) { return std::string(info.param.name); });

// A report read from a pipe is used up by its conversion: its database file
// is written and said to be not verified, and the run is still complete.
// The definition file's own problems are reported once, by the run's reading
// of it, however many workers read it again to verify.
TEST(outputVerifier, theDefinitionFilesReportsAreGivenOnceWhateverTheWorkers) {
    scratchDirectory scratch;
    kymsdr::fileBuilder file = kymsdr::fixture::completeFile();
    const uint32_t size = kymsdr::fixture::aiType().recSize;
    // Two records with the same name make the reader complain about the overwritten one each time
    // it reports on the file, which gives the test a message to count.
    file.records(kymsdr::fixture::aiIndex, size,
                 {kymsdr::recordImage(size).name("ai1").bytes(),
                  kymsdr::recordImage(size).name("ai1").bytes()});
    const fs::path definition = scratch / "site.kymsdr";
    ASSERT_TRUE(file.writeTo(definition.string()));
    const auto run = [&](const std::string& output, const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = {"-d", definition.string(),
                                              "-H", headerFolder.string(),
                                              "-o", (scratch / output).string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runTool(ostrel, arguments, scratch.path());
    };
    // Without verification the definition file is not read again for checking, so this run's
    // standard error is the measure for the others.
    const toolResult plain = run("plain", {"--no-verify"});
    // Fatal, because if the message were absent the comparisons below would hold without proving
    // anything.
    ASSERT_NE(plain.err.find("record (ai1) overwritten"), std::string::npos) << plain.err;
    for (const char* jobs : {"1", "4", "16"}) {
        // Each job count gets its own output folder, so no run meets the files of the one before.
        const toolResult verifying = run(std::string("verifying") + jobs, {"--jobs", jobs});
        // The whole text is compared, so a message repeated by one worker fails the test as surely
        // as a lost one.
        EXPECT_EQ(verifying.err, plain.err) << jobs;
    }
}

TEST(outputVerifier, aReportThatCannotBeReadAgainIsNotVerified) {
    scratchDirectory scratch;
    const fs::path fifo = scratch / "site.report";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writing needs its own thread, since opening the FIFO waits for the run to read it. It is
    // written once; a second reading would find no writer.
    std::thread writer([&] { writeFile(fifo, readFile(report)); });
    const toolResult run = runTool(ostrel,
                                   {"-d", definitionFile.string(), "-H", headerFolder.string(),
                                    "-o", (scratch / "out").string(), fifo.string()},
                                   scratch.path());
    writer.join();
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("site.db not verified: " + fifo.string() +
                           " is not a regular file, so it cannot be read again"),
              std::string::npos)
        << run.out;
    const auto manifest = nlohmann::json::parse(readFile(scratch / "out" / "migration.json"));
    for (const auto& entry : manifest["outputs"]) {
        // Three values are in use: true for a checked output, false for one that differs, and null
        // for one that could not be checked. Both arms are made json values because the
        // conditional needs a common type.
        EXPECT_EQ(entry["verified"],
                  entry["file"] == "site.db" ? nlohmann::json(nullptr) : nlohmann::json(true))
            << entry.dump();
    }
}

} // namespace
