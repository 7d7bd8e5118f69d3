#include "standard_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace spanimport {
namespace {

// SIGPIPE reaches us as EPIPE only when it is ignored or blocked; restore its default
// so that the process ends the way a pipeline expects.
[[noreturn]] void end_by_broken_pipe() {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t broken_pipe{};
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &broken_pipe, nullptr);
    static_cast<void>(raise(SIGPIPE));
    _exit(128 + SIGPIPE);
}

}  // namespace

std::optional<WriteError> write_lines(int file_descriptor, std::string_view text) {
    std::optional<WriteError> first_error;
    while (!text.empty()) {
        const ssize_t written = ::write(file_descriptor, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // A write that makes no progress and names no error would otherwise loop forever.
        const int error = written == 0 ? EIO : errno;
        if (error == EINTR) continue;
        if (error == EPIPE) end_by_broken_pipe();
        if (!first_error) first_error = WriteError{error};
        const auto line_end = text.find('\n');
        text.remove_prefix(line_end == std::string_view::npos ? text.size() : line_end + 1);
    }
    return first_error;
}

}  // namespace spanimport
