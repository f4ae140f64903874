/*
 * Writes the result of a verification as titled sections and a closing line of counts.
 * writeVerifySummary hands writeSection a test that picks the outputs and a function that makes
 * their text; the outputs that differ go through writeDifferences, shared with the summary of a
 * conversion. An empty section prints nothing, and the counts returned feed the closing line,
 * except that of the outputs not converted, which is dropped.
 */
#include "verifySummary.h"

#include "fileNames.h"
#include "summary.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// One section: every output for which `belongs` holds, as `line` gives it.
size_t
writeSection(FILE* stream, const siteOutcome& outcome, const char* title,
             const std::function<bool(const outputEntry&)>& belongs,
             const std::function<std::string(const conversionOutcome&, const outputEntry&)>& line) {
    // Gathered before anything is printed, since the title gives their number.
    std::vector<std::string> lines;
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const outputEntry& output : conversion.outputs) {
            if (belongs(output)) {
                lines.push_back(line(conversion, output));
            }
        }
    }
    if (!lines.empty()) {
        (void)std::fprintf(stream, "%s (%zu):\n", title, lines.size());
        for (const std::string& each : lines) {
            (void)std::fputs(each.c_str(), stream);
        }
    }
    return lines.size();
}

// Takes the conversion without using it, so that it can be passed as `line` like the two functions
// below.
std::string nameOnly(const conversionOutcome& /*conversion*/, const outputEntry& output) {
    return "  " + printableName(output.file) + "\n";
}

// The messages are the whole conversion's, so two outputs of one conversion in the same section
// each repeat them.
std::string withMessages(const conversionOutcome& conversion, const outputEntry& output) {
    return nameOnly(conversion, output) + indentedLines(conversion.messages);
}

std::string withReason(const conversionOutcome& conversion, const outputEntry& output) {
    return "  " + printableName(output.file) + ", " + conversion.subject + ": " +
           conversion.messages + "\n";
}

} // namespace

void writeVerifySummary(FILE* stream, const siteOutcome& outcome) {
    const auto present = [](const outputEntry& output) {
        return output.status == outputStatus::written;
    };
    const size_t verified = writeSection(
        stream, outcome, "Verified",
        [&](const outputEntry& output) {
            // An output that was read but has no check is not verified; it falls to the Not
            // verified section below.
            return present(output) && output.check && output.check->verified();
        },
        nameOnly);
    const size_t differing = writeDifferences(stream, outcome, "Differs from its source");
    const size_t missing = writeSection(
        stream, outcome, "Missing",
        [](const outputEntry& output) { return output.status == outputStatus::missing; }, nameOnly);
    const size_t unread = writeSection(
        stream, outcome, "Cannot be read",
        [](const outputEntry& output) { return output.status == outputStatus::failed; },
        withMessages);
    const size_t unverified = writeSection(
        stream, outcome, "Not verified",
        [&](const outputEntry& output) {
            // Either the file was read but the verifier gave no check, or a stop came before it
            // was reached. The closing line adds the unreadable ones: 1 unreadable and 2 from here
            // make 3 not verified.
            return (present(output) && !output.check) || output.status == outputStatus::interrupted;
        },
        withMessages);
    (void)writeSection(
        stream, outcome, "Not converted, and not in the folder",
        [](const outputEntry& output) {
            // A skipped output that has a check is one findLeftovers found in the folder, so it
            // does not belong under this title.
            return output.status == outputStatus::skipped && !output.check;
        },
        withReason);
    if (outcome.withoutLock) {
        (void)std::fputs("the folder is read-only: verified without the lock\n", stream);
    }
    (void)std::fprintf(stream,
                       "%zu verified, %zu differing from its source, %zu missing, %zu not "
                       "verified",
                       verified, differing, missing, unread + unverified);
    if (outcome.interrupted) {
        (void)std::fputs("; interrupted", stream);
    }
    (void)std::fprintf(stream, "; nothing written; outputs in %s\n",
                       printableName(outcome.outputFolder).c_str());
}
