// run_program: the built program run as a child process, with the streams, signals, limits
// and injected faults a parent may give it, and what it wrote and how it ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spanimport::testing_support {

// Where the child's standard output or standard error goes.
enum class Sink : std::uint8_t {
    // Captured, through a pipe of capacity_of_a_pipe bytes whatever the page size.
    pipe,
    broken_pipe,  // a pipe whose reading end is closed before the child starts
    full_device,  // /dev/full
    closed,       // no open descriptor at all
    // A socket of messages whose send buffer is too small for a large report: a write of
    // it fails whole (EMSGSIZE), and what the child writes after that is read back.
    small_messages,
    regular_file,  // a file in the temporary folder, read back once the child has ended
};

// What a pipe to the child holds: Linux's default where pages are 4 KiB, and one page where
// they are 64 KiB (whose default would be 1 MiB), so that a large text fills it anywhere.
constexpr std::size_t capacity_of_a_pipe = std::size_t{64} * 1024;

// Whether the child's bytes on a stream sent to this sink are read back.
constexpr bool captured(Sink sink) {
    return sink == Sink::pipe || sink == Sink::small_messages || sink == Sink::regular_file;
}

// How the child inherits a signal.
enum class Signal : std::uint8_t {
    default_action,
    ignored,  // as some service managers leave SIGPIPE
    blocked,
};

// The system calls that the C library may make of select, as strace names them: select on
// x86-64, pselect6 on the other 64-bit architectures (arm64 and riscv64 have no select
// call, and mips64el's _newselect the C library leaves unused), and _newselect, pselect6 or
// pselect6_time64 on a 32-bit one. A name after '?' may be missing on this
// architecture; strace refuses one that is missing without it.
constexpr std::string_view wait_calls = "?select,?_newselect,pselect6,?pselect6_time64";

// What strace makes of each of some system calls, as its -e inject takes it: the calls
// ("close", or wait_calls) and what they return instead ("error=EPIPE", "retval=0"). On standard
// output alone, which must then be a regular file (as a file system that reports a failed write
// only at close makes the fault), or on every descriptor. No calls, no fault.
struct InjectedFault {
    std::string_view calls;
    std::string_view outcome;
    bool on_output_alone = false;
    bool injected() const { return !calls.empty(); }
};

// When the parent begins to read the child's standard output and error. Each start after
// the first waits for a sign, never for a time, so that a slow machine changes nothing.
enum class Reading : std::uint8_t {
    at_once,
    // Once the child has filled a pipe, so that its next write meets a full one and waits.
    once_full,
    // Once full, and, where the child is traced, once its trace shows that it has begun to
    // wait: however the child and the reader are scheduled, the reader then takes nothing
    // before the wait, so that the wait is certain to happen and be counted.
    once_waiting,
    // Once full, and the child's trace shows that it has waited twice (a traced run).
    once_waited_twice,
    // Only once the child has ended, as one whose wait fails does.
    once_ended,
};

struct RunOptions {
    Sink output = Sink::pipe;
    Sink error = Sink::pipe;
    Signal broken_pipe_signal = Signal::default_action;
    // O_NONBLOCK on the child's standard output and error, as a parent may leave it.
    bool nonblocking = false;
    Reading reading = Reading::at_once;
    // Read the pipes in small pieces with pauses, so that a large report fills them again.
    bool slow_reader = false;
    // Once reading may start, read nothing for this long more, and measure the processor
    // time the child uses meanwhile.
    int stalled_reader_milliseconds = 0;
    // RLIMIT_NOFILE at 0 in the child, as a parent may set it before exec.
    bool no_descriptors_allowed = false;
    // A fault that strace injects into the child's system calls instead of making them.
    InjectedFault fault = {};
    // Trace the child even without a fault, to count its writes and waits.
    bool count_calls = false;
    // RLIMIT_STACK in the child, in bytes, as a parent may set it before exec, and address
    // randomisation off, so that the stack has the same room at every run. 0 for the limit
    // and randomisation this process has.
    std::size_t stack_limit = 0;
    // The child as the first process of a PID namespace of its own, as a container's init:
    // there the kernel ignores a signal whose action is the default.
    bool first_of_a_pid_namespace = false;
};

struct RunResult {
    std::string output;
    std::string error;
    int exit_status = -1;  // -1 when the child ended by a signal
    int signal = 0;        // the signal that ended it, or 0
    // The processor time the child used while the reader stalled.
    double stalled_cpu_seconds = 0;
    // Where the child was traced (count_calls, a fault): its write calls on standard output
    // and on standard error, and its waits (calls of wait_calls).
    int output_writes = 0;
    int error_writes = 0;
    int waits = 0;
    // Why the child was not started, where the kernel would refuse its arguments as too
    // long under the stack limit it would have; the rest of the result is then empty.
    std::optional<std::string> not_started;
};

// Runs the program with exactly this argument vector (argv[0] included, possibly empty),
// standard input from /dev/null. A wrapper command from SPANIMPORT_TEST_WRAPPER, such as
// a memory checker, goes in front; the vector's first element is then not the child's
// argv[0]. A program of another architecture is started by the emulator the build names
// (SPANIMPORT_TEST_EMULATOR, a user-mode qemu), which is given argv[0] by its -0 option.
RunResult run_program(const std::string& program, const std::vector<std::string>& argv,
                      const RunOptions& options = {});

// Whether run_program puts a wrapper in front of the program, which then sets argv[0].
bool wrapped();

// Whether the program runs under an emulator, which cannot start it with an empty vector.
bool emulated();

// Whether strace can trace a child here, which a fault, count_calls and
// Reading::once_waited_twice need.
bool can_trace();

// Whether strace can also inject a fault into a program of this architecture here: it
// cannot tamper with a 32-bit program's calls on a 64-bit mips kernel, whose calls are then
// skipped, as if the system lacked them, and it shows them injected all the same.
bool can_inject();

// Whether a PID namespace can be made here, which first_of_a_pid_namespace needs.
bool can_start_a_pid_namespace();

// Whether the program starts without opening a file: no wrapper, no emulator, and no
// dynamic loader, so that it runs even where no descriptor may be opened.
bool starts_without_opening_files();

}  // namespace spanimport::testing_support
