// Staging: every output, the manifest included, reaches the disk before it is
// renamed into place, and the folder is synced after the last rename; a sync
// or a rename that fails keeps the existing output.
#include "manifest.h"
#include "migration.h"
#include "siteFixture.h"
#include "staging.h"

#include "toolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;

// One call that staging made.
struct fileCall {
    std::string what; // "sync", "syncFolder", "rename", "remove" or "startWriting"
    fs::path path;    // the file synced or renamed, or the folder synced
    fs::path to;      // where a rename put it
};

// The real file system, with every call recorded in order, and the calls on
// one path made to fail.
class recordingFileSystem final : public outputFileSystem {
  public:
    bool syncFile(const fs::path& path, std::string& error) const override {
        note({"sync", path, {}});
        return refused("sync", path, error) ? false : systemFileSystem().syncFile(path, error);
    }
    bool syncFolder(const fs::path& path, std::string& error) const override {
        note({"syncFolder", path, {}});
        return systemFileSystem().syncFolder(path, error);
    }
    bool rename(const fs::path& from, const fs::path& to, std::string& error) const override {
        note({"rename", from, to});
        return refused("rename", to, error) ? false : systemFileSystem().rename(from, to, error);
    }
    bool remove(const fs::path& path, std::string& error) const override {
        note({"remove", path, {}});
        return systemFileSystem().remove(path, error);
    }
    void startWriting(const fs::path& path) const override {
        note({"startWriting", path, {}});
        systemFileSystem().startWriting(path);
    }

    std::vector<fileCall> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    std::string refusedCall; // "sync" or "rename": that call fails on refusedName
    std::string refusedName; // the file name it fails on

  private:
    void note(fileCall call) const {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    bool refused(const std::string& call, const fs::path& path, std::string& error) const {
        if (call == refusedCall && path.filename() == refusedName) {
            error = "Input/output error";
            return true;
        }
        return false;
    }
    mutable std::mutex mutex_;            // conversions publish on several threads
    mutable std::vector<fileCall> calls_; // in the order made
};

migrationResult migrateWith(const recordingFileSystem& files, const fs::path& output) {
    migrationSeams seams;
    seams.files = &files;
    return migrate(sampleOptions(output), seams);
}

TEST(staging, everyOutputIsSyncedBeforeItIsRenamedAndTheFolderAfterTheLast) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    const recordingFileSystem files;
    ASSERT_EQ(migrateWith(files, output).status, migrationComplete);

    const std::vector<fileCall> calls = files.calls();
    std::set<std::string> renamed;
    size_t lastRename = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].what != "rename") {
            continue;
        }
        const fileCall& rename = calls[i];
        EXPECT_EQ(rename.to.parent_path(), output) << rename.to;
        EXPECT_EQ(rename.to.filename(), rename.path.filename());
        // Conversions publish on several threads, so other calls may come
        // between the sync of a staged file and its rename.
        const bool syncedFirst =
            std::any_of(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i),
                        [&rename](const fileCall& call) {
                            return call.what == "sync" && call.path == rename.path;
                        });
        EXPECT_TRUE(syncedFirst) << rename.path << " renamed before it was synced";
        renamed.insert(rename.to.filename().string());
        lastRename = i;
    }
    std::set<std::string> expected = sampleOutputs();
    expected.insert(manifestName);
    EXPECT_EQ(renamed, expected);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().what, "syncFolder");
    EXPECT_EQ(calls.back().path, output);
    EXPECT_GT(calls.size() - 1, lastRename);
}

TEST(staging, aFailedSyncOrRenameKeepsTheExistingOutput) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"sync", "aiRecord.dbd cannot be made durable: Input/output error"},
        {"rename", "aiRecord.dbd cannot be moved into place: Input/output error"},
    };
    for (const auto& c : cases) {
        scratchDirectory scratch;
        const fs::path output = scratch / "out";
        fs::create_directories(output);
        writeFile(output / "aiRecord.dbd", "old\n");
        recordingFileSystem files;
        files.refusedCall = c.call;
        files.refusedName = "aiRecord.dbd";
        EXPECT_EQ(migrateWith(files, output).status, migrationIncomplete) << c.call;
        EXPECT_EQ(readFile(output / "aiRecord.dbd"), "old\n") << c.call;
        const std::string manifest = readFile(output / manifestName);
        EXPECT_NE(manifest.find(c.message), std::string::npos) << c.call << manifest;
    }
}

TEST(staging, theEarlierManifestIsGoneForGoodBeforeTheFirstOutputIsRenamed) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    fs::create_directories(output);
    writeFile(output / manifestName, "{\"complete\": true}\n");
    const recordingFileSystem files;
    ASSERT_EQ(migrateWith(files, output).status, migrationComplete);

    const std::vector<fileCall> calls = files.calls();
    const auto firstRename = std::find_if(
        calls.begin(), calls.end(), [](const fileCall& call) { return call.what == "rename"; });
    const auto removal = std::find_if(calls.begin(), firstRename, [&](const fileCall& call) {
        return call.what == "remove" && call.path == output / manifestName;
    });
    ASSERT_NE(removal, firstRename) << "the old manifest was not removed before the first rename";
    EXPECT_TRUE(std::any_of(removal, firstRename, [&](const fileCall& call) {
        return call.what == "syncFolder" && call.path == output;
    })) << "the removal was not made durable before the first rename";
}

TEST(staging, aManifestThatCannotBeMovedIntoPlaceMakesTheRunIncomplete) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    // An earlier complete run's manifest, which no longer describes the folder.
    fs::create_directories(output);
    writeFile(output / manifestName, "{\"complete\": true}\n");
    recordingFileSystem files;
    files.refusedCall = "rename";
    files.refusedName = manifestName;
    const migrationResult result = migrateWith(files, output);
    EXPECT_EQ(result.status, migrationIncomplete);
    EXPECT_EQ(result.diagnostics, std::string("ostrel: the manifest ") + manifestName +
                                      " was not written: cannot be moved into place: "
                                      "Input/output error\n");
    EXPECT_FALSE(fs::exists(output / manifestName));
}

} // namespace
