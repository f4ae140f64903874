#include "quernelHarness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace quernelTest {

namespace {

std::filesystem::path makeTemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quernel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

} // namespace

scratchDirectory::scratchDirectory() : path_(makeTemporaryDirectory()) {}

scratchDirectory::~scratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

runResult runQuernel(const std::filesystem::path& directory,
                     const std::vector<std::string>& arguments) {
    scratchDirectory streams;
    const std::string outPath = (streams / "stdout").string();
    const std::string errPath = (streams / "stderr").string();

    std::vector<std::string> words{QUERNEL_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        throw std::runtime_error("waitpid failed");
    }
    runResult result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
    if (!stream.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string withoutLineNumbers(const std::string& text) {
    static const std::regex lineNumber(" line [0-9]+:");
    return std::regex_replace(text, lineNumber, " line N:");
}

kymsdr::recordTypeSpec laidOut(std::vector<kymsdr::fieldSpec> fields) {
    constexpr int slot = 48; // room for any value, links included
    int offset = 32;         // behind the record name and its NUL
    kymsdr::recordTypeSpec type;
    for (kymsdr::fieldSpec& field : fields) {
        field.offset = static_cast<int16_t>(offset);
        offset += std::max<int>(slot, field.size);
        type.fields.emplace_back(field);
    }
    type.recSize = static_cast<int16_t>(offset);
    return type;
}

std::vector<kymsdr::fieldSpec> commonFields() {
    return {
        {.prompt = "Record Name",
         .name = "NAME",
         .size = 29,
         .special = 1,
         .fieldType = 0,
         .accessLevel = 1},
        {.prompt = "Descriptor",
         .name = "DESC",
         .size = 29,
         .fieldType = 0,
         .promptGroup = 1,
         .accessLevel = 1},
        {.prompt = "Forward Process Link",
         .name = "FLNK",
         .fieldType = 16,
         .promptGroup = 12,
         .accessLevel = 1},
    };
}

std::vector<kymsdr::fieldSpec> withCommonFields(const std::vector<kymsdr::fieldSpec>& own) {
    std::vector<kymsdr::fieldSpec> fields = commonFields();
    fields.insert(fields.end(), own.begin(), own.end());
    return fields;
}

kymsdr::fileBuilder oneRecordType(const std::string& name, const kymsdr::recordTypeSpec& type,
                                  const std::optional<kymsdr::menuList>& menus) {
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, name});
    file.recordDescriptions({std::nullopt, type});
    if (menus) {
        file.recordTypeMenus({std::nullopt, *menus});
    }
    return file;
}

std::string recordTypeText(const std::string& name, const std::string& blocks) {
    return "recordtype(" + name + ") {\n\tinclude \"dbCommon.dbd\" \n" + blocks + "}\n";
}

} // namespace quernelTest
