/*
 * Turns the outcome of a run into text for the user: titled sections, then one closing line of
 * counts. The section writers that give a count work in two passes, first counting for the title
 * and then printing; a count of zero prints nothing, and the closing line reuses the numbers they
 * return. writeSummary fixes the order of the sections. deliverWhole renders such a text in memory
 * and then copies it to the real stream, so that a failed write can be told with its reason;
 * deliverSummary is writeSummary sent that way.
 */
#include "summary.h"

#include "fileNames.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace {

// Messages indented under their outputs, each line made printable (a tab
// stays a tab).
void writeMessages(FILE* stream, const std::string& messages) {
    std::string_view rest = messages;
    while (!rest.empty()) {
        // A last line without a newline gives npos, and the whole rest is then the line. A newline
        // at the very end starts no further line, while an empty line in the middle is still
        // printed, as the indent alone.
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::string shown;
        size_t start = 0;
        // Splits the line at its tabs, since printableName must not see them. For "a<tab>b" the
        // first turn adds "a" and a tab and sets start to 2; the second finds no tab, takes the
        // text from 2 to the end and stops.
        for (size_t tab = line.find('\t');; tab = line.find('\t', start)) {
            shown += printableName(line.substr(start, tab - start));
            if (tab == std::string_view::npos) {
                break;
            }
            shown += '\t';
            start = tab + 1;
        }
        (void)std::fprintf(stream, "      %s\n", shown.c_str());
    }
}

// One line for an output, without a newline. With a tool it is "  file from command", or only "
// file" when the output was written and there is nothing to say; without a tool it is "  file,
// subject: messages", and "  subject: messages" for a conversion that names no output.
std::string describe(const conversionOutcome& conversion, const outputEntry& output) {
    std::string text = "  ";
    if (!output.file.empty()) {
        text += printableName(output.file);
        text += conversion.tool.empty() ? ", " : " from ";
    }
    if (conversion.tool.empty()) {
        text += conversion.subject + ": " + conversion.messages;
    } else if (output.status != outputStatus::written || !conversion.messages.empty()) {
        // The command as it is, to be pasted, unless it holds bytes a
        // terminal cannot show (the manifest has them exactly).
        text += hasOnlyPrintable(conversion.subject) ? conversion.subject
                                                     : printableName(conversion.subject);
    } else {
        // Takes back the " from " added above, as no command follows it. This relies on
        // output.file being set, since the ending is added only then.
        text.resize(text.size() - std::string_view(" from ").size());
    }
    return text;
}

// One section: the outputs of every conversion that have `status`, and the
// messages of the conversions whose worst status it is.
size_t writeSection(FILE* stream, const siteOutcome& outcome, outputStatus status,
                    const char* title) {
    size_t count = 0;
    for (const conversionOutcome& conversion : outcome.conversions) {
        // A conversion without outputs has no status of its own to look at; it counts as one
        // skipped entry, and the printing pass below must treat it the same way or the title's
        // number would be wrong.
        if (conversion.outputs.empty() && status == outputStatus::skipped) {
            ++count;
        }
        for (const outputEntry& output : conversion.outputs) {
            count += output.status == status ? 1 : 0;
        }
    }
    if (count == 0) {
        return 0;
    }
    (void)std::fprintf(stream, "%s (%zu):\n", title, count);
    for (const conversionOutcome& conversion : outcome.conversions) {
        if (conversion.outputs.empty()) {
            if (status == outputStatus::skipped) {
                (void)std::fprintf(stream, "%s\n", describe(conversion, {}).c_str());
            }
            continue;
        }
        bool any = false;
        for (const outputEntry& output : conversion.outputs) {
            if (output.status == status) {
                (void)std::fprintf(stream, "%s\n", describe(conversion, output).c_str());
                any = true;
            }
        }
        // Messages belong to the conversion and not to one output, so they are printed in one
        // section only: if a conversion has one output written and one failed, and worstStatus
        // gives failed, both sections name their output but only Failed shows the messages.
        // Without a tool, describe has already put them on the line.
        if (any && !conversion.tool.empty() && worstStatus(conversion) == status) {
            writeMessages(stream, conversion.messages);
        }
    }
    return count;
}

// What the folder holds that is not from this run, each with what is known
// of it.
void writeStale(FILE* stream, const siteOutcome& outcome) {
    if (outcome.stale.empty()) {
        return;
    }
    (void)std::fprintf(stream, "Not from this run (%zu):\n", outcome.stale.size());
    for (const staleEntry& entry : outcome.stale) {
        std::string text = "  " + printableName(entry.name);
        if (entry.partialFolder) {
            text += "/, the partial folder of a run that did not end";
        } else if (entry.unchanged) {
            // Tested before knownToProgram, so that the next branch is left with the files that
            // are known but no longer have their digest.
            text += ", written by an earlier run, unchanged";
        } else if (entry.knownToProgram) {
            text += ", written by an earlier run, changed since";
        } else {
            text += ", not known to be written by ostrel";
        }
        if (entry.removed) {
            text += "; removed";
        }
        (void)std::fprintf(stream, "%s\n", text.c_str());
    }
}

} // namespace

// Unlike writeMessages, this hands tabs to printableName with the rest of the line. Empty messages
// give an empty text.
std::string indentedLines(const std::string& messages) {
    std::string text;
    size_t start = 0;
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        if (end == std::string::npos) {
            // The last line has no newline. For "a\nb" the second turn starts at 2 and ends at 3;
            // start then becomes 4, past the size, and the loop ends.
            end = messages.size();
        }
        text += "      " + printableName(messages.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return text;
}

size_t writeDifferences(FILE* stream, const siteOutcome& outcome, const char* title) {
    size_t count = 0;
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const outputEntry& output : conversion.outputs) {
            count += differsFromSource(output) ? 1 : 0;
        }
    }
    if (count == 0) {
        return 0;
    }
    (void)std::fprintf(stream, "%s (%zu):\n", title, count);
    for (const conversionOutcome& conversion : outcome.conversions) {
        for (const outputEntry& output : conversion.outputs) {
            if (!differsFromSource(output)) {
                continue;
            }
            (void)std::fprintf(stream, "  %s\n", printableName(output.file).c_str());
            std::string lines;
            // Following check here relies on differsFromSource being true only for an output that
            // has one.
            for (const verify::difference& found : output.check->differences) {
                lines += verify::differenceText(found) + '\n';
            }
            writeMessages(stream, lines);
        }
    }
    return count;
}

void writeSummary(FILE* stream, const siteOutcome& outcome) {
    // First, since it explains the failures below it.
    if (!outcome.definitionLacks.empty()) {
        (void)std::fprintf(stream, "The definition file %s lacks what a program needs:\n",
                           printableName(outcome.definitionFile).c_str());
        for (const std::string& reason : outcome.definitionLacks) {
            (void)std::fprintf(stream, "  %s\n", printableName(reason).c_str());
        }
    }
    // Sections choose by status, but writeDifferences chooses by the check, so an output can stand
    // both under Written and among the differing. That is why the closing line gives differing
    // apart and never adds it to the other counts.
    const size_t written = writeSection(stream, outcome, outputStatus::written, "Written");
    const size_t differing = writeDifferences(stream, outcome, "Differs from its source");
    const size_t failed = writeSection(stream, outcome, outputStatus::failed, "Failed");
    const size_t skipped = writeSection(stream, outcome, outputStatus::skipped, "Not converted");
    const size_t interrupted = writeSection(stream, outcome, outputStatus::interrupted,
                                            "Not converted, the run was interrupted");
    writeStale(stream, outcome);
    (void)std::fprintf(stream, "%zu written, %zu failed, %zu not converted", written, failed,
                       skipped + interrupted);
    if (differing != 0) {
        (void)std::fprintf(stream, "; %zu differing from its source", differing);
    }
    if (!outcome.verifying) {
        (void)std::fputs("; not verified", stream);
    }
    if (outcome.interrupted) {
        (void)std::fputs("; interrupted", stream);
    }
    (void)std::fprintf(stream, "; outputs in %s\n", printableName(outcome.outputFolder).c_str());
}

bool deliverSummary(FILE* stream, const siteOutcome& outcome, std::string& error) {
    // Holding outcome by reference is enough, as deliverWhole calls the function before it
    // returns.
    return deliverWhole(
        stream, [&outcome](FILE* memory) { writeSummary(memory, outcome); }, error);
}

bool deliverWhole(FILE* stream, const std::function<void(FILE*)>& write, std::string& error) {
    // Made whole in memory first, so that the reason of a failed write is
    // the errno of that write and not of some later one.
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = ::open_memstream(&text, &size);
    if (memory == nullptr) {
        error = std::generic_category().message(errno);
        return false;
    }
    // text and size are sure to describe the whole output only after the stream is closed, so they
    // are read after the fclose below. The buffer outlives the stream and has to be freed here.
    write(memory);
    (void)std::fclose(memory);
    errno = 0;
    // The flush matters as much as the write: fwrite may only fill the stream's buffer, and a full
    // disk then shows at the flush. An empty text passes the first test as 0 == 0 and is still
    // flushed.
    const bool written = std::fwrite(text, 1, size, stream) == size && std::fflush(stream) == 0;
    // Kept before free, which may change errno.
    const int writeErrno = errno;
    std::free(text); // NOLINT(cppcoreguidelines-no-malloc): open_memstream's buffer
    // The stream's error mark can also come from an earlier write; errno is then still 0 from the
    // reset above, and EIO stands in as the reason.
    if (!written || std::ferror(stream) != 0) {
        error = std::generic_category().message(writeErrno != 0 ? writeErrno : EIO);
        return false;
    }
    return true;
}
