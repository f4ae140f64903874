// Where one run of a conversion tool reads and writes, and its two message
// streams: what a tool's work needs besides its arguments, so that a program
// can run the tools' work in-process, on several threads, with each run's
// files and messages kept apart.
//
// A default toolIo is the program run from a shell: standard output and
// error, the current directory, the definition file read from its path.
#pragma once

#include "errPrintf.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Where one run of a tool reads and writes, and its two message streams.
struct toolIo {
    // The tool's standard output.
    FILE* out = stdout;
    // The tool's standard error; the library's reports go here too during the run.
    FILE* err = stderr;
    // Folder of the output files; empty: the current directory.
    std::string outputDir;
    // The definition file already read into memory, or null to open the path
    // named by the arguments.
    const std::vector<uint8_t>* definitionBytes = nullptr;
};

// Points the calling thread's errPrintf reports at a stream for the life of
// the object, and puts the previous stream back when it goes.
class errStreamScope {
  public:
    explicit errStreamScope(FILE* stream) : previous_(errSetThreadStream(stream)) {}
    ~errStreamScope() { (void)errSetThreadStream(previous_); }
    errStreamScope(const errStreamScope&) = delete;
    errStreamScope& operator=(const errStreamScope&) = delete;

  private:
    FILE* previous_; // the stream before, null for standard error
};

// An argv the tools' work may hold on to for the length of a run: copies of
// the arguments and pointers to them, ended by a null pointer.
class argumentVector {
  public:
    explicit argumentVector(std::vector<std::string> arguments) : copies_(std::move(arguments)) {
        for (std::string& argument : copies_) {
            pointers_.push_back(argument.data());
        }
        pointers_.push_back(nullptr);
    }
    int count() const { return static_cast<int>(copies_.size()); }
    char** values() { return pointers_.data(); }

  private:
    std::vector<std::string> copies_;
    std::vector<char*> pointers_;
};
