/*
 * Sorts the outputs of a finished dry run into lists by their status and prints each list under a
 * title with its count. The lists are filled first and printed afterwards, because a title needs
 * the size of its list. Each entry is stored with its indent and newline, so printing only copies
 * it. One pass over the conversions fills the first four lists and a second over the stale entries
 * fills the last two.
 */
#include "checkSummary.h"

#include "fileNames.h"
#include "summary.h"

#include <functional>
#include <vector>

namespace {

// Prints nothing for an empty list, not even the title. The count is of entries, not of printed
// lines: a failed output followed by its messages is one entry.
void writeList(FILE* stream, const char* title, const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return;
    }
    (void)std::fprintf(stream, "%s (%zu):\n", title, lines.size());
    for (const std::string& line : lines) {
        (void)std::fputs(line.c_str(), stream);
    }
}

} // namespace

void writeCheckSummary(FILE* stream, const siteOutcome& outcome,
                       const std::set<std::string>& existing, bool prune) {
    std::vector<std::string> write;
    std::vector<std::string> replace;
    std::vector<std::string> fail;
    std::vector<std::string> notConverted;
    for (const conversionOutcome& conversion : outcome.conversions) {
        // With no outputs the loop below has nothing to report, so the conversion is listed by its
        // subject instead.
        if (conversion.outputs.empty()) {
            notConverted.push_back("  " + conversion.subject + ": " + conversion.messages + "\n");
        }
        // The messages belong to the whole conversion: if three of its outputs failed, they follow
        // the first and the other two show only their names.
        bool failedShown = false;
        for (const outputEntry& output : conversion.outputs) {
            const std::string name = "  " + printableName(output.file);
            switch (output.status) {
            case outputStatus::written:
                (existing.contains(output.file) ? replace : write).push_back(name + "\n");
                break;
            case outputStatus::skipped:
                notConverted.push_back(name + ", " + conversion.subject + ": " +
                                       conversion.messages + "\n");
                break;
            case outputStatus::failed:
            case outputStatus::interrupted:
            case outputStatus::missing:
                fail.push_back(name + " from " + conversion.subject + "\n" +
                               (failedShown ? "" : indentedLines(conversion.messages)));
                failedShown = true;
                break;
            }
        }
    }
    writeList(stream, "Would write", write);
    writeList(stream, "Would replace", replace);
    (void)writeDifferences(stream, outcome, "Would differ from its source");
    writeList(stream, "Would fail", fail);
    writeList(stream, "Would not convert", notConverted);
    std::vector<std::string> leave;
    std::vector<std::string> remove;
    for (const staleEntry& entry : outcome.stale) {
        // Without `prune` everything stale is left. With it, a partial folder or an unchanged file
        // is removed, while a changed file still stays.
        const bool removable = entry.partialFolder || entry.unchanged;
        (prune && removable ? remove : leave)
            .push_back("  " + printableName(entry.name) + (entry.partialFolder ? "/" : "") + "\n");
    }
    writeList(stream, "Would remove, not from this run", remove);
    writeList(stream, "Would leave, not from this run", leave);
    (void)std::fprintf(stream, "Checked only, nothing written; a run would end with status %d\n",
                       exitStatusOf(outcome));
}
