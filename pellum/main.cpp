// pellum: converts a short-form report on standard input into a database
// file on standard output.
#include "pellumRun.h"
#include "reportIo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    // A closed pipe must show as a failed write, not end the process silently.
    (void)std::signal(SIGPIPE, SIG_IGN);
    pellum::fdSink output(STDOUT_FILENO);
    pellum::fdSink errors(STDERR_FILENO);
    int status = pellumRun(argc, argv, STDIN_FILENO, output, errors);
    // Some file systems report a failed write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && status == 0) {
        const std::string message =
            std::string("error writing standard output: ") + std::strerror(errno) + "\n";
        errors.writeAll(message.data(), message.size());
        status = 1;
    }
    return status;
}
