#include "standard_streams.hpp"

#include <poll.h>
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

class Descriptor final : public OutputDevice {
   public:
    explicit Descriptor(int file_descriptor) : file_descriptor_(file_descriptor) {}

    WriteAttempt write(std::string_view bytes) override {
        const ssize_t written = ::write(file_descriptor_, bytes.data(), bytes.size());
        if (written < 0) return WriteError{errno};
        return static_cast<std::size_t>(written);
    }

    // A descriptor that poll reports broken is writable as far as waiting goes: the next
    // write then fails with the reason, as a blocking write would have.
    std::optional<WriteError> wait_until_writable() override {
        pollfd polled{file_descriptor_, POLLOUT, 0};
        while (poll(&polled, 1, -1) < 0) {
            if (errno != EINTR) return WriteError{errno};
        }
        return std::nullopt;
    }

   private:
    int file_descriptor_;
};

}  // namespace

std::optional<WriteError> write_lines(OutputDevice& device, std::string_view text) {
    std::optional<WriteError> first_error;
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
        if (error.system_error == EAGAIN || error.system_error == EWOULDBLOCK) {
            const auto failed_wait = device.wait_until_writable();
            if (!failed_wait) continue;
            error = *failed_wait;
        }
        if (error.system_error == EPIPE) end_by_broken_pipe();
        if (!first_error) first_error = error;
        const auto line_end = text.find('\n');
        text.remove_prefix(line_end == std::string_view::npos ? text.size() : line_end + 1);
    }
    return first_error;
}

std::optional<WriteError> write_lines(int file_descriptor, std::string_view text) {
    Descriptor device(file_descriptor);
    return write_lines(device, text);
}

}  // namespace spanimport
