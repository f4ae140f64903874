// Runs a command a few times with standard input from a file and standard
// output to /dev/null, and prints the shortest wall time in seconds and the
// largest peak resident size in KiB:
//
//   pellum_measure RUNS INPUT_FILE|- COMMAND [ARGUMENT...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        (void)std::fprintf(stderr, "usage: %s runs input_file|- command [argument...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    double best = 1e30;
    long peakKib = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            if (argv[2][0] != '-' || argv[2][1] != '\0') {
                const int input = open(argv[2], O_RDONLY);
                if (input < 0 || dup2(input, 0) < 0) {
                    _exit(126);
                }
            }
            const int output = open("/dev/null", O_WRONLY);
            if (output < 0 || dup2(output, 1) < 0) {
                _exit(126);
            }
            execvp(argv[3], argv + 3);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
            std::perror("run");
            return 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            (void)std::fprintf(stderr, "%s failed with status %d\n", argv[3], status);
            return 1;
        }
        best = seconds < best ? seconds : best;
        peakKib = usage.ru_maxrss > peakKib ? usage.ru_maxrss : peakKib;
    }
    std::printf("%.6f %ld\n", best, peakKib);
    return 0;
}
