// The folder inside the output folder where every output is written until it
// is complete. Each finished output is renamed from there into place, so the
// output folder only ever holds complete files: what a failed conversion or an
// interrupted run leaves stays inside a folder whose name says it is partial,
// and an existing output is replaced only by a complete one.
#pragma once

#include "fileSystem.h"

#include <filesystem>
#include <memory>
#include <string>

class stagingArea {
  public:
    // The name of every staging folder starts with this.
    static constexpr const char* namePrefix = ".ostrel-partial-";

    // Makes a new staging folder in `outputFolder`; null, with the reason in
    // `error`, when it cannot be made (the output folder cannot be written).
    // Outputs are synced and renamed through `files`, which must outlive it.
    static std::unique_ptr<stagingArea> create(const std::filesystem::path& outputFolder,
                                               std::string& error,
                                               const outputFileSystem& files = systemFileSystem());
    // For a dry run: a staging folder outside the output folder, in the
    // folder of temporary files, whose outputs are never moved into place:
    // publish() only says whether they could be.
    static std::unique_ptr<stagingArea> createForCheck(const std::filesystem::path& outputFolder,
                                                       std::string& error);
    // Removes the staging folder and everything left in it.
    ~stagingArea();
    stagingArea(const stagingArea&) = delete;
    stagingArea& operator=(const stagingArea&) = delete;

    // A new empty folder inside the staging folder, for one conversion.
    bool makeFolder(const std::string& name, std::filesystem::path& folder,
                    std::string& error) const;

    // Whether the output `name` may be replaced: the user could open an
    // existing one for writing, as the single program does; false with the
    // reason in `error` when not. A symbolic link is replaced, never written
    // through, so only the link itself counts.
    bool replaceable(const std::string& name, std::string& error) const;

    // Moves the complete file `staged` into the output folder as `name`,
    // after its bytes have reached the disk. Renaming is atomic: a reader
    // sees the old output or the new one, never a part. A file it replaces
    // passes on its permission bits, and its group where the user may set
    // it; a symbolic link replaced passes on nothing.
    bool publish(const std::filesystem::path& staged, const std::string& name,
                 std::string& error) const;

    // Starts the staged file's bytes on their way to the disk, so that
    // publishing it waits less; nothing in a dry run.
    void startWriting(const std::filesystem::path& staged) const;

    // Removes `name` from the output folder, durably: once this returns
    // true the file is gone even after a crash.
    bool removeDurably(const std::string& name, std::string& error) const;

    // Makes the renames so far durable.
    bool syncOutputFolder(std::string& error) const;

    const std::filesystem::path& folder() const { return folder_; }

    // Made through create() only; the token keeps it so.
    struct madeByCreate {};
    stagingArea(madeByCreate, std::filesystem::path outputFolder, std::filesystem::path folder,
                const outputFileSystem& files, bool checkOnly = false)
        : outputFolder_(std::move(outputFolder)), folder_(std::move(folder)), files_(files),
          checkOnly_(checkOnly) {}

  private:
    std::filesystem::path outputFolder_; // where the outputs go
    std::filesystem::path folder_;       // the staging folder inside it
    const outputFileSystem& files_;      // syncs and renames
    bool checkOnly_ = false;             // a dry run's: nothing is moved into place
};
