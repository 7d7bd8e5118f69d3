#include "standard_streams.hpp"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <csignal>

namespace spanimport {
namespace {

// poll refuses even one descriptor when RLIMIT_NOFILE is 0, which a parent may set; select
// has no such limit, only one on the descriptor's number.
std::optional<WriteError> wait_by_select(int number) {
    if (number >= FD_SETSIZE) return WriteError{EINVAL};
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(number, &writable);
    // Linux leaves the set as it was when select fails, so a retry can reuse it.
    while (select(number + 1, nullptr, &writable, nullptr, nullptr) < 0) {
        if (errno != EINTR) return WriteError{errno};
    }
    return std::nullopt;
}

}  // namespace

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

WriteAttempt Descriptor::write(std::span<const iovec> pieces) const {
    const ssize_t written = ::writev(number_, pieces.data(), static_cast<int>(pieces.size()));
    if (written < 0) return WriteError{errno};
    return static_cast<std::size_t>(written);
}

// A descriptor that poll reports broken is writable as far as waiting goes: the next write
// then fails with the reason, as a blocking write would have.
std::optional<WriteError> Descriptor::wait_until_writable() const {
    pollfd polled{number_, POLLOUT, 0};
    while (poll(&polled, 1, -1) < 0) {
        if (errno == EINVAL) return wait_by_select(number_);
        if (errno != EINTR) return WriteError{errno};
    }
    return std::nullopt;
}

std::optional<WriteError> Descriptor::close() const {
    if (::close(number_) < 0) return WriteError{errno};
    return std::nullopt;
}

}  // namespace spanimport
