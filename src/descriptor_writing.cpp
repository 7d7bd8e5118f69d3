#include "descriptor_writing.hpp"

#include <sys/select.h>
#include <unistd.h>

#include <csignal>

namespace spanimport {

// A write into a broken pipe raises SIGPIPE, which reaches us as EPIPE only when it is
// ignored or blocked; a broken pipe reported by close raises none. Either way the process
// ends by the signal, as a pipeline expects.
void end_by_broken_pipe() {
    static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
    sigset_t broken_pipe{};  // value-initialised: empty, as sigemptyset makes it
    sigaddset(&broken_pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &broken_pipe, nullptr);
    static_cast<void>(raise(SIGPIPE));
    _exit(128 + SIGPIPE);
}

WriteAttempt Descriptor::write(std::string_view text) const {
    const ssize_t written = ::write(number, text.data(), text.size());
    return written < 0 ? WriteAttempt(WriteError{errno}) : static_cast<std::size_t>(written);
}

// select, whose one limit is the descriptor's number, where poll would refuse even one
// descriptor under an RLIMIT_NOFILE of 0, which a parent may set. A broken descriptor is
// writable as far as waiting goes: the next write fails with the reason.
std::optional<WriteError> Descriptor::wait_until_writable() const {
    if (number >= FD_SETSIZE) return WriteError{EINVAL};
    fd_set writable{};  // value-initialised: empty, as FD_ZERO makes it
    FD_SET(number, &writable);
    // Linux leaves the set as it was when select fails, so a retry can reuse it.
    while (select(number + 1, nullptr, &writable, nullptr, nullptr) < 0) {
        if (errno != EINTR) return WriteError{errno};
    }
    return std::nullopt;
}

std::optional<WriteError> Descriptor::close() const {
    return ::close(number) < 0 ? std::optional(WriteError{errno}) : std::nullopt;
}

}  // namespace spanimport
