// Existing outputs the user may not write, and what a replaced output keeps.
// The tests run as root, who may write anything, so the runs that must be
// refused run as nobody (setpriv), in a folder made writable for nobody.
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;
using json = nlohmann::json;

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
constexpr gid_t otherGroup = 12345; // a group nobody is not in

// The sample site's inputs copied beside the output folder, so that nobody
// may read them wherever the checkout lies, and the arguments of a run on them.
std::vector<std::string> sampleArguments(const fs::path& output) {
    const fs::path inputs = output.parent_path() / "inputs";
    if (!fs::exists(inputs)) {
        fs::create_directories(inputs);
        fs::copy_file(definitionFile, inputs / "site.kymsdr");
        fs::copy(headerFolder, inputs / "include", fs::copy_options::recursive);
        fs::copy_file(report, inputs / report.filename());
    }
    return {"--definition",
            (inputs / "site.kymsdr").string(),
            "--headers",
            (inputs / "include").string(),
            "--output",
            output.string(),
            (inputs / report.filename()).string()};
}

toolResult runAsNobody(const std::vector<std::string>& arguments, const fs::path& directory) {
    std::vector<std::string> command = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                        OSTREL_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runTool("/usr/bin/setpriv", command, directory);
}

// An existing output of `bytes`, with its owner, group and mode.
void placeOutput(const fs::path& path, const std::string& bytes, uid_t owner, gid_t group,
                 mode_t mode) {
    writeFile(path, bytes);
    ASSERT_EQ(chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

struct stat statOf(const fs::path& path) {
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

json entryOf(const json& manifest, const std::string& file) {
    for (const json& entry : manifest["outputs"]) {
        if (entry["file"] == file) {
            return entry;
        }
    }
    return nullptr;
}

// A folder nobody may write in, inside the scratch folder made enterable for nobody.
fs::path folderForNobody(const scratchDirectory& scratch) {
    fs::path output = scratch / "out";
    fs::create_directories(output);
    EXPECT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    EXPECT_EQ(chmod(output.c_str(), 0777), 0);
    return output;
}

TEST(protectedOutputs, anOutputTheUserCannotWriteFailsItsConversionWithTheToolsMessage) {
    scratchDirectory scratch;
    const fs::path output = folderForNobody(scratch);
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"driver.dbd", "Error opening file driver.dbd"},
        {"aiRecord.dbd", "Error opening file aiRecord.dbd"},
        {"menuScan.dbd", "Error opening file menuScan.dbd"},
        {"site.db", "cannot replace site.db: Permission denied"},
    };
    for (const auto& c : cases) {
        placeOutput(output / c.file, "protected\n", nobody, nogroup, 0444);
    }
    // A menu the user may write, of the same conversion as a protected one.
    placeOutput(output / "menuYesNo.dbd", "old menu\n", nobody, nogroup, 0644);

    // A dry run sees the same refusals.
    std::vector<std::string> checking = sampleArguments(output);
    checking.push_back("--check");
    const toolResult check = runAsNobody(checking, scratch.path());
    EXPECT_EQ(check.exitStatus, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("\n      Error opening file driver.dbd\n"), std::string::npos)
        << check.out;

    const toolResult run = runAsNobody(sampleArguments(output), scratch.path());
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    const json manifest = json::parse(readFile(output / "migration.json"));
    for (const auto& c : cases) {
        EXPECT_EQ(readFile(output / c.file), "protected\n") << c.file;
        const json entry = entryOf(manifest, c.file);
        EXPECT_EQ(entry["status"], "failed") << c.file;
        EXPECT_EQ(entry["messages"], json({c.message})) << entry.dump();
        EXPECT_NE(run.out.find("      " + std::string(c.message) + "\n"), std::string::npos)
            << run.out;
    }
    // None of the menus of a conversion that failed replaces an existing one.
    EXPECT_EQ(readFile(output / "menuYesNo.dbd"), "old menu\n");
    EXPECT_EQ(entryOf(manifest, "device.dbd")["status"], "written");
}

TEST(protectedOutputs, aReplacedOutputKeepsItsModeAndItsGroupWhereTheUserMaySetIt) {
    scratchDirectory scratch;
    const fs::path output = folderForNobody(scratch);
    placeOutput(output / "device.dbd", "old\n", nobody, nogroup, 0640);
    placeOutput(output / "aoRecord.dbd", "old\n", nobody, otherGroup, 0604);
    const toolResult asNobody = runAsNobody(sampleArguments(output), scratch.path());
    ASSERT_EQ(asNobody.exitStatus, 0) << asNobody.out << asNobody.err;
    EXPECT_EQ(statOf(output / "device.dbd").st_mode & 07777, 0640U);
    EXPECT_EQ(statOf(output / "aoRecord.dbd").st_mode & 07777, 0604U);
    // nobody is not in that group: the file gets nobody's own.
    EXPECT_EQ(statOf(output / "aoRecord.dbd").st_gid, nogroup);

    // Root may set any group.
    placeOutput(output / "biRecord.dbd", "old\n", 0, otherGroup, 0640);
    const toolResult asRoot = runTool(OSTREL_PATH, sampleArguments(output), scratch.path());
    ASSERT_EQ(asRoot.exitStatus, 0) << asRoot.out << asRoot.err;
    EXPECT_EQ(statOf(output / "biRecord.dbd").st_gid, otherGroup);
    EXPECT_EQ(statOf(output / "biRecord.dbd").st_mode & 07777, 0640U);
    EXPECT_NE(readFile(output / "biRecord.dbd"), "old\n");
}

TEST(protectedOutputs, linksAreReplacedByNewFilesNeverWrittenThrough) {
    scratchDirectory scratch;
    const fs::path output = folderForNobody(scratch);
    // A link to a file nobody may not write, and a second name of an output.
    placeOutput(scratch / "target", "target\n", 0, 0, 0600);
    fs::create_symlink(scratch / "target", output / "driver.dbd");
    placeOutput(output / "boRecord.dbd", "linked\n", nobody, nogroup, 0640);
    fs::create_hard_link(output / "boRecord.dbd", scratch / "otherName");

    const mode_t mask = umask(0);
    umask(mask);
    const toolResult run = runAsNobody(sampleArguments(output), scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_TRUE(S_ISREG(statOf(output / "driver.dbd").st_mode));
    EXPECT_EQ(statOf(output / "driver.dbd").st_mode & 07777, 0666U & ~mask); // a new file's mode
    EXPECT_EQ(readFile(scratch / "target"), "target\n");
    EXPECT_EQ(statOf(output / "boRecord.dbd").st_nlink, 1U);
    EXPECT_EQ(statOf(output / "boRecord.dbd").st_mode & 07777, 0640U);
    EXPECT_EQ(readFile(scratch / "otherName"), "linked\n");
}

} // namespace
