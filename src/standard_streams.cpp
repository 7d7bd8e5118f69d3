#include "standard_streams.hpp"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace spanimport {
namespace {

// SIGPIPE reaches us as EPIPE only when it is ignored or blocked; restore its default
// so that the process ends the way a pipeline expects.
[[noreturn]] void end_by_broken_pipe() {
    static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
    sigset_t broken_pipe{};
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &broken_pipe, nullptr);
    static_cast<void>(raise(SIGPIPE));
    _exit(128 + SIGPIPE);
}

class Descriptor final : public OutputDevice {
   public:
    explicit Descriptor(int file_descriptor) : file_descriptor_(file_descriptor) {}

    WriteAttempt write(std::string_view bytes) override {
        const ssize_t written = ::write(file_descriptor_, bytes.data(), bytes.size());
        if (written < 0) return WriteError{errno};
        return static_cast<std::size_t>(written);
    }

    // A descriptor that poll reports broken is writable as far as waiting goes: the next
    // write then fails with the reason, as a blocking write would have. poll refuses even
    // one descriptor when RLIMIT_NOFILE is 0, which a parent may set; select has no such
    // limit, only one on the descriptor's number.
    std::optional<WriteError> wait_until_writable() override {
        pollfd polled{file_descriptor_, POLLOUT, 0};
        while (poll(&polled, 1, -1) < 0) {
            if (errno == EINVAL) return wait_by_select();
            if (errno != EINTR) return WriteError{errno};
        }
        return std::nullopt;
    }

   private:
    std::optional<WriteError> wait_by_select() const {
        if (file_descriptor_ >= FD_SETSIZE) return WriteError{EINVAL};
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(file_descriptor_, &writable);
        // Linux leaves the set as it was when select fails, so a retry can reuse it.
        while (select(file_descriptor_ + 1, nullptr, &writable, nullptr, nullptr) < 0) {
            if (errno != EINTR) return WriteError{errno};
        }
        return std::nullopt;
    }

    int file_descriptor_;
};

}  // namespace

std::optional<WriteError> write_all(OutputDevice& device, std::string_view text) {
    while (!text.empty()) {
        const WriteAttempt attempt = device.write(text);
        const auto* written = std::get_if<std::size_t>(&attempt);
        if (written != nullptr && *written > 0) {
            text.remove_prefix(*written);
            continue;
        }
        // A write that makes no progress and names no error would otherwise loop forever.
        WriteError error = written != nullptr ? WriteError{EIO} : std::get<WriteError>(attempt);
        if (error.system_error == EINTR) continue;
        // Linux has one name for a full non-blocking descriptor.
        static_assert(EAGAIN == EWOULDBLOCK);
        if (error.system_error == EAGAIN) {
            const auto failed_wait = device.wait_until_writable();
            if (!failed_wait) continue;
            error = *failed_wait;
        }
        if (error.system_error == EPIPE) end_by_broken_pipe();
        return error;
    }
    return std::nullopt;
}

std::optional<WriteError> write_all(int file_descriptor, std::string_view text) {
    Descriptor device(file_descriptor);
    return write_all(device, text);
}

}  // namespace spanimport
