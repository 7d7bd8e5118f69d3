// Runs two commands alternately, or one alone, and prints for each run which command it
// was, its wall time in nanoseconds and its peak resident memory in KiB. Small and
// statically linked: a child's peak memory can be no lower than that of its parent.
//
//   paired_runs RUNS -- COMMAND_A ARG... [-- COMMAND_B ARG...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>  // environ

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long now_nanoseconds() {
    timespec time{};
    // Cannot fail: the clock is always there and the pointer valid.
    static_cast<void>(clock_gettime(CLOCK_MONOTONIC, &time));
    return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

void run(char** command, char label, posix_spawn_file_actions_t* quiet) {
    const long long start = now_nanoseconds();
    pid_t child = 0;
    if (posix_spawn(&child, command[0], quiet, nullptr, command, environ) != 0) {
        std::perror(command[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const long long elapsed = now_nanoseconds() - start;
    std::printf("%c %lld %ld\n", label, elapsed, usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        static_cast<void>(std::fputs(
            "usage: paired_runs RUNS -- COMMAND_A ARG... [-- COMMAND_B ARG...]\n", stderr));
        return 2;
    }
    const long pairs = std::strtol(argv[1], nullptr, 10);
    char** command_a = argv + 3;
    char** command_b = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            command_b = argv + i + 1;
            break;
        }
    }

    posix_spawn_file_actions_t quiet{};
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (long i = 0; i < pairs; ++i) {
        run(command_a, 'A', &quiet);
        if (command_b != nullptr) run(command_b, 'B', &quiet);
    }
    return 0;
}
