#include "descriptor_writing.hpp"

#include <sys/select.h>
#include <unistd.h>

#include <csignal>

namespace spanimport {

// SIGPIPE reaches us as EPIPE only when it is ignored or blocked; its default is restored
// so that the process ends the way a pipeline expects.
void end_by_broken_pipe() {
    static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
    sigset_t broken_pipe{};
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &broken_pipe, nullptr);
    static_cast<void>(raise(SIGPIPE));
    _exit(128 + SIGPIPE);
}

WriteAttempt Descriptor::write(std::string_view text) const {
    const ssize_t written = ::write(number_, text.data(), text.size());
    if (written < 0) return WriteError{errno};
    return static_cast<std::size_t>(written);
}

// select, not poll: poll refuses even one descriptor when RLIMIT_NOFILE is 0, which a parent
// may set, and select's one limit, the descriptor's number, the standard streams are far
// below. A descriptor that select reports broken is writable as far as waiting goes: the
// next write then fails with the reason, as a blocking write would have.
std::optional<WriteError> Descriptor::wait_until_writable() const {
    if (number_ >= FD_SETSIZE) return WriteError{EINVAL};
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(number_, &writable);
    // Linux leaves the set as it was when select fails, so a retry can reuse it.
    while (select(number_ + 1, nullptr, &writable, nullptr, nullptr) < 0) {
        if (errno != EINTR) return WriteError{errno};
    }
    return std::nullopt;
}

std::optional<WriteError> Descriptor::close() const {
    if (::close(number_) < 0) return WriteError{errno};
    return std::nullopt;
}

}  // namespace spanimport
