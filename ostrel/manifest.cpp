// The manifest of a migration, as JSON: nlohmann-json keeps the escaping right.
#include "manifest.h"

#include "jsonText.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

namespace {

using json = nlohmann::ordered_json;

// A path or text by the JSON convention of the suite (jsonText.h).
json textOf(std::string_view bytes) {
    return json(jsonText(bytes));
}

// Paths are kept absolute, so that the record still says which files were
// read once it is moved away from the folder it was made in.
std::string absolutePath(const std::string& path) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

json pathList(const std::vector<std::string>& paths) {
    json list = json::array();
    for (const std::string& path : paths) {
        list.push_back(textOf(absolutePath(path)));
    }
    return list;
}

// A digest, or null where there is none.
json digestOf(const std::string& sha256) {
    return sha256.empty() ? json(nullptr) : json(sha256);
}

// The digest of an output, or null when it was not written.
json outputDigestOf(const siteOutcome& outcome, const outputEntry& output) {
    const auto found = outcome.outputDigests.find(output.file);
    return output.status == outputStatus::written && found != outcome.outputDigests.end()
               ? digestOf(found->second)
               : json(nullptr);
}

// Whether the output was verified: null when it was not, else its
// differences from its source, in the order found.
void addVerification(json& entry, const outputEntry& output) {
    if (!output.check) {
        entry["verified"] = nullptr;
        entry["differences"] = json::array();
        return;
    }
    entry["verified"] = output.check->verified();
    json differences = json::array();
    for (const verify::difference& found : output.check->differences) {
        differences.push_back({{"file", textOf(found.file)},
                               {"line", found.line},
                               {"item", textOf(found.item)},
                               {"source", textOf(found.source)},
                               {"written", textOf(found.written)}});
    }
    entry["differences"] = std::move(differences);
}

json messageLines(const std::string& messages) {
    json lines = json::array();
    size_t start = 0;
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        if (end == std::string::npos) {
            end = messages.size();
        }
        lines.push_back(textOf(messages.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string manifestText(const siteOutcome& outcome) {
    json manifest;
    manifest["formatVersion"] = manifestFormatVersion;
    manifest["definitionFile"] = textOf(absolutePath(outcome.definitionFile));
    manifest["headerFolder"] = textOf(absolutePath(outcome.headerFolder));
    manifest["outputFolder"] = textOf(absolutePath(outcome.outputFolder));
    manifest["complete"] = exitStatusOf(outcome) == migrationComplete;
    manifest["interrupted"] = outcome.interrupted;
    manifest["summaryWritten"] = outcome.summaryWritten;
    manifest["verifying"] = outcome.verifying;
    manifest["verifyOnly"] = outcome.verifyOnly;
    manifest["withoutLock"] = outcome.withoutLock;
    json problems = json::array();
    for (const std::string& problem : outcome.problems) {
        problems.push_back(textOf(problem));
    }
    manifest["problems"] = std::move(problems);
    json outputs = json::array();
    json notConverted = json::array();
    for (const conversionOutcome& conversion : outcome.conversions) {
        const json messages = messageLines(conversion.messages);
        for (const outputEntry& output : conversion.outputs) {
            json entry;
            entry["file"] = textOf(output.file);
            // Verifying only, an output found in the folder was not written now.
            entry["status"] = outcome.verifyOnly && output.status == outputStatus::written
                                  ? "present"
                                  : statusName(output.status);
            if (conversion.tool.empty()) {
                entry["subject"] = textOf(conversion.subject);
            } else {
                entry["tool"] = conversion.tool;
                entry["command"] = textOf(conversion.subject);
            }
            entry["inputs"] = pathList(conversion.inputs);
            entry["messages"] = messages;
            entry["sha256"] = outputDigestOf(outcome, output);
            addVerification(entry, output);
            outputs.push_back(std::move(entry));
        }
        if (conversion.outputs.empty()) {
            json entry;
            entry["subject"] = textOf(conversion.subject);
            entry["inputs"] = pathList(conversion.inputs);
            entry["reason"] = textOf(conversion.messages);
            notConverted.push_back(std::move(entry));
        }
    }
    manifest["outputs"] = std::move(outputs);
    manifest["notConverted"] = std::move(notConverted);
    json stale = json::array();
    for (const staleEntry& entry : outcome.stale) {
        stale.push_back({{"file", textOf(entry.name)},
                         {"kind", entry.partialFolder ? "partialFolder" : "output"},
                         {"sha256", digestOf(entry.sha256)},
                         {"writtenSha256", digestOf(entry.writtenSha256)},
                         {"fromEarlierRun", entry.unchanged},
                         {"changedSince", entry.knownToProgram && !entry.unchanged},
                         {"removed", entry.removed}});
    }
    manifest["stale"] = std::move(stale);
    json inputFiles = json::array();
    for (const inputDigest& input : outcome.inputFiles) {
        inputFiles.push_back(
            {{"path", textOf(absolutePath(input.path))}, {"sha256", digestOf(input.sha256)}});
    }
    manifest["inputFiles"] = std::move(inputFiles);
    // Every path and text goes through jsonText, so a script gets the exact
    // bytes of each back; the dump has nothing left to replace.
    return manifest.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool writeManifestFile(const std::string& path, const siteOutcome& outcome, std::string& error) {
    const std::string text = manifestText(outcome);
    FILE* stream = std::fopen(path.c_str(), "w");
    if (stream == nullptr) {
        error = std::generic_category().message(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const int writeErrno = errno;
    if (std::fclose(stream) != 0 || !written) {
        error = std::generic_category().message(written ? errno : writeErrno);
        return false;
    }
    return true;
}

bool writeManifest(const stagingArea& staging, const siteOutcome& outcome, std::string& error) {
    const std::filesystem::path staged = staging.folder() / manifestName;
    return writeManifestFile(staged.string(), outcome, error) &&
           staging.publish(staged, manifestName, error);
}
