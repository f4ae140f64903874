// The file system calls that make an output durable and move it into place,
// behind an interface so that a test can see the order in which staging makes
// them: an output's bytes must reach the disk before its new name does, or a
// crash can leave a complete name over an empty file.
#pragma once

#include <filesystem>
#include <string>

class outputFileSystem {
  public:
    virtual ~outputFileSystem() = default;

    // fsync of the file at path; false with the reason in error.
    virtual bool syncFile(const std::filesystem::path& path, std::string& error) const = 0;
    // fsync of the folder at path, which makes the renames in it durable.
    virtual bool syncFolder(const std::filesystem::path& path, std::string& error) const = 0;
    // rename(2): atomic, a reader sees the old file or the new one.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string& error) const = 0;
    // unlink(2); a file that is not there counts as removed.
    virtual bool remove(const std::filesystem::path& path, std::string& error) const = 0;
    // Starts writing the file's bytes to the disk and returns at once, so
    // that a later syncFile finds them written while the run did other work.
    // Only a hint: nothing happens where the system has no such call or the
    // file cannot be opened, and syncFile still decides.
    virtual void startWriting(const std::filesystem::path& path) const = 0;
};

// The real file system.
const outputFileSystem& systemFileSystem();
