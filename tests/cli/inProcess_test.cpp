// The tools' work run in-process, as another program runs it: with the output
// folder and the definition file's bytes given, each run writes the same
// files and messages and returns the same status as the program run in a
// directory of its own; and runs on two threads keep their messages apart.
#include "extractorRun.h"
#include "generator.h"
#include "kymsdrBuilder.h"
#include "siteFixtures.h"
#include "toolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A stream whose bytes the test reads back.
class capturedStream {
  public:
    capturedStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~capturedStream() {
        (void)std::fclose(stream_);
        std::free(buffer_);
    }
    capturedStream(const capturedStream&) = delete;
    capturedStream& operator=(const capturedStream&) = delete;
    FILE* get() const { return stream_; }
    std::string text() {
        (void)std::fflush(stream_);
        return std::string(buffer_, size_);
    }

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* stream_;
};

using toolWork = std::function<int(int, char**, const toolIo&)>;

// Runs the work with argv made of the program name and the arguments.
toolResult runInProcess(const toolWork& work, const char* name,
                        const std::vector<std::string>& arguments, const fs::path& outputDir,
                        const std::vector<uint8_t>* definitionBytes) {
    std::vector<std::string> words{name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    capturedStream out;
    capturedStream err;
    const toolIo io{.out = out.get(),
                    .err = err.get(),
                    .outputDir = outputDir.string(),
                    .definitionBytes = definitionBytes};
    const int status = work(static_cast<int>(words.size()), argv.data(), io);
    EXPECT_TRUE(status == 0 || status == -1) << status;
    return {status & 0xFF, out.text(), err.text()};
}

// Every file of a directory by name, but those named in skip.
std::map<std::string, std::string> filesIn(const fs::path& directory,
                                           const std::vector<std::string>& skip) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (std::find(skip.begin(), skip.end(), name) == skip.end()) {
            files[name] = entry.is_regular_file() ? readFile(entry.path()) : "(not a file)";
        }
    }
    return files;
}

kymsdr::fieldSpec field(const char* name, int16_t type, int16_t offset) {
    return {.name = name, .offset = offset, .fieldType = type, .accessLevel = 1};
}

// smallSite with the record type ai described: the common fields, a menu
// field and a field without access, which the header declares.
kymsdr::fileBuilder siteWithRecordType() {
    kymsdr::recordTypeSpec ai{.recSize = 128};
    ai.fields = {field("NAME", 0, 0), field("FLNK", 16, 32), field("SIMS", 12, 80),
                 field("PACT", 17, 82)};
    ai.fields[0]->size = 29;
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "bo"});
    file.recordDescriptions({std::nullopt, ai, std::nullopt});
    file.recordTypeMenus(
        {std::nullopt, kymsdr::menuList{kymsdr::textList{"NO", "YES", "a\"b"}}, std::nullopt});
    file.summary("site");
    return file;
}

const std::string aiHeader = "struct aiRecord {\n\tchar name[29];\n\tunsigned char\tpact;\n};\n";

struct runCase {
    const char* what;
    const char* program;    // the built program
    const char* name;       // argv[0]
    toolWork work;          // its work as a function
    std::string definition; // the bytes of the definition file
    std::vector<std::string> arguments;
    // Prepares an output folder (the program's and the in-process run's alike).
    std::function<void(const fs::path&)> setUp = nullptr;
    bool readsTheFile = false; // the run opens the path instead of being given the bytes
};

std::string bytesOf(const kymsdr::fileBuilder& file) {
    const kymsdr::byteVector bytes = file.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string badMagic() {
    kymsdr::fileBuilder file = smallSite();
    file.at(0).magic = kymsdr::swappedMagic;
    return bytesOf(file);
}

std::vector<runCase> runCases() {
    const std::string site = bytesOf(smallSite());
    const std::string withType = bytesOf(siteWithRecordType());
    kymsdr::fileBuilder fewMenus;
    fewMenus.globalMenus({kymsdr::textList{".5 s", ",5 s"}, std::nullopt});
    const auto fullDisk = [](const char* output) {
        return [output](const fs::path& dir) { fs::create_symlink("/dev/full", dir / output); };
    };
    return {
        {"darrow", DARROW_PATH, "darrow", darrowRun, site, {}},
        {"darrow reading the file", DARROW_PATH, "darrow", darrowRun, site, {}, {}, true},
        {"darrow without a driver table", DARROW_PATH, "darrow", darrowRun, withType, {"x.kymsdr"}},
        {"darrow on a refused file", DARROW_PATH, "darrow", darrowRun, badMagic(), {}},
        {"darrow on a full disk",
         DARROW_PATH,
         "darrow",
         darrowRun,
         site,
         {},
         fullDisk("driver.dbd")},
        {"tobrin", TOBRIN_PATH, "tobrin", tobrinRun, site, {}},
        {"tobrin on an empty file", TOBRIN_PATH, "tobrin", tobrinRun, "", {}},
        {"tobrin on a missing file", TOBRIN_PATH, "tobrin", tobrinRun, "", {"none"}, {}, true},
        {"tobrin with an output it cannot open",
         TOBRIN_PATH,
         "tobrin",
         tobrinRun,
         site,
         {},
         [](const fs::path& dir) { fs::create_directory(dir / "device.dbd"); }},
        {"mevask", MEVASK_PATH, "mevask", mevaskRun, site, {}},
        {"mevask with menus missing", MEVASK_PATH, "mevask", mevaskRun, bytesOf(fewMenus), {}},
        {"quernel", QUERNEL_PATH, "quernel", quernelRun, withType, {"ai", "HEADER", "a.kymsdr"}},
        {"quernel for dbCommon",
         QUERNEL_PATH,
         "quernel",
         quernelRun,
         withType,
         {"dbCommon", "HEADER"}},
        {"quernel, type not found",
         QUERNEL_PATH,
         "quernel",
         quernelRun,
         withType,
         {"mbbo", "HEADER"}},
        {"quernel, no description",
         QUERNEL_PATH,
         "quernel",
         quernelRun,
         withType,
         {"bo", "HEADER"}},
        {"quernel on a refused file",
         QUERNEL_PATH,
         "quernel",
         quernelRun,
         badMagic(),
         {"ai", "HEADER"}},
        {"quernel usage", QUERNEL_PATH, "quernel", quernelRun, withType, {"ai"}},
        {"quernel on a full disk",
         QUERNEL_PATH,
         "quernel",
         quernelRun,
         withType,
         {"ai", "HEADER"},
         fullDisk("aiRecord.dbd")},
    };
}

TEST(inProcessRun, writesAndSaysWhatTheProgramDoes) {
    scratchDirectory inputs;
    const fs::path header = inputs / "aiRecord.h";
    writeFile(header, aiHeader);
    for (runCase& c : runCases()) {
        SCOPED_TRACE(c.what);
        for (std::string& argument : c.arguments) {
            if (argument == "HEADER") {
                argument = header.string();
            }
        }
        // The program reads its definition file where the arguments say, in
        // its directory; the in-process run is given the bytes, or the same
        // path made absolute.
        scratchDirectory programDir;
        scratchDirectory runDir;
        std::string definitionName = "default.kymsdr";
        const bool quernel = std::string(c.name) == "quernel";
        if (quernel ? c.arguments.size() == 3 : c.arguments.size() == 1) {
            definitionName = c.arguments.back();
        }
        if (definitionName != "none") {
            writeFile(programDir / definitionName, c.definition);
        }
        if (c.setUp) {
            c.setUp(programDir.path());
            c.setUp(runDir.path());
        }
        const toolResult program = runTool(c.program, c.arguments, programDir.path());

        const std::vector<uint8_t> bytes(c.definition.begin(), c.definition.end());
        if (c.readsTheFile && fs::exists(programDir / definitionName)) {
            fs::copy_file(programDir / definitionName, inputs / definitionName,
                          fs::copy_options::overwrite_existing);
        }
        // Run from the inputs folder, so a relative path names the same file.
        const fs::path here = fs::current_path();
        fs::current_path(inputs.path());
        const toolResult run = runInProcess(c.work, c.name, c.arguments, runDir.path(),
                                            c.readsTheFile ? nullptr : &bytes);
        fs::current_path(here);

        EXPECT_EQ(run.exitStatus, program.exitStatus);
        EXPECT_EQ(run.out, program.out);
        EXPECT_EQ(run.err, program.err);
        EXPECT_EQ(filesIn(runDir.path(), {}), filesIn(programDir.path(), {definitionName}));
        EXPECT_EQ(errSetThreadStream(nullptr), nullptr) << "the run left its report stream set";
    }
}

// Each thread's library reports go to its own run's stream, never to another's
// or to standard error.
TEST(inProcessRun, runsOnTwoThreadsKeepTheirMessagesApart) {
    const std::string refused = badMagic();
    const std::vector<uint8_t> bytes(refused.begin(), refused.end());
    constexpr int runs = 200;
    struct threadRun {
        toolWork work;
        const char* name;
        std::string err;
        int failures;
    } threads[2] = {{darrowRun, "darrow", "", 0}, {tobrinRun, "tobrin", "", 0}};
    const scratchDirectory outputs;
    testing::internal::CaptureStderr();
    std::vector<std::thread> workers;
    for (threadRun& t : threads) {
        workers.emplace_back([&t, &bytes, &outputs] {
            capturedStream err;
            for (int i = 0; i < runs; ++i) {
                std::string name = t.name;
                char* argv[] = {name.data(), nullptr};
                const toolIo io{.out = err.get(),
                                .err = err.get(),
                                .outputDir = (outputs / t.name).string(),
                                .definitionBytes = &bytes};
                t.failures += t.work(1, argv, io) == -1 ? 1 : 0;
            }
            t.err = err.text();
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const threadRun& t : threads) {
        EXPECT_EQ(t.failures, runs);
        std::string expected;
        for (int i = 0; i < runs; ++i) {
            expected += "../dbStaticLib line N: S_sdr_badMagic (32899079): dbRead: READHEADER - "
                        "wrong DBMAGIC\n../" +
                        std::string(t.name) + " line N: S_sdr_badMagic (32899079): dbRead\n";
        }
        EXPECT_EQ(withoutLineNumbers(t.err), expected) << t.name;
    }
}

} // namespace
