#pragma once

#include <string>
#include <vector>

namespace spanimport::testing_support {

// Where the child's standard output or standard error goes.
enum class Sink {
    pipe,         // captured
    broken_pipe,  // a pipe whose reading end is closed before the child starts
    full_device,  // /dev/full
    closed,       // no open descriptor at all
};

// Whether the child's bytes on a stream sent to this sink are read back.
constexpr bool captured(Sink sink) { return sink == Sink::pipe; }

// How the child inherits a signal.
enum class Signal {
    default_action,
    ignored,  // as some service managers leave SIGPIPE
    blocked,
};

struct RunOptions {
    Sink output = Sink::pipe;
    Sink error = Sink::pipe;
    Signal broken_pipe_signal = Signal::default_action;
    // O_NONBLOCK on the child's standard output and error, as a parent may leave it.
    bool nonblocking = false;
    // Read the pipes in small pieces with pauses, so that a large report fills them.
    bool slow_reader = false;
};

struct RunResult {
    std::string output;
    std::string error;
    int exit_status = -1;  // -1 when the child ended by a signal
    int signal = 0;        // the signal that ended it, or 0
};

// Runs the program with exactly this argument vector (argv[0] included, possibly empty),
// standard input from /dev/null. A wrapper command from SPANIMPORT_TEST_WRAPPER, such as
// a memory checker, goes in front; the vector's first element is then not the child's argv[0].
RunResult run_program(const std::string& program, const std::vector<std::string>& argv,
                      const RunOptions& options = {});

// Whether run_program puts a wrapper in front of the program.
bool wrapped();

}  // namespace spanimport::testing_support
