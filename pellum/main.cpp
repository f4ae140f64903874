// pellum: converts a short-form report on standard input into a database
// file on standard output.
#include "reportIo.h"
#include "reportParser.h"
#include "reportScanner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int writeUsage(const char* programName, pellum::byteSink& output, pellum::byteSink& errors) {
    pellum::outputBuffer usage(output);
    usage.append("Usage: ");
    usage.append(programName);
    usage.append(" database_name < kym_report_file > new_tulm_db_file.db\n");
    usage.append("\n\twhere\n\tdatabase_name: the name you wish to give the .database file\n");
    usage.append("\tkym_report_file: the old kym short form report file\n");
    usage.append("\tnew_tulm_db_file.db: the new tulm db file name, this file is used as "
                 "\n\t\tinput to the tulm.\n");
    usage.commit();
    if (!usage.flush()) {
        const std::string message =
            "error writing standard output: " + output.failureReason() + "\n";
        errors.writeAll(message.data(), message.size());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe must show as a failed write, not end the process silently.
    (void)std::signal(SIGPIPE, SIG_IGN);
    pellum::fdSink output(STDOUT_FILENO);
    pellum::fdSink errors(STDERR_FILENO);
    int status;
    if (argc < 2) {
        status = writeUsage(argc > 0 && argv[0] != nullptr ? argv[0] : "pellum", output, errors);
    } else {
        // The database name is not used: the output holds none.
        pellum::fdSource input(STDIN_FILENO);
        pellum::reportScanner scanner(input);
        status = pellum::parseReport(scanner, output, errors);
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && status == 0) {
        const std::string message =
            std::string("error writing standard output: ") + std::strerror(errno) + "\n";
        errors.writeAll(message.data(), message.size());
        status = 1;
    }
    return status;
}
