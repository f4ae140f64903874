// The built migration program and what its output folder holds afterwards:
// the digests of the manifest.
#include "siteFixture.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using namespace siteFixture;
using json = nlohmann::json;

const std::string ostrel = OSTREL_PATH;

std::vector<std::string> sampleArguments(const fs::path& output) {
    return {"--definition", definitionFile.string(), "--headers",    headerFolder.string(),
            "--output",     output.string(),         report.string()};
}

// What sha256sum prints for the file at path.
std::string sha256sumOf(const fs::path& path) {
    const toolResult sum = runTool("/usr/bin/sha256sum", {path.string()}, path.parent_path());
    EXPECT_EQ(sum.exitStatus, 0) << sum.err;
    return sum.out.substr(0, sum.out.find(' '));
}

TEST(manifestDigests, everyInputAndOutputHasTheDigestSha256sumGives) {
    scratchDirectory scratch;
    const fs::path output = scratch / "out";
    const toolResult run = runTool(ostrel, sampleArguments(output), scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const json manifest = json::parse(readFile(output / "migration.json"));
    EXPECT_EQ(manifest["formatVersion"], 2);

    ASSERT_EQ(manifest["outputs"].size(), sampleOutputs().size());
    for (const json& entry : manifest["outputs"]) {
        const std::string file = entry["file"];
        EXPECT_EQ(entry["sha256"], sha256sumOf(output / file)) << file;
    }
    std::set<std::string> inputs;
    for (const json& input : manifest["inputFiles"]) {
        const std::string path = input["path"];
        inputs.insert(path);
        EXPECT_EQ(input["sha256"], sha256sumOf(path)) << path;
    }
    EXPECT_EQ(manifest["inputFiles"][0]["path"], definitionFile.string());
    EXPECT_TRUE(inputs.contains(report.string()));
    EXPECT_TRUE(inputs.contains((headerFolder / "dbCommon.h").string()));
    EXPECT_EQ(inputs.size(), 1 + 1 + 6U); // the definition file, the report, six headers
}

} // namespace
