/*
 * Picks between printing the usage text and converting a report, and turns either outcome into an
 * exit status. Without an argument the input descriptor is left unread; with one, a source on it
 * feeds the scanner, from which the parser pulls tokens while writing to the two sinks.
 */
#include "pellumRun.h"

#include "reportParser.h"
#include "reportScanner.h"

#include <new>
#include <string>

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
    // Flushing hands over committed bytes only, so without this step nothing would be written and
    // the flush would still succeed.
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

int pellumRun(int argc, char** argv, int inputFd, pellum::byteSink& output,
              pellum::byteSink& errors) {
    if (argc < 2) {
        try {
            return writeUsage(argc > 0 && argv[0] != nullptr ? argv[0] : "pellum", output, errors);
        } catch (const std::bad_alloc&) {
            // A constant array needs no allocation when memory has run out; the size leaves off
            // its terminating null.
            static constexpr char message[] = "out of dynamic memory\n";
            errors.writeAll(message, sizeof message - 1);
            return 1;
        }
    }
    // The database name is not used: the output holds none.
    pellum::fdSource input(inputFd);
    pellum::reportScanner scanner(input);
    return pellum::parseReport(scanner, output, errors);
}
