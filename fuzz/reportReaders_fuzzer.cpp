// Runs both readers of short-form reports on the same bytes: the converter,
// whose database file is read back here, and the verification's own reader.
// They must agree on every record, field and value written, on whether the
// report's end is written, and on whether and where the conversion stops;
// a disagreement would otherwise show up as a false difference when an
// output is verified. The database file is read twice: in the converter's
// exact form, which also holds the open record a failure leaves and record
// types that are no bare word, and by the library's reader of database
// files wherever the file is one it can hold. The verification's reader
// must also read the same from a descriptor as from memory.
#include "dbAsciiReader.h"
#include "pellumRun.h"
#include "reportSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A database file as the converter writes it: records of field lines, each
// record closed by "\t}" (the last may be left open by a failure), then one
// empty line when the report is accepted.
struct writtenRecord {
    std::string type;
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields; // name, value
    bool closed = false;
};

struct writtenDatabase {
    std::vector<writtenRecord> records;
    bool ended = false;
};

bool consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// Takes `first,"second` up to the closing quote; neither part may hold a
// line break, and the first no quote.
bool takePair(std::string_view& text, std::string& first, std::string& second) {
    const std::size_t lineEnd = text.find('\n');
    const std::size_t comma = text.find(",\"");
    if (comma == std::string_view::npos || comma > lineEnd) {
        return false;
    }
    first = text.substr(0, comma);
    text.remove_prefix(comma + 2);
    const std::size_t quote = text.find('"');
    if (quote == std::string_view::npos || quote > text.find('\n')) {
        return false;
    }
    second = text.substr(0, quote);
    text.remove_prefix(quote);
    return true;
}

// Reads the converter's exact output form; false on anything else.
bool readWritten(std::string_view text, writtenDatabase& database) {
    std::vector<writtenRecord>& records = database.records;
    while (!text.empty()) {
        const bool open = !records.empty() && !records.back().closed;
        if (database.ended) {
            return false;
        }
        if (consume(text, "\trecord(")) {
            writtenRecord record;
            if (open || !takePair(text, record.type, record.name) || !consume(text, "\") {\n")) {
                return false;
            }
            records.push_back(std::move(record));
        } else if (consume(text, "\t\tfield(")) {
            std::string name;
            std::string value;
            if (!open || !takePair(text, name, value) || !consume(text, "\")\n")) {
                return false;
            }
            records.back().fields.emplace_back(std::move(name), std::move(value));
        } else if (consume(text, "\t}\n")) {
            if (!open) {
                return false;
            }
            records.back().closed = true;
        } else if (consume(text, "\n")) {
            if (open || records.empty()) {
                return false;
            }
            database.ended = true;
        } else {
            return false;
        }
    }
    return true;
}

bool sameRecords(const verify::reportContents& read, const writtenDatabase& written) {
    if (read.records.size() != written.records.size() || read.ended != written.ended) {
        return false;
    }
    for (std::size_t r = 0; r < read.records.size(); ++r) {
        const verify::reportRecord& mine = read.records[r];
        const writtenRecord& theirs = written.records[r];
        if (mine.type != theirs.type || mine.name != theirs.name || mine.closed != theirs.closed ||
            mine.fields.size() != theirs.fields.size()) {
            return false;
        }
        for (std::size_t f = 0; f < mine.fields.size(); ++f) {
            if (mine.fields[f].name != theirs.fields[f].first ||
                mine.fields[f].value != theirs.fields[f].second) {
                return false;
            }
        }
    }
    return true;
}

bool isBareWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+:.[]<>;").find(c) != std::string_view::npos;
}

// Where every record type is a bare word, the library's reader reads the
// file whole when every record is closed and refuses it otherwise, and what
// it reads is what the converter's exact form says. A type that is no bare
// word is written as it came and may read as anything: a type holding
// "){}#" makes a record that the converter left open read as a closed one,
// its rest a comment.
bool sameAsLibraryReads(std::string_view output, const writtenDatabase& written) {
    const bool bareTypes =
        std::all_of(written.records.begin(), written.records.end(), [](const writtenRecord& r) {
            return !r.type.empty() &&
                   std::all_of(r.type.begin(), r.type.end(), isBareWordCharacter);
        });
    if (!bareTypes) {
        return true;
    }
    const asciiReadResult result = readAsciiDefinition(output, "report.db");
    const bool readable = std::all_of(written.records.begin(), written.records.end(),
                                      [](const writtenRecord& r) { return r.closed; });
    if (result.ok() != readable) {
        return false;
    }
    if (!readable) {
        return true;
    }
    const std::span<const asciiRecord> records = result.file().records();
    if (records.size() != written.records.size()) {
        return false;
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const writtenRecord& theirs = written.records[r];
        if (records[r].type.value() != theirs.type || records[r].name.value() != theirs.name ||
            records[r].fields.size() != theirs.fields.size()) {
            return false;
        }
        for (std::size_t f = 0; f < theirs.fields.size(); ++f) {
            if (records[r].fields[f].name.value() != theirs.fields[f].first ||
                records[r].fields[f].value.value() != theirs.fields[f].second) {
                return false;
            }
        }
    }
    return true;
}

// The report as a descriptor, made once and refilled for each input.
int reportDescriptor(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("report", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    for (std::size_t written = 0; written < size;) {
        const ssize_t count = write(fd, data + written, size - written);
        if (count <= 0) {
            std::abort();
        }
        written += static_cast<std::size_t>(count);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view report(reinterpret_cast<const char*>(data), size);
    const int fd = reportDescriptor(data, size);

    std::string program = "pellum";
    std::string database = "site";
    char* argv[] = {program.data(), database.data(), nullptr};
    pellum::stringSink output;
    pellum::stringSink errors;
    const int status = pellumRun(2, argv, fd, output, errors);

    const verify::reportContents read = verify::readReportSource(report);
    writtenDatabase written;
    if (!readWritten(output.text, written) || !sameRecords(read, written) ||
        !sameAsLibraryReads(output.text, written)) {
        std::abort();
    }
    const std::string message =
        read.accepted() ? std::string() : verify::converterMessage(read.failure) + "\n";
    if (status != (read.accepted() ? 0 : 1) || errors.text != message) {
        std::abort();
    }

    if (lseek(fd, 0, SEEK_SET) != 0 || !(verify::readReportSource(fd) == read)) {
        std::abort();
    }
    return 0;
}
