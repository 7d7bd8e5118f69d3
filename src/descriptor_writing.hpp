// Writing a text to a file descriptor and closing it: short writes, interruptions, waits on
// a full non-blocking descriptor, broken pipes and errors reported at close.
#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

namespace spanimport {

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Why a write failed: the errno value the system reported.
struct WriteError {
    int system_error;
    bool operator==(const WriteError&) const = default;
};

// How many bytes one write took, or why it took none.
using WriteAttempt = std::variant<std::size_t, WriteError>;

// A file descriptor as the writing sees it: the device of write_all and close_after_writing,
// where a test puts a device of its own. Its flags are left as they are: they are shared
// with the process that opened it.
class Descriptor {
   public:
    explicit constexpr Descriptor(int number) : number_(number) {}

    // One write(2) of as much of text as the descriptor takes now.
    WriteAttempt write(std::string_view text) const;
    // Returns once a write that would block can go on, or with why the wait failed.
    std::optional<WriteError> wait_until_writable() const;
    // The result of close(2).
    std::optional<WriteError> close() const;

   private:
    int number_;
};

// Ends the process by SIGPIPE, as a pipeline expects, even when SIGPIPE was inherited as
// ignored or blocked.
[[noreturn]] void end_by_broken_pipe();

// Writes text to the device, continuing a short write where it stopped, retrying an
// interrupted one and waiting while a non-blocking descriptor is full. The first failure
// ends the writing and is returned: a reader then has a prefix of the text. A write into a
// pipe with no reader ends the process by SIGPIPE. A write that takes nothing, or reports
// more than it was given, is a failure (EIO) rather than a loop or an overrun.
template <class Device>
[[nodiscard]] std::optional<WriteError> write_all(Device& device, std::string_view text) {
    while (!text.empty()) {
        const WriteAttempt attempt = device.write(text);
        const auto* written = std::get_if<std::size_t>(&attempt);
        if (written != nullptr && *written > 0 && *written <= text.size()) {
            text.remove_prefix(*written);
            continue;
        }
        WriteError error =
            written != nullptr ? WriteError{EIO} : *std::get_if<WriteError>(&attempt);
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

// Closes a device that has been written: a file system may report a failed write only
// here (NFS and FUSE can), so its error is a write error, and a broken pipe ends the
// process as it does in a write. An interrupted close has still closed the descriptor on
// Linux and says nothing of the data, so it is none.
template <class Device>
[[nodiscard]] std::optional<WriteError> close_after_writing(Device& device) {
    const auto error = device.close();
    if (!error || error->system_error == EINTR) return std::nullopt;
    if (error->system_error == EPIPE) end_by_broken_pipe();
    return error;
}

}  // namespace spanimport
