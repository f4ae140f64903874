// Whole migrations in-process: the sample site, its failure paths, and the
// seam that puts a full device where an output is written.
#include "manifest.h"
#include "migration.h"
#include "runLock.h"
#include "siteFixture.h"
#include "staging.h"

#include "jsonText.h"
#include "kymsdrBuilder.h"
#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <new>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;
using json = nlohmann::json;

// json::parse throws on text that is not JSON, so a damaged manifest ends the calling test at once
// instead of failing each later check.
json manifestOf(const fs::path& output) {
    return json::parse(readFile(output / manifestName));
}

// The manifest entry of one output.
json entryOf(const json& manifest, const std::string& file) {
    for (const json& entry : manifest["outputs"]) {
        if (entry["file"] == file) {
            return entry;
        }
    }
    // A missing entry comes back as a JSON null. Indexing it by key gives another null when it is
    // a temporary and throws when it is const, so a caller that expects a value fails either way.
    return nullptr;
}

// The entries of a folder but the lock file, which stays in every output
// folder a run has locked.
std::map<std::string, std::string> entriesButTheLock(const fs::path& folder) {
    // entriesOf returns a map from name to bytes by value, so the erase below touches only this
    // copy, and does nothing if the folder has no lock file.
    std::map<std::string, std::string> entries = entriesOf(folder);
    entries.erase(lockName);
    return entries;
}

// Keeps the names and drops the bytes, for tests that ask which files exist and check contents
// separately. The manifest counts as a name, so callers add manifestName to what they expect.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : entriesButTheLock(folder)) {
        names.insert(name);
    }
    return names;
}

// Takes the set by value, so the caller's set stays as it was. Erasing a name that is not there
// does nothing, so a misspelt name in `gone` shows up only when the result is compared.
std::set<std::string> without(std::set<std::string> names, const std::set<std::string>& gone) {
    for (const std::string& name : gone) {
        names.erase(name);
    }
    return names;
}

// Returns the union of both sets: a name already present stays there once. It nests with
// without(), as in sampleOutputs() less biRecord.dbd plus the manifest.
std::set<std::string> with(std::set<std::string> names, const std::set<std::string>& more) {
    names.insert(more.begin(), more.end());
    return names;
}

// The baseline for the other tests: the sample options give 20 outputs, and the counts elsewhere
// in this file, such as 17 written and 3 failed, are this 20 split up.
TEST(migration, sampleSiteGivesEveryOutputAndAManifest) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    const migrationResult result = migrate(sampleOptions(output));

    EXPECT_EQ(result.status, migrationComplete) << result.summary << result.diagnostics;
    EXPECT_EQ(result.diagnostics, "");
    EXPECT_EQ(namesIn(output), with(sampleOutputs(), {manifestName})); // no partial folder left
    // Compares the whole converted report byte for byte with a stored database, while the other
    // outputs are checked here by name and status.
    EXPECT_EQ(readFile(output / "site.db"), readFile(reportDatabase));
    EXPECT_TRUE(result.summary.ends_with("20 written, 0 failed, 0 not converted; outputs in " +
                                         output.string() + "\n"))
        << result.summary;
    // The newline and two spaces in front and the newline behind make this match a whole line of
    // the list. A failed output would not match, as its line goes on with " from cd ...".
    EXPECT_NE(result.summary.find("\n  aiRecord.dbd\n"), std::string::npos) << result.summary;
    EXPECT_TRUE(result.summary.starts_with("Written ("))
        << result.summary; // the file lacks nothing

    const json manifest = manifestOf(output);
    EXPECT_EQ(manifest["complete"], true);
    EXPECT_EQ(manifest["outputs"].size(), 20U);
    for (const json& entry : manifest["outputs"]) {
        EXPECT_EQ(entry["status"], "written") << entry.dump();
    }
    const json ai = entryOf(manifest, "aiRecord.dbd");
    EXPECT_EQ(ai["tool"], "quernel");
    // The recorded command can be pasted into a shell: it changes to the output folder first, and
    // every argument and path is in single quotes.
    EXPECT_EQ(ai["command"], "cd '" + output.string() + "' && quernel 'ai' '" +
                                 (headerFolder / "aiRecord.h").string() + "' '" +
                                 definitionFile.string() + "'");
    // Two strings in braces make a JSON array, which is compared in order: the definition file
    // comes first here, although the command names the header first.
    EXPECT_EQ(ai["inputs"],
              json({definitionFile.string(), (headerFolder / "aiRecord.h").string()}));
    EXPECT_EQ(entryOf(manifest, "site.db")["inputs"], json({report.string()}));
}

// Runs the same migration with three thread counts and compares complete folders, so a result that
// depended on which job finishes first would show as a difference.
TEST(migration, outputsAreTheSameWhateverTheThreadCount) {
    scratchDirectory scratch;
    std::vector<std::string> reports;
    // Four copies of one report under different names give four database jobs with different
    // output names, as two reports of the same name would be refused.
    for (const char* name : {"north", "south", "east", "west"}) {
        fs::copy_file(report, scratch / (std::string(name) + ".report"));
        reports.push_back((scratch / (std::string(name) + ".report")).string());
    }
    std::map<std::string, std::string> previous;
    for (const unsigned threads : {1U, 3U, 16U}) {
        const fs::path output = scratch / ("out" + std::to_string(threads));
        migrationOptions options = sampleOptions(output);
        options.reportFiles = reports;
        options.threads = threads;
        // ASSERT leaves the test here, since the lines below parse a manifest that a run which did
        // not start would not have written.
        ASSERT_EQ(migrate(options).status, migrationComplete);
        std::map<std::string, std::string> entries = entriesOf(output);
        json manifest = json::parse(entries[manifestName]);
        // Each run has its own folder (out1, out3, out16), so this field differs between runs by
        // design and is removed before the comparison.
        manifest.erase("outputFolder");
        // The commands go into the output folder.
        std::string text = manifest.dump();
        // Replaces each mention of the output folder until none is left. The loop ends because
        // "OUT" does not contain the path, so each pass removes one occurrence.
        for (size_t at; (at = text.find(output.string())) != std::string::npos;) {
            text.replace(at, output.string().size(), "OUT");
        }
        entries[manifestName] = text;
        // The first run has nothing to be compared with. After that each run is compared with the
        // one before it, 3 with 1 and 16 with 3, which makes all three equal.
        if (!previous.empty()) {
            EXPECT_EQ(entries, previous) << threads << " threads";
        }
        previous = entries;
    }
}

// What a cannedRunner was asked.
struct runnerLog {
    std::vector<std::string> started; // the first output of each job, in the order started
    size_t mostAtOnce = 0;            // the most jobs running at once
};

// A runner that runs nothing: it records what it is asked, and finishes the
// job started last first, with what `answer` says for it.
class cannedRunner final : public jobRunner {
  public:
    using answerFor = std::function<jobResult(const conversionJob&)>;
    // The plan and the log are held by reference, so both must outlive the runner. The log belongs
    // to the test, which reads it after the migration has destroyed or dropped the runner's work.
    cannedRunner(const sitePlan& plan, size_t capacity, answerFor answer, runnerLog& log)
        : plan_(plan), capacity_(capacity), answer_(std::move(answer)), log_(log) {}
    // The limit counts jobs started but not yet handed back by wait(). With a capacity of 2, a
    // third job has to wait until one result has been collected.
    bool canStartMore() const override { return running_.size() < capacity_; }
    // Does not check the capacity itself: a caller that starts a job without asking canStartMore()
    // shows up as a too high mostAtOnce. The job must have at least one output, because front() is
    // read.
    void start(size_t index) override {
        running_.push_back(index);
        log_.started.push_back(plan_.jobs[index].outputs.front());
        log_.mostAtOnce = std::max(log_.mostAtOnce, running_.size());
    }
    // Ignores the timeout and returns at once: either a result is ready or nothing is running, and
    // then the answer is nullopt.
    std::optional<finishedJob> wait(std::chrono::milliseconds) override {
        if (running_.empty()) {
            return std::nullopt;
        }
        // Taking the newest job makes results come back out of starting order. The index travels
        // with the result, so a caller that matched results to jobs by order would mix them up.
        const size_t index = running_.back();
        running_.pop_back();
        return finishedJob{index, answer_(plan_.jobs[index])};
    }

  private:
    const sitePlan& plan_;
    size_t capacity_;
    answerFor answer_;
    runnerLog& log_;
    std::vector<size_t> running_; // started, not finished
};

// Checks scheduling without running tools: the log shows the starting order and the number of jobs
// at once, and a failure for one chosen job shows where its result ends up.
TEST(migration, jobsStartBiggestFirstAndEachResultGoesToItsOwnJob) {
    scratchDirectory scratch;
    std::vector<std::string> reports;
    // The reports are listed as small, big, mid, which is neither ascending nor descending by
    // size, so the expected order big, mid, small cannot come from the order given. It also makes
    // reports[2] the mid report, used in the expected command below.
    for (const auto& [name, size] : {std::pair{"small", 10}, {"big", 3000}, {"mid", 200}}) {
        reports.push_back((scratch / (std::string(name) + ".report")).string());
        writeFile(reports.back(), std::string(size, 'x'));
    }
    const fs::path output = scratch / "out";
    migrationOptions options = sampleOptions(output);
    options.reportFiles = reports;
    options.threads = 2;
    runnerLog log;
    migrationSeams seams;
    // The log is captured by reference and the runner gets the run's own plan, so the indexes
    // passed to start() refer to the same job list as the migration's.
    seams.makeRunner = [&log](const conversionRun& run, unsigned threads) {
        return std::make_unique<cannedRunner>(
            run.plan, threads,
            [](const conversionJob& job) {
                // Only this job fails. It has a single output, so its list of statuses has one
                // element.
                if (job.outputs.front() == "mid.db") {
                    return jobResult{1, "canned failure\n", {outputStatus::failed}};
                }
                // A job may have several outputs, and the result carries one status for each, so
                // the list is sized from the job.
                return jobResult{0, "", std::vector(job.outputs.size(), outputStatus::written)};
            },
            log);
    };

    const migrationResult result = migrate(options, seams);
    EXPECT_EQ(result.status, migrationIncomplete);
    // Jobs are fewer than outputs: the 12 jobs account for 22 outputs, 21 written and 1 failed,
    // because some jobs produce several files. The ASSERT also guards the range of five taken
    // below.
    ASSERT_EQ(log.started.size(), 12U);
    // Pins the first five starts only: the three reports by falling size, then the driver and
    // device jobs. The order of the other seven is left open.
    EXPECT_EQ(
        std::vector(log.started.begin(), log.started.begin() + 5),
        (std::vector<std::string>{"big.db", "mid.db", "small.db", "driver.dbd", "device.dbd"}));
    EXPECT_EQ(log.mostAtOnce, 2U);
    // The tool's message is shown indented under the failed output, after the command that
    // produced it. The manifest holds the same message as an array of lines without the newline,
    // as checked below.
    EXPECT_NE(result.summary.find("Failed (1):\n  mid.db from cd '" + output.string() +
                                  "' && pellum 'mid' < '" + reports[2] +
                                  "' > 'mid.db'\n      canned failure\n"),
              std::string::npos)
        << result.summary;
    EXPECT_TRUE(result.summary.ends_with("21 written, 1 failed, 0 not converted; outputs in " +
                                         output.string() + "\n"))
        << result.summary;
    const json manifest = manifestOf(output);
    EXPECT_EQ(entryOf(manifest, "mid.db")["messages"], json({"canned failure"}));
    EXPECT_EQ(entryOf(manifest, "big.db")["status"], "written");
    EXPECT_EQ(entryOf(manifest, "small.db")["messages"], json::array());
    // The runner wrote nothing, and the migration writes only the manifest.
    EXPECT_EQ(namesIn(output), std::set<std::string>{manifestName});
}

// Breaks the pairing of record types and headers in both directions: the type bi loses its header,
// and the header fooRecord.h has no type. Both must be named in the summary.
TEST(migration, recordTypeWithoutHeaderAndHeaderWithoutRecordTypeAreListed) {
    scratchDirectory scratch;
    const fs::path headers = scratch / "include";
    // The second argument lists the headers to leave out, so the folder has the sample headers
    // except biRecord.h.
    copyHeaders(headers, {"biRecord.h"});
    writeFile(headers / "fooRecord.h", "struct fooRecord {\n};\n");
    const fs::path output = scratch / "out";
    migrationOptions options = sampleOptions(output);
    options.headerFolder = headers.string();

    const migrationResult result = migrate(options);
    // Nothing failed here, yet the run counts as incomplete: an input that could not be converted
    // is enough.
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(namesIn(output), with(without(sampleOutputs(), {"biRecord.dbd"}), {manifestName}));
    EXPECT_NE(result.summary.find("Not converted (2):\n"
                                  "  biRecord.dbd, record type bi (index 3): no header "
                                  "biRecord.h in " +
                                  headers.string() +
                                  "\n"
                                  "  header fooRecord.h: no record type foo in " +
                                  definitionFile.string() + "\n"),
              std::string::npos)
        << result.summary;
    const json manifest = manifestOf(output);
    EXPECT_EQ(manifest["complete"], false);
    // A record type without a header still has an output name, so it stays among the outputs as
    // skipped. A header without a record type has none and goes to notConverted, which is why that
    // list holds 1 item while the summary counts 2.
    EXPECT_EQ(entryOf(manifest, "biRecord.dbd")["status"], "skipped");
    ASSERT_EQ(manifest["notConverted"].size(), 1U);
    EXPECT_EQ(manifest["notConverted"][0]["inputs"], json({(headers / "fooRecord.h").string()}));
}

// Mixes a good report with one whose text is refused and one that does not exist, so that failures
// are seen both to spare the good report and to leave files from an earlier run alone.
TEST(migration, failedReportsLeaveTheirExistingOutputs) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    fs::create_directories(output);
    // Stands for the result of an earlier run. If the failed conversion wrote straight to its
    // final name, this text would be lost.
    writeFile(output / "bad.db", "the old bad.db\n");
    writeFile(scratch / "bad.report", "TITLE of report\n");
    migrationOptions options = sampleOptions(output);
    options.reportFiles = {report.string(), (scratch / "bad.report").string(),
                           (scratch / "missing.report").string()};

    const migrationResult result = migrate(options);
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(readFile(output / "bad.db"), "the old bad.db\n");
    // A failed job with no earlier output must leave nothing behind, not even an empty file.
    EXPECT_FALSE(fs::exists(output / "missing.db"));
    EXPECT_EQ(readFile(output / "site.db"), readFile(reportDatabase));
    // The two failures differ in kind, one reported while reading the text and one while opening
    // the file, but both are listed in the same form: output, command, then the indented message.
    EXPECT_NE(result.summary.find(
                  "Failed (2):\n"
                  "  bad.db from cd '" +
                  output.string() + "' && pellum 'bad' < '" + (scratch / "bad.report").string() +
                  "' > 'bad.db'\n"
                  "      Error line 0 : TITLE\n"
                  "  missing.db from cd '" +
                  output.string() + "' && pellum 'missing' < '" +
                  (scratch / "missing.report").string() +
                  "' > 'missing.db'\n"
                  "      cannot open the report " +
                  (scratch / "missing.report").string() + ": No such file or directory\n"),
              std::string::npos)
        << result.summary;
    const json bad = entryOf(manifestOf(output), "bad.db");
    EXPECT_EQ(bad["status"], "failed");
    EXPECT_EQ(bad["messages"], json({"Error line 0 : TITLE"}));
}

// The real runner, with `hook` called before each tool runs.
migrationSeams beforeEachTool(beforeToolHook hook) {
    migrationSeams seams;
    // The lambda owns the hook, since it is called after this function has returned, and hands a
    // copy to the runner, so makeRunner could be called again.
    seams.makeRunner = [hook = std::move(hook)](const conversionRun& run, unsigned threads) {
        return conversionRunner(run, threads, hook);
    };
    return seams;
}

// Every output named in `full` is written to /dev/full.
migrationSeams fillDisk(const std::set<std::string>& full) {
    // The set is captured by copy because the hook runs during the migration, after fillDisk has
    // returned.
    return beforeEachTool([full](const conversionJob& job, const fs::path& folder) {
        for (const std::string& output : job.outputs) {
            if (full.contains(output)) {
                // The tool opens its output by name and follows the link, and writes to /dev/full
                // fail as on a device with no space left. create_symlink throws if the name
                // exists, so `folder` must be where the tool writes, not the output folder that
                // already holds old files of these names.
                fs::create_symlink("/dev/full", folder / output);
            }
        }
    });
}

// Hits three outputs of different tools' jobs in one run and checks that each keeps its old file,
// reports the write error and does not disturb the other outputs.
TEST(migration, aFullDiskFailsTheOutputsItHitsAndLeavesTheirOldFiles) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    fs::create_directories(output);
    for (const char* name : {"aiRecord.dbd", "site.db", "driver.dbd"}) {
        writeFile(output / name, "old\n");
    }
    const migrationResult result =
        migrate(sampleOptions(output), fillDisk({"aiRecord.dbd", "site.db", "driver.dbd"}));
    EXPECT_EQ(result.status, migrationIncomplete);
    for (const char* name : {"aiRecord.dbd", "site.db", "driver.dbd"}) {
        EXPECT_EQ(readFile(output / name), "old\n") << name;
    }
    // The names are those of a complete run although three outputs failed, because the old files
    // still stand under their names.
    EXPECT_EQ(namesIn(output), with(sampleOutputs(), {manifestName}));
    const json manifest = manifestOf(output);
    for (const char* name : {"aiRecord.dbd", "site.db", "driver.dbd"}) {
        const json entry = entryOf(manifest, name);
        EXPECT_EQ(entry["status"], "failed") << name;
        // Leaving out the first letter lets the check accept both "Error writing" and "error
        // writing".
        EXPECT_NE(entry["messages"].dump().find("rror writing"), std::string::npos) << entry.dump();
    }
    EXPECT_EQ(entryOf(manifest, "boRecord.dbd")["status"], "written");
    EXPECT_NE(result.summary.find("17 written, 3 failed, 0 not converted"), std::string::npos)
        << result.summary;
}

// The hook throws just before one tool would run. The exception must become a failure of that job,
// with a message starting "stopped: ", while the other 19 of the 20 outputs are written.
TEST(migration, aConversionThatRunsOutOfMemoryFailsAloneAndTheRunGoesOn) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    fs::create_directories(output);
    writeFile(output / "aiRecord.dbd", "old\n");
    const migrationResult result = migrate(
        sampleOptions(output), beforeEachTool([](const conversionJob& job, const fs::path&) {
            if (job.outputs.front() == "aiRecord.dbd") {
                throw std::bad_alloc();
            }
        }));
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(readFile(output / "aiRecord.dbd"), "old\n");
    const json entry = entryOf(manifestOf(output), "aiRecord.dbd");
    EXPECT_EQ(entry["status"], "failed");
    EXPECT_NE(entry["messages"].dump().find("stopped: "), std::string::npos) << entry.dump();
    EXPECT_NE(result.summary.find("19 written, 1 failed, 0 not converted"), std::string::npos)
        << result.summary;
}

TEST(migration, anOutputFolderThatCannotBeWrittenStopsTheRunFirst) {
    scratchDirectory scratch;
    writeFile(scratch / "aFile", "");
    // Three ways to be unusable: the path is a file, its parent is a file, and a folder that
    // exists but in which no file can be created. The last one has its own message, as there is
    // nothing to make.
    const std::pair<fs::path, const char*> cases[] = {
        {scratch / "aFile", "ostrel: cannot make the output folder "},
        {scratch / "aFile" / "out", "ostrel: cannot make the output folder "},
        {"/proc", "ostrel: cannot write in the output folder /proc: "},
    };
    for (const auto& [output, message] : cases) {
        const migrationResult result = migrate(sampleOptions(output));
        EXPECT_EQ(result.status, migrationNotStarted) << output;
        EXPECT_TRUE(result.diagnostics.starts_with(message)) << result.diagnostics;
        // A run that did not start reports through diagnostics alone; the summary is kept for runs
        // that reached the conversions.
        EXPECT_EQ(result.summary, "");
    }
    // The failed attempts must leave nothing beside the file made above.
    EXPECT_EQ(namesIn(scratch.path()), (std::set<std::string>{"aFile"}));
}

TEST(migration, inputsThatCannotBeUsedStopTheRunBeforeTheOutputFolderIsMade) {
    scratchDirectory scratch;
    kymsdr::fileBuilder wrongMagic;
    wrongMagic.drivers({"drvVme"});
    // The file is written normally and readable, but with a wrong magic number, so it is refused
    // for its content and not because it cannot be opened.
    wrongMagic.last().magic = kymsdr::swappedMagic;
    wrongMagic.writeTo(scratch / "wrongMagic.kymsdr");
    struct inputCase {
        const char* label;
        migrationOptions options;
        const char* message;
    };
    const fs::path output = scratch / "out";
    // All four cases start as copies of valid options and each then changes one field, so a
    // refusal can come only from that field.
    std::vector<inputCase> cases(4, {"", sampleOptions(output), ""});
    cases[0].label = "missing definition file";
    cases[0].options.definitionFile = (scratch / "none.kymsdr").string();
    cases[0].message = "ostrel: cannot read the definition file ";
    cases[1].label = "refused definition file";
    cases[1].options.definitionFile = (scratch / "wrongMagic.kymsdr").string();
    // This message starts with the text of the definition file's reader, not with "ostrel: ",
    // which the other cases expect.
    cases[1].message = "../dbStaticLib line ";
    cases[2].label = "missing header folder";
    cases[2].options.headerFolder = (scratch / "none").string();
    cases[2].message = "ostrel: cannot read the header folder ";
    cases[3].label = "reports writing the same file";
    // The same report twice would give site.db twice, and the second would replace the first.
    cases[3].options.reportFiles = {report.string(), report.string()};
    cases[3].message = "ostrel: the reports ";
    for (const inputCase& c : cases) {
        const migrationResult result = migrate(c.options);
        EXPECT_EQ(result.status, migrationNotStarted) << c.label;
        EXPECT_TRUE(result.diagnostics.starts_with(c.message)) << c.label << result.diagnostics;
        // The cases share one output path, so a folder made by one of them would also show in
        // those that follow.
        EXPECT_FALSE(fs::exists(output)) << c.label;
    }
}

// Gives inputs that exist by name but are a device, a dangling link or a folder. Each must be
// listed with its own reason, while the rest of the site is converted.
TEST(migration, inputsThatAreNotFilesAreNamedWithWhatIsWrong) {
    scratchDirectory scratch;
    const fs::path headers = scratch / "include";
    copyHeaders(headers, {"aiRecord.h"});
    // Reading /dev/zero has no end, so the kind of file has to be checked before its contents are
    // read; otherwise this test would not finish.
    fs::create_symlink("/dev/zero", headers / "aiRecord.h");
    fs::create_symlink(scratch / "gone.h", headers / "xyzRecord.h");
    fs::create_directories(headers / "fooRecord.h");
    // Taking "Record.h" off this name leaves nothing, so there is no record type to look for.
    writeFile(headers / "Record.h", "struct x {\n};\n");
    fs::create_directories(scratch / "folder.report");
    migrationOptions options = sampleOptions(scratch / "out");
    options.headerFolder = headers.string();
    // Added after the sample report, which is still converted and counts among the 19 written.
    options.reportFiles.push_back((scratch / "folder.report").string());

    const migrationResult result = migrate(options);
    EXPECT_EQ(result.status, migrationIncomplete);
    const std::string h = headers.string() + "/";
    const std::string folderReport = (scratch / "folder.report").string();
    std::string reportLine = "  report " + folderReport;
    reportLine += ": " + folderReport + " is not a regular file\n";
    for (const std::string& line : std::vector<std::string>{
             "  aiRecord.dbd, record type ai (index 1): " + h +
                 "aiRecord.h is not a regular file\n",
             "  header Record.h: the name holds no record type name before \"Record.h\"\n",
             "  header fooRecord.h: " + h + "fooRecord.h is not a regular file\n",
             "  header xyzRecord.h: " + h + "xyzRecord.h is a dangling symbolic link\n",
             reportLine,
         }) {
        EXPECT_NE(result.summary.find(line), std::string::npos) << line << result.summary;
    }
    // A flex scanner that cannot read its input stops with a message holding these words. Their
    // absence shows that the folder was refused before a scanner tried to read it.
    EXPECT_EQ(result.summary.find("flex scanner"), std::string::npos) << result.summary;
    // Of the usual 20 outputs only aiRecord.dbd is missing. The 5 are that record type, the three
    // headers Record.h, fooRecord.h and xyzRecord.h, and the report.
    EXPECT_NE(result.summary.find("19 written, 0 failed, 5 not converted"), std::string::npos)
        << result.summary;
}

// Each case makes one input the same file as an output, directly or through a link. The run has to
// notice this before it writes, or it would destroy what it is about to read.
TEST(migration, aRunWhoseOutputWouldBeOneOfItsInputsDoesNotStart) {
    struct overlapCase {
        const char* label;
        // Sets the run up in scratch, its outputs going to scratch/out.
        std::function<void(const fs::path& scratch, migrationOptions& options)> arrange;
        std::string clash; // the output and the input the message names
    };
    const auto copyInto = [](const fs::path& from, const fs::path& to) {
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
    };
    const std::vector<overlapCase> cases = {
        {"the definition file as driver.dbd",
         [&](const fs::path& scratch, migrationOptions& options) {
             copyInto(definitionFile, scratch / "out/driver.dbd");
             options.definitionFile = (scratch / "out/driver.dbd").string();
         },
         "out/driver.dbd is the input "},
        {"a report as its own database file",
         [&](const fs::path& scratch, migrationOptions& options) {
             copyInto(report, scratch / "out/site.db");
             options.reportFiles = {(scratch / "out/site.db").string()};
         },
         "out/site.db is the input "},
        {"a header hard linked to an output",
         [&](const fs::path& scratch, migrationOptions& options) {
             copyHeaders(scratch / "include");
             fs::create_directories(scratch / "out");
             // The two names share neither folder nor file name, so comparing paths would not find
             // this clash: only the identity of the file shows it.
             fs::create_hard_link(scratch / "include/aiRecord.h", scratch / "out/biRecord.dbd");
             options.headerFolder = (scratch / "include").string();
         },
         "out/biRecord.dbd is the input "},
        {"the definition file through a link to the manifest",
         [&](const fs::path& scratch, migrationOptions& options) {
             copyInto(definitionFile, scratch / "out/migration.json");
             // The input path is outside the output folder and only its target is the manifest, so
             // the link has to be followed to see the clash.
             fs::create_symlink(scratch / "out/migration.json", scratch / "site.kymsdr");
             options.definitionFile = (scratch / "site.kymsdr").string();
         },
         "out/migration.json is the input "},
    };
    // Every case gets a new scratch folder, so files and links of one case cannot cause the clash
    // expected in another.
    for (const overlapCase& c : cases) {
        scratchDirectory scratch;
        migrationOptions options = sampleOptions(scratch / "out");
        c.arrange(scratch.path(), options);
        // Taken after the case is set up and with any lock file included, so the comparison at the
        // end also notices a lock file left by a run that did not start.
        const auto before = entriesOf(scratch / "out");
        const migrationResult result = migrate(options);
        EXPECT_EQ(result.status, migrationNotStarted) << c.label;
        EXPECT_NE(result.diagnostics.find(c.clash), std::string::npos)
            << c.label << result.diagnostics;
        EXPECT_NE(result.diagnostics.find(": the run would replace what it reads\n"),
                  std::string::npos)
            << c.label << result.diagnostics;
        EXPECT_EQ(entriesOf(scratch / "out"), before) << c.label;
    }
}

// The reverse of the case above: here the output name is a link to the input. Putting a new file
// in place of the link leaves its target alone, so the run may go ahead.
TEST(migration, anOutputThatIsALinkToAnInputIsReplacedAndTheInputKept) {
    scratchDirectory scratch;
    const fs::path definition = scratch / "site.kymsdr";
    fs::copy_file(definitionFile, definition);
    fs::create_directories(scratch / "out");
    fs::create_symlink(definition, scratch / "out/driver.dbd");
    migrationOptions options = sampleOptions(scratch / "out");
    options.definitionFile = definition.string();
    EXPECT_EQ(migrate(options).status, migrationComplete);
    // Had the output been written through the link, the copied definition file would now hold the
    // driver output and differ from its source.
    EXPECT_EQ(readFile(definition), readFile(definitionFile));
    EXPECT_FALSE(fs::is_symlink(scratch / "out/driver.dbd"));
}

// A file the extractors refuse still gives the reports' databases, and the
// summary says first what the file lacks, in the extractors' own words.
TEST(migration, aDefinitionFileTheExtractorsRefuseIsNamedFirstAndTheReportsConverted) {
    scratchDirectory scratch;
    kymsdr::fileBuilder file;
    // Index 0 has no name, so ai gets index 1. The file holds none of the tables that the expected
    // summary goes on to name.
    file.typeNames({std::nullopt, "ai"});
    file.writeTo(scratch / "bare.kymsdr");
    const fs::path output = scratch / "out";
    migrationOptions options = sampleOptions(output);
    options.definitionFile = (scratch / "bare.kymsdr").string();

    const migrationResult result = migrate(options);
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(readFile(output / "site.db"), readFile(reportDatabase));
    const std::string path = options.definitionFile;
    // The check is on the start of the summary, so it fixes the order as well: the lacks, listed
    // by extractor, come before the list of what was written.
    EXPECT_TRUE(result.summary.starts_with("The definition file " + path +
                                           " lacks what a program needs:\n"
                                           "  darrow: " +
                                           path +
                                           " has no driver table: driver.dbd not written\n"
                                           "  tobrin: " +
                                           path +
                                           " has no device choices: device.dbd not written\n"
                                           "  tobrin: " +
                                           path +
                                           " has no device support: device.dbd not written\n"
                                           "  mevask: " +
                                           path +
                                           " has no global menu section: no menu file written\n"
                                           "Written (1):\n  site.db\n"))
        << result.summary;
}

// Record type names come from the definition file and are used to build file names. Each bad name
// here has a header that it would find if it were used unchecked, so a missing check would lead to
// an output.
TEST(migration, namesFromTheFileNeverBecomePaths) {
    scratchDirectory scratch;
    // Headers that an unchecked name would find, one of them outside the
    // header folder.
    const fs::path headers = scratch / "include";
    fs::create_directories(headers);
    for (const char* name : {"..Record.h", ".Record.h", "Record.h", "bad\x01Record.h"}) {
        writeFile(headers / name, "struct x {\n};\n");
    }
    // Where "../escape" would lead: the header folder followed by ../escapeRecord.h is this file
    // in scratch.
    writeFile(scratch / "escapeRecord.h", "struct x {\n};\n");
    kymsdr::fileBuilder file;
    // The names take indexes 1 to 7 after the unnamed index 0. The first caf name ends in a valid
    // two-byte UTF-8 character, the last in the single byte 0xE9, which is not valid UTF-8.
    file.typeNames({std::nullopt, "..", ".", "../escape", "bad\x01", "caf\xC3\xA9", "", "caf\xE9"});
    file.summary("bad names");
    file.writeTo(scratch / "names.kymsdr");
    const fs::path output = scratch / "out";
    migrationOptions options = sampleOptions(output);
    options.definitionFile = (scratch / "names.kymsdr").string();
    options.headerFolder = headers.string();
    options.reportFiles = {};

    // Taken once the headers and the definition file are in place, so the only new name afterwards
    // may be the output folder; a file written through "../" would show up here.
    const auto before = namesIn(scratch.path());
    const migrationResult result = migrate(options);
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(namesIn(scratch.path()), with(before, {"out"}));
    for (const auto& [name, bytes] : entriesButTheLock(output)) {
        EXPECT_TRUE(name == manifestName || !name.ends_with("Record.dbd")) << name;
    }
    const std::string notUtf8 = "the name holds a byte that is not valid UTF-8 (0xE9)";
    // The valid UTF-8 name passes the name check and gets as far as the search for its header, so
    // its line has an output name. The others stop at their name, and bytes that cannot be shown
    // are printed as escapes such as \x01.
    for (const std::string& line : std::vector<std::string>{
             "  record type .. (index 1): the name is \"..\", which names a folder\n",
             "  record type . (index 2): the name is \".\", which names a folder\n",
             "  record type ../escape (index 3): the name holds a \"/\"\n",
             "  record type bad\\x01 (index 4): the name holds a control character (0x01)\n",
             "  caf\xC3\xA9Record.dbd, record type caf\xC3\xA9 (index 5): no header "
             "caf\xC3\xA9Record.h in " +
                 headers.string() + "\n",
             "  record type caf\\xE9 (index 7): " + notUtf8 + "\n",
             "  record type \"\" (index 6): the name is empty\n",
         }) {
        EXPECT_NE(result.summary.find(line), std::string::npos) << line << result.summary;
    }
}

TEST(migration, namesInUtf8AreConvertedAndOtherBytesKeptInTheManifest) {
    scratchDirectory scratch;
    // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
    // would otherwise become part of \xBC.
    const std::string utf8 = (scratch / "Pumpe S\xC3\xBC"
                                        "d.report")
                                 .string();
    const std::string latin1 = (scratch / "S\xFC"
                                          "d.report")
                                   .string();
    fs::copy_file(report, utf8);
    fs::copy_file(report, latin1);
    migrationOptions options = sampleOptions(scratch / "out");
    options.reportFiles = {utf8, latin1};

    const migrationResult result = migrate(options);
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(readFile(scratch / "out" /
                       "Pumpe S\xC3\xBC"
                       "d.db"),
              readFile(reportDatabase));
    EXPECT_NE(result.summary.find("\n  Pumpe S\xC3\xBC"
                                  "d.db\n"),
              std::string::npos)
        << result.summary;
    // The summary shows the byte as the four characters \xFC, so the expected text has an escaped
    // backslash where the real path has one byte.
    const std::string shownLatin1 = (scratch / "S\\xFC"
                                               "d.report")
                                        .string();
    EXPECT_NE(result.summary.find("  report " + shownLatin1 +
                                  ": its database file name (\"S\\xFC"
                                  "d\"): the name holds a "
                                  "byte that is not valid UTF-8 (0xFC)\n"),
              std::string::npos)
        << result.summary;

    const json manifest = manifestOf(scratch / "out");
    EXPECT_EQ(entryOf(manifest, "Pumpe S\xC3\xBC"
                                "d.db")["inputs"],
              json({utf8}));
    std::string input;
    // JSON text has to be UTF-8, so the path cannot stand in the manifest as raw bytes.
    // bytesOfJsonText turns the stored form back into bytes, and the result must equal the
    // original path.
    ASSERT_TRUE(bytesOfJsonText(manifest["notConverted"][0]["inputs"][0], input));
    EXPECT_EQ(input, latin1);
}

TEST(migration, aStopLeavesEveryUnfinishedOutputOut) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    fs::create_directories(output);
    writeFile(output / "site.db", "old\n");
    // Shared between the test, the hook that sets it and the migration that reads it through
    // options.stop, so it must be atomic and outlive the call to migrate.
    std::atomic<bool> stop{false};
    migrationOptions options = sampleOptions(output);
    options.threads = 1;
    options.stop = &stop;
    // The report is the biggest job, so the one thread takes it first; the
    // stop comes while it is being converted.
    const migrationSeams stopAtTheReport =
        beforeEachTool([&stop](const conversionJob& job, const fs::path&) {
            if (job.tool == toolKind::pellum) {
                stop = true;
            }
        });

    const migrationResult result = migrate(options, stopAtTheReport);
    EXPECT_EQ(result.status, migrationIncomplete);
    // The manifest is compared with its own contents, so for that entry only its presence counts.
    // What is checked is that no other output appeared and that site.db still holds the old text.
    EXPECT_EQ(entriesButTheLock(output),
              (std::map<std::string, std::string>{
                  {"site.db", "old\n"}, {manifestName, readFile(output / manifestName)}}));
    const json manifest = manifestOf(output);
    EXPECT_EQ(manifest["interrupted"], true);
    // This includes the report that was being converted when the stop came: its result is not
    // kept, so its output is interrupted and not written.
    for (const json& entry : manifest["outputs"]) {
        EXPECT_EQ(entry["status"], "interrupted") << entry.dump();
    }
    EXPECT_NE(result.summary.find("0 written, 0 failed, 20 not converted; interrupted"),
              std::string::npos)
        << result.summary;
}

} // namespace
