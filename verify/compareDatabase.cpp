// A database file with the report it was converted from: the report's second
// reader gives the records as the converter writes them, and the file read
// back must hold the same records, fields and values in the same order.
#include "compareSupport.h"
#include "reportSource.h"

#include <string>

namespace verify {

using namespace detail;

namespace {

std::string recordItem(const reportRecord& record) {
    return "record " + shown(record.name) + " (" + std::string(record.type) + ")";
}

// The value of a field of the file with that of the report's field it pairs
// with, their names already found the same.
void compareValue(const asciiFieldValue& field, const reportField& expected,
                  const reportRecord& source, differenceList& differences) {
    if (field.value.value() != expected.value) {
        differences.add(field.position.line,
                        recordItem(source) + ": field " + std::string(expected.name),
                        shown(expected.value), shown(field.value.value()));
    }
}

// A field of the file with the report's field it pairs with.
void compareField(const asciiFieldValue& field, const reportField& expected,
                  const reportRecord& source, differenceList& differences) {
    if (field.name.value() != expected.name) {
        differences.add(field.position.line, recordItem(source) + ": field name",
                        std::string(expected.name), std::string(field.name.value()));
    }
    compareValue(field, expected, source, differences);
}

void compareRecord(const asciiRecord& written, const reportRecord& source,
                   differenceList& differences) {
    // Named only when there is a difference to name it in.
    const auto item = [&source] { return recordItem(source); };
    const uint32_t at = written.position.line;
    if (written.type.value() != source.type) {
        differences.add(at, item() + ": type", std::string(source.type),
                        std::string(written.type.value()));
    }
    if (written.name.value() != source.name) {
        differences.add(at, item() + ": name", shown(source.name), shown(written.name.value()));
    }
    const std::span<const asciiFieldValue> fields = written.fields;
    const auto sameName = [&](std::size_t s, std::size_t w) {
        return source.fields[s].name == fields[w].name.value();
    };
    // Nearly always the names match one for one, and pairing them is plain.
    bool oneForOne = source.fields.size() == fields.size();
    for (std::size_t f = 0; oneForOne && f < fields.size(); ++f) {
        oneForOne = sameName(f, f);
    }
    if (oneForOne) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            compareValue(fields[f], source.fields[f], source, differences);
        }
        return;
    }
    const std::vector<pairing> steps = pairInOrder(source.fields.size(), fields.size(), sameName);
    for (const pairing& step : steps) {
        if (!step.written) {
            const reportField& field = source.fields[*step.source];
            const std::string name(field.name);
            differences.add(at, item() + ": field " + name,
                            "field " + name + " " + shown(field.value) + " (report line " +
                                std::to_string(field.line) + ")",
                            "no such field");
            continue;
        }
        const asciiFieldValue& field = fields[*step.written];
        if (!step.source) {
            differences.add(field.position.line, item() + ": field", "no such field",
                            "field " + std::string(field.name.value()));
            continue;
        }
        compareField(field, source.fields[*step.source], source, differences);
    }
}

std::string failureText(const reportFailure& failure) {
    switch (failure.kind) {
    case reportFailureKind::syntaxError:
        return "a report that stops converting at line " + std::to_string(failure.line) + " (" +
               shown(failure.token) + ")";
    case reportFailureKind::wordTooLong:
        return "a report with a word too long to convert at line " + std::to_string(failure.line);
    case reportFailureKind::readError:
        return "a report that cannot be read";
    default:
        return "a report that converts";
    }
}

} // namespace

verification verifyDatabaseFile(std::string_view report, std::string_view text,
                                std::string_view fileName) {
    differenceList differences(fileName);
    const reportContents source = readReportSource(report);
    if (!source.accepted()) {
        // What the converter wrote before it stopped is an incomplete
        // database, whatever it holds.
        differences.add(0, "conversion", failureText(source.failure), "a database file");
    }
    const std::optional<dbAsciiFile> file = readOutput(text, fileName, differences);
    if (!file) {
        return differences.take();
    }
    checkOnly(*file, {.records = true}, differences);
    const std::span<const asciiRecord> records = file->records();
    const std::vector<reportRecord>& expected = source.records;
    const std::vector<pairing> steps =
        pairInOrder(expected.size(), records.size(), [&](std::size_t s, std::size_t w) {
            return expected[s].name == records[w].name.value() &&
                   expected[s].type == records[w].type.value();
        });
    for (const pairing& step : steps) {
        if (!step.written) {
            const reportRecord& record = expected[*step.source];
            differences.add(0, recordItem(record),
                            recordItem(record) + " (report line " + std::to_string(record.line) +
                                ")",
                            "no such record");
        } else if (!step.source) {
            const asciiRecord& record = records[*step.written];
            differences.add(record.position.line, "record", "no such record",
                            "record " + shown(record.name.value()) + " (" +
                                std::string(record.type.value()) + ")");
        } else {
            compareRecord(records[*step.written], expected[*step.source], differences);
        }
    }
    return differences.take();
}

} // namespace verify
