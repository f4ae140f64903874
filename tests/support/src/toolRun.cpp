/*
 * Runs a program in a child process whose standard streams are files in its working directory,
 * then gathers those files and the wait status into a toolResult. Both public runners go through
 * one function and differ only in the alarm and the input they pass. The directory must exist
 * beforehand, which a scratchDirectory object ensures for as long as it lives.
 */
#include "toolRun.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

toolResult runWithAlarm(unsigned seconds, const std::string& program,
                        const std::vector<std::string>& arguments, const fs::path& directory,
                        const std::string& input) {
    // The child opens these paths after its chdir, so directory has to be absolute. The program
    // itself can see the three files while it runs.
    const fs::path outPath = directory / ".stdout";
    const fs::path errPath = directory / ".stderr";
    const fs::path inPath = directory / ".stdin";
    writeFile(inPath, input);

    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) {
            // _exit skips the exit handlers and stdio buffers that fork copied from the test
            // process; running them here could repeat the parent's output.
            _exit(126);
        }
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        (void)alarm(seconds); // kept across exec; 0 sets none
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // exitStatus keeps its default of -1 when fork or wait4 fails.
    toolResult result;
    int status = 0;
    struct rusage usage = {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        // A program ended by SIGALRM, signal 14 on Linux, gives 128 + 14 = 142.
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.peakKiB = usage.ru_maxrss;
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    fs::remove(inPath);
    return result;
}

} // namespace

toolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const fs::path& directory, const std::string& input) {
    return runWithAlarm(0, program, arguments, directory, input);
}

toolResult runToolWithin(unsigned seconds, const std::string& program,
                         const std::vector<std::string>& arguments, const fs::path& directory) {
    return runWithAlarm(seconds, program, arguments, directory, "");
}

scratchDirectory::scratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kymtest.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

scratchDirectory::~scratchDirectory() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the test program.
    fs::remove_all(path_, ignored);
}

std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
}

std::string withoutLineNumbers(const std::string& text) {
    static const std::regex lineNumber(" line [0-9]+:");
    return std::regex_replace(text, lineNumber, " line N:");
}
