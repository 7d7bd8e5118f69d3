// run_program: the built program run as a child process, with the streams, signals, limits
// and injected faults a parent may give it, and what it wrote and how it ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace spanimport::testing_support {

// Where the child's standard output or standard error goes.
enum class Sink : std::uint8_t {
    pipe,         // captured
    broken_pipe,  // a pipe whose reading end is closed before the child starts
    full_device,  // /dev/full
    closed,       // no open descriptor at all
    // A socket of messages whose send buffer is too small for a large report: a write of
    // it fails whole (EMSGSIZE), and what the child writes after that is read back.
    small_messages,
    regular_file,  // a file in the temporary folder, read back once the child has ended
};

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

// What strace makes of each of some system calls, as its -e inject takes it: the calls
// ("close", or "select,pselect6" for a wait, as the C library makes select of pselect6 on
// x86-64) and what they return instead ("error=EPIPE", "retval=0"). On standard output alone,
// which must then be a regular file (as a file system that reports a failed write only at
// close makes the fault), or on every descriptor. No calls, no fault.
struct InjectedFault {
    std::string calls;
    std::string outcome;
    bool on_output_alone = false;
    bool injected() const { return !calls.empty(); }
};

struct RunOptions {
    Sink output = Sink::pipe;
    Sink error = Sink::pipe;
    Signal broken_pipe_signal = Signal::default_action;
    // O_NONBLOCK on the child's standard output and error, as a parent may leave it.
    bool nonblocking = false;
    // Read the pipes in small pieces with pauses, so that a large report fills them.
    bool slow_reader = false;
    // Once the child has filled the output pipe, read nothing for this long, so that a large
    // report waits on it.
    int stalled_reader_milliseconds = 0;
    // RLIMIT_NOFILE at 0 in the child, as a parent may set it before exec.
    bool no_descriptors_allowed = false;
    // A fault that strace injects into the child's system calls instead of making them.
    InjectedFault fault = {};
    // Count the child's write calls on each stream (strace traces them).
    bool count_writes = false;
    // RLIMIT_STACK in the child, in bytes, as a parent may set it before exec, and address
    // randomisation off, so that the stack has the same room at every run. 0 for the limit
    // and randomisation this process has.
    std::size_t stack_limit = 0;
};

struct RunResult {
    std::string output;
    std::string error;
    int exit_status = -1;  // -1 when the child ended by a signal
    int signal = 0;        // the signal that ended it, or 0
    // The processor time the child used while the reader stalled.
    double stalled_cpu_seconds = 0;
    // With count_writes: the write calls on standard output and on standard error.
    int output_writes = 0;
    int error_writes = 0;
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

// Whether strace can trace a child here, which fault and count_writes need; each traces the
// child, so a run takes one of them.
bool can_trace();

// Whether the program starts without opening a file: no wrapper, no emulator, and no
// dynamic loader, so that it runs even where no descriptor may be opened.
bool starts_without_opening_files();

}  // namespace spanimport::testing_support
