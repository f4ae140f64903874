/*
 * Runs one tool inside this process and gathers what it prints in the conversion's messages. For
 * the definition tools both streams go to one captureStream, whose text is taken when the run
 * returns. pellum instead gets two sinks, one writing to the database descriptor and one appending
 * straight to the messages.
 */
#include "toolCalls.h"

#include "captureStream.h"
#include "extractorRun.h"
#include "generator.h"
#include "pellumRun.h"
#include "toolIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace {

// The database file: a descriptor of the staged output.
class descriptorSink final : public pellum::byteSink {
  public:
    descriptorSink(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
    bool writeAll(const char* data, std::size_t size) override {
        // Looked at once for each call, before its first byte, so a stop makes pellum's next write
        // fail while the bytes already written stay in the file.
        if (stop_.load()) {
            reason_ = "the run was interrupted";
            return false;
        }
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                // A signal came before anything was written, so the same bytes are tried again.
                if (errno == EINTR) {
                    continue;
                }
                reason_ = std::generic_category().message(errno);
                return false;
            }
            // write may take less than it was given: if it takes 60 of 100 bytes, the next turn
            // offers the last 40.
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }
    std::string failureReason() const override { return reason_; }

  private:
    int fd_;                        // not owned
    const std::atomic<bool>& stop_; // set when the run is interrupted
    std::string reason_;            // why the last write failed
};

// pellum's error stream: appended to the conversion's messages.
class messageSink final : public pellum::byteSink {
  public:
    explicit messageSink(std::string& text) : text_(text) {}
    bool writeAll(const char* data, std::size_t size) override {
        text_.append(data, size);
        return true;
    }

  private:
    std::string& text_; // the conversion's messages
};

} // namespace

int runDefinitionTool(toolKind tool, const std::vector<std::string>& arguments,
                      const std::vector<uint8_t>& definitionBytes, const std::string& outputFolder,
                      std::string& messages) {
    captureStream stream;
    if (stream.get() == nullptr) {
        messages += "no memory for the messages of the run\n";
        return -1;
    }
    toolIo io;
    // Both streams are the same one, so that errors and normal output keep the order in which they
    // were printed.
    io.out = stream.get();
    io.err = stream.get();
    io.outputDir = outputFolder;
    io.definitionBytes = &definitionBytes;
    argumentVector argv(arguments);

    // Each run points the library's reports on this thread at io.err and
    // puts the thread's stream back when it returns.
    int status = -1;
    switch (tool) {
    case toolKind::darrow:
        status = darrowRun(argv.count(), argv.values(), io);
        break;
    case toolKind::tobrin:
        status = tobrinRun(argv.count(), argv.values(), io);
        break;
    case toolKind::mevask:
        status = mevaskRun(argv.count(), argv.values(), io);
        break;
    case toolKind::quernel:
        status = quernelRun(argv.count(), argv.values(), io);
        break;
    // Not run here, as it reads a report and needs descriptors; it goes through
    // runReportConverter, and status stays -1.
    case toolKind::pellum:
        break;
    }
    messages += stream.take();
    return status;
}

int runReportConverter(const std::vector<std::string>& arguments, int reportFd, int databaseFd,
                       const std::atomic<bool>& stop, std::string& messages) {
    argumentVector argv(arguments);
    descriptorSink database(databaseFd, stop);
    messageSink errors(messages);
    return pellumRun(argv.count(), argv.values(), reportFd, database, errors);
}
