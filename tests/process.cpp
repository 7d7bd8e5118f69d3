#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "pipe_is_full.hpp"
#include "read_to_end.hpp"

namespace spanimport::testing_support {
namespace {

std::vector<std::string> words_of(const char* command) {
    std::vector<std::string> words;
    if (command == nullptr) return words;
    std::istringstream stream(command);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

std::vector<std::string> wrapper_words() {
    return words_of(std::getenv("SPANIMPORT_TEST_WRAPPER"));
}

#ifdef SPANIMPORT_TEST_EMULATOR
constexpr const char* emulator = SPANIMPORT_TEST_EMULATOR;
#else
constexpr const char* emulator = nullptr;
#endif

#ifdef SPANIMPORT_TEST_STATIC_PROGRAM
constexpr bool static_program = true;
#else
constexpr bool static_program = false;
#endif

struct ChildStream {
    int target;           // 1 or 2 in the child
    int parent_end = -1;  // the end the parent reads, for Sink::pipe
    int child_end = -1;   // what the child gets, or -1 to leave it closed
    std::string path;     // of a Sink::regular_file
};

// A new file in the temporary folder, open for writing; its path goes to path.
int temporary_file(std::string& path) {
    const char* const folder = std::getenv("TMPDIR");
    const std::string folder_path = folder != nullptr ? folder : "/tmp";
    path = folder_path + "/spanimport.XXXXXX";
    const int file = mkostemp(path.data(), O_CLOEXEC);
    if (file < 0) {
        throw std::runtime_error("no temporary file can be made in " + folder_path + ": " +
                                 std::strerror(errno));
    }
    return file;
}

// What a trace of strace shows so far: the write calls on descriptors 1 and 2, and the waits.
struct TracedCalls {
    int output_writes = 0;
    int error_writes = 0;
    int waits = 0;
};

// The names in wait_calls, without their '?'.
std::vector<std::string> wait_call_names() {
    std::vector<std::string> names;
    std::istringstream list{std::string(wait_calls)};
    for (std::string name; std::getline(list, name, ',');) {
        names.push_back(name.starts_with('?') ? name.substr(1) : name);
    }
    return names;
}

TracedCalls traced_calls(const std::string& trace_path) {
    TracedCalls calls;
    std::vector<std::string> waits = wait_call_names();
    for (auto& wait : waits) wait += "(";
    std::ifstream trace(trace_path);
    for (std::string line; std::getline(trace, line);) {
        if (line.starts_with("write(1,")) ++calls.output_writes;
        if (line.starts_with("write(2,")) ++calls.error_writes;
        for (const std::string& wait : waits) {
            if (line.starts_with(wait)) ++calls.waits;
        }
    }
    return calls;
}

// The bytes of a regular file the child wrote; the file goes.
std::string read_back(const ChildStream& stream) {
    lseek(stream.child_end, 0, SEEK_SET);
    std::string bytes = read_to_end(stream.child_end);
    close(stream.child_end);
    unlink(stream.path.c_str());
    return bytes;
}

ChildStream prepare(Sink sink, int target, bool nonblocking) {
    ChildStream stream{target, -1, -1, {}};
    std::array<int, 2> ends{};
    switch (sink) {
        case Sink::pipe:
            if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe");
            if (fcntl(ends[0], F_SETPIPE_SZ, static_cast<int>(capacity_of_a_pipe)) !=
                static_cast<int>(capacity_of_a_pipe)) {
                throw std::runtime_error("fcntl F_SETPIPE_SZ");
            }
            stream.parent_end = ends[0];
            stream.child_end = ends[1];
            break;
        case Sink::broken_pipe:
            if (pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe");
            close(ends[0]);
            stream.child_end = ends[1];
            break;
        case Sink::full_device:
            stream.child_end = open("/dev/full", O_WRONLY | O_CLOEXEC);
            if (stream.child_end < 0) throw std::runtime_error("open /dev/full");
            break;
        case Sink::small_messages: {
            if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
                throw std::runtime_error("socketpair");
            }
            constexpr int small_buffer = 4096;
            if (setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small_buffer, sizeof small_buffer) !=
                0) {
                throw std::runtime_error("setsockopt SO_SNDBUF");
            }
            stream.parent_end = ends[0];
            stream.child_end = ends[1];
            break;
        }
        case Sink::regular_file: stream.child_end = temporary_file(stream.path); break;
        case Sink::closed: break;
    }
    // The flag belongs to the open file, so only the child's end of a pipe gets it.
    if (nonblocking && stream.child_end >= 0 &&
        fcntl(stream.child_end, F_SETFL, fcntl(stream.child_end, F_GETFL) | O_NONBLOCK) != 0) {
        throw std::runtime_error("fcntl O_NONBLOCK");
    }
    return stream;
}

bool has_ended(pid_t child) {
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == child;
}

// Returns once reading may start: once the child has filled one of the pipes behind these
// ends, and has waited twice where asked, or once it has ended. However long the child takes
// to start (a memory checker or an emulator takes most of a second), it then meets a pipe
// that nobody empties.
void wait_for_reading(Reading reading, const std::array<int, 2>& parent_ends, pid_t child,
                      const std::string& trace_path) {
    constexpr timespec pause{0, 1'000'000};
    const auto a_pipe_is_full = [&] {
        return pipe_is_full(parent_ends[0]) || pipe_is_full(parent_ends[1]);
    };
    const auto may_read = [&] {
        switch (reading) {
            case Reading::at_once: return true;
            case Reading::once_full: return a_pipe_is_full();
            case Reading::once_waiting:
                return a_pipe_is_full() &&
                       (trace_path.empty() || traced_calls(trace_path).waits >= 1);
            case Reading::once_waited_twice:
                return a_pipe_is_full() && traced_calls(trace_path).waits >= 2;
            case Reading::once_ended: return false;
        }
        return true;
    };
    while (!may_read() && !has_ended(child)) nanosleep(&pause, nullptr);
}

// The processor time the child has used so far, in seconds.
double processor_seconds(pid_t child) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(child, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        throw std::runtime_error("the child's processor clock");
    }
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// Reads both pipes together, so that a child filling one cannot block on the other.
void drain(ChildStream& output, ChildStream& error, bool slow, RunResult& result) {
    constexpr std::size_t slow_piece = 4096;
    constexpr timespec slow_pause{0, 2'000'000};
    std::array<pollfd, 2> polled{pollfd{output.parent_end, POLLIN, 0},
                                 pollfd{error.parent_end, POLLIN, 0}};
    std::array<std::string*, 2> texts{&result.output, &result.error};
    std::array<char, 65536> buffer{};
    while (polled[0].fd >= 0 || polled[1].fd >= 0) {
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll");
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].fd < 0 || polled[i].revents == 0) continue;
            const ssize_t count =
                read(polled[i].fd, buffer.data(), slow ? slow_piece : buffer.size());
            if (count > 0) {
                texts[i]->append(buffer.data(), static_cast<std::size_t>(count));
                if (slow) nanosleep(&slow_pause, nullptr);
            } else if (count == 0 || errno != EINTR) {
                close(polled[i].fd);
                polled[i].fd = -1;
            }
        }
    }
}

// Why the kernel would refuse to start the executable with these words as its argument
// vector, with the environment where it is kept, or nothing where they fit: the path and
// each text, with its NUL and a pointer to it, count against a quarter of the stack limit
// (at least 32 pages, at most 6 MiB), and no one text may pass 32 pages.
std::optional<std::string> why_the_words_do_not_fit(const std::string& executable,
                                                    const std::vector<std::string>& words,
                                                    bool with_environment,
                                                    std::size_t stack_limit) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (stack_limit == 0) {
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        stack_limit = stack.rlim_cur;
    }
    const std::size_t most_of_one = 32 * page;
    const std::size_t room = std::max(std::min(stack_limit / 4, std::size_t{6} << 20), most_of_one);
    std::size_t needed = executable.size() + 1 + 2 * sizeof(char*);  // and the lists' ends
    const auto count = [&](std::string_view text) { needed += text.size() + 1 + sizeof(char*); };
    for (const auto& word : words) {
        if (word.size() + 1 > most_of_one) {
            return "an argument of " + std::to_string(word.size() + 1) + " bytes, more than the " +
                   std::to_string(most_of_one) + " of 32 pages that the kernel takes";
        }
        count(word);
    }
    if (with_environment) {
        for (char** variable = environ; *variable != nullptr; ++variable) count(*variable);
    }
    if (needed <= room) return std::nullopt;
    return "the arguments take " + std::to_string(needed) + " bytes, more than the " +
           std::to_string(room) + " that a stack limit of " + std::to_string(stack_limit) +
           " bytes leaves them";
}

// The exit status of these words run as a command with no output kept, or -1 where it
// could not start or ended by a signal.
int status_of(std::vector<const char*> words) {
    words.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(words[0], const_cast<char* const*>(words.data()));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// unshare(1) makes the namespace; one who is not root needs a user namespace for it, as
// a rootless container has.
std::vector<const char*> pid_namespace_words() {
    std::vector<const char*> words{"unshare", "--pid", "--fork", "--kill-child"};
    if (geteuid() != 0) words.insert(words.end(), {"--user", "--map-root-user"});
    return words;
}

}  // namespace

bool wrapped() { return !wrapper_words().empty(); }

bool emulated() { return !words_of(emulator).empty(); }

bool starts_without_opening_files() { return static_program && !wrapped() && !emulated(); }

bool can_trace() {
    static const bool traces = status_of({"strace", "-qq", "-o", "/dev/null", "true"}) == 0;
    return traces;
}

bool can_inject() {
    static const bool injects =
        status_of({"strace", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
                   "inject=write:retval=0", SPANIMPORT_TEST_WRITE_PROBE}) == 1;
    return injects;
}

bool can_start_a_pid_namespace() {
    static const bool starts = [] {
        std::vector<const char*> words = pid_namespace_words();
        words.push_back("true");
        return status_of(words) == 0;
    }();
    return starts;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& argv,
                      const RunOptions& options) {
    ChildStream output = prepare(options.output, STDOUT_FILENO, options.nonblocking);
    ChildStream error = prepare(options.error, STDERR_FILENO, options.nonblocking);
    std::vector<std::string> words = wrapper_words();
    // strace counts the writes and waits, and injects the fault, if any.
    const bool traced = options.fault.injected() || options.count_calls ||
                        options.reading == Reading::once_waited_twice;
    std::string trace_path;
    if (traced) {
        ::close(temporary_file(trace_path));
        const auto& fault = options.fault;
        std::string calls = "write,";
        calls += wait_calls;
        if (fault.injected()) (calls += ",") += fault.calls;
        std::vector<std::string> strace{"strace", "-qq", "-o", trace_path, "-e", "trace=" + calls};
        if (fault.injected()) {
            if (fault.on_output_alone) {
                if (options.output != Sink::regular_file) {
                    throw std::logic_error("a fault on standard output needs it in a regular file");
                }
                strace.insert(strace.end(), {"-P", output.path});
            }
            strace.insert(
                strace.end(),
                {"-e",
                 std::string("inject=").append(fault.calls).append(":").append(fault.outcome)});
        }
        words.insert(words.begin(), strace.begin(), strace.end());
    }
    // strace starts the program with the path as argv[0], so exec_as between them gives it
    // the argv[0] asked for, and replaces itself by the program.
    if (traced && !wrapped() && !emulated() && !argv.empty() && argv.front() != program) {
        words.insert(words.end(), {SPANIMPORT_TEST_EXEC_AS, argv.front()});
    }
    if (options.first_of_a_pid_namespace) {
        const std::vector<const char*> launcher = pid_namespace_words();
        words.insert(words.begin(), launcher.begin(), launcher.end());
    }
    if (std::vector<std::string> emulator_words = words_of(emulator); !emulator_words.empty()) {
        for (auto& word : emulator_words) words.push_back(std::move(word));
        if (!argv.empty()) words.insert(words.end(), {"-0", argv.front()});
    }
    const bool has_launcher = !words.empty();
    if (has_launcher) {
        words.push_back(program);
        for (std::size_t i = 1; i < argv.size(); ++i) words.push_back(argv[i]);
    } else {
        words = argv;
    }
    std::vector<char*> child_argv;
    child_argv.reserve(words.size() + 1);
    for (auto& word : words) child_argv.push_back(word.data());
    child_argv.push_back(nullptr);
    const std::string executable = has_launcher ? words.front() : program;
    if (auto reason =
            why_the_words_do_not_fit(executable, words, has_launcher, options.stack_limit)) {
        for (const ChildStream* stream : {&output, &error}) {
            for (const int end : {stream->parent_end, stream->child_end}) {
                if (end >= 0) close(end);
            }
            if (!stream->path.empty()) unlink(stream->path.c_str());
        }
        if (!trace_path.empty()) unlink(trace_path.c_str());
        RunResult not_started;
        not_started.not_started = std::move(reason);
        return not_started;
    }

    const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_input < 0) throw std::runtime_error("open /dev/null");

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        // Only calls that allocate nothing and take no lock from here on (the parent may
        // have threads): async-signal-safe ones, and setrlimit and execvp, which are not on
        // POSIX's list but are system calls and a PATH search in glibc.
        dup2(null_input, STDIN_FILENO);
        for (const ChildStream* stream : {&output, &error}) {
            if (stream->child_end >= 0) {
                dup2(stream->child_end, stream->target);
            } else {
                close(stream->target);
            }
        }
        static_cast<void>(
            signal(SIGPIPE, options.broken_pipe_signal == Signal::ignored ? SIG_IGN : SIG_DFL));
        sigset_t broken_pipe{};
        sigemptyset(&broken_pipe);
        sigaddset(&broken_pipe, SIGPIPE);
        sigprocmask(options.broken_pipe_signal == Signal::blocked ? SIG_BLOCK : SIG_UNBLOCK,
                    &broken_pipe, nullptr);
        if (options.stack_limit != 0) {
            const rlimit stack{options.stack_limit, options.stack_limit};
            setrlimit(RLIMIT_STACK, &stack);
            // A random start within the stack's first page would change its room by run.
            personality(ADDR_NO_RANDOMIZE);
        }
        if (options.no_descriptors_allowed) {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_NOFILE, &none);
        }
        char* empty_environment[] = {nullptr};
        // A wrapper or emulator is found on PATH and keeps the environment; the program
        // gets none.
        if (has_launcher) {
            execvp(executable.c_str(), child_argv.data());
        } else {
            execve(executable.c_str(), child_argv.data(), empty_environment);
        }
        _exit(127);
    }
    close(null_input);
    for (const ChildStream* stream : {&output, &error}) {
        if (stream->child_end >= 0 && stream->path.empty()) close(stream->child_end);
    }

    RunResult result;
    wait_for_reading(options.reading, {output.parent_end, error.parent_end}, child, trace_path);
    if (options.stalled_reader_milliseconds > 0) {
        const double before = processor_seconds(child);
        std::this_thread::sleep_for(std::chrono::milliseconds(options.stalled_reader_milliseconds));
        result.stalled_cpu_seconds = processor_seconds(child) - before;
    }
    drain(output, error, options.slow_reader, result);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!output.path.empty()) result.output = read_back(output);
    if (!error.path.empty()) result.error = read_back(error);
    if (traced) {
        const TracedCalls calls = traced_calls(trace_path);
        result.output_writes = calls.output_writes;
        result.error_writes = calls.error_writes;
        result.waits = calls.waits;
        unlink(trace_path.c_str());
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace spanimport::testing_support
