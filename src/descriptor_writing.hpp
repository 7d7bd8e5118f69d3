// Writing a text to a file descriptor and closing it: short writes, interruptions, waits on
// a full non-blocking descriptor, broken pipes and errors reported at close.
#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

namespace spanimport {

// Why a write failed: the errno value the system reported.
struct WriteError {
    int system_error;
    bool operator==(const WriteError&) const = default;
};

// How many bytes one write took, or why it took none.
using WriteAttempt = std::variant<std::size_t, WriteError>;

// A file descriptor as write_all and close_after_writing see it (a test puts a device of its
// own there): one write(2), a wait until a write that would block can go on, and close(2).
struct Descriptor {
    int number;
    WriteAttempt write(std::string_view text) const;
    std::optional<WriteError> wait_until_writable() const;
    std::optional<WriteError> close() const;
};

// Ends the process by SIGPIPE, even when SIGPIPE was inherited as ignored or blocked.
[[noreturn]] void end_by_broken_pipe();

// Writes text, continuing a short write, retrying an interrupted one and waiting while a
// non-blocking descriptor is full. The first failure ends the writing and is returned, so a
// reader has a prefix of the text; a broken pipe ends the process. A write that takes
// nothing or reports more than it was given is a failure (EIO), not a loop or an overrun.
template <class Device>
[[nodiscard]] std::optional<WriteError> write_all(Device& device, std::string_view text) {
    while (!text.empty()) {
        const WriteAttempt attempt = device.write(text);
        if (const auto* written = std::get_if<std::size_t>(&attempt)) {
            if (*written == 0 || *written > text.size()) return WriteError{EIO};
            text.remove_prefix(*written);
            continue;
        }
        auto error = *std::get_if<WriteError>(&attempt);
        // A full non-blocking descriptor is retried once it is writable, as an interrupted
        // write is at once; a failed wait fails the writing.
        if (error.system_error == EAGAIN) {
            error = device.wait_until_writable().value_or(WriteError{EINTR});
        }
        if (error.system_error == EINTR) continue;
        if (error.system_error == EPIPE) end_by_broken_pipe();
        return error;
    }
    return std::nullopt;
}

// A file system may report a failed write only at close (NFS and FUSE can): a write error,
// or a broken pipe. An interrupted close has still closed the descriptor on Linux and says
// nothing of the data, so it is none.
template <class Device>
[[nodiscard]] std::optional<WriteError> close_after_writing(Device& device) {
    const auto error = device.close();
    if (!error || error->system_error == EINTR) return std::nullopt;
    if (error->system_error == EPIPE) end_by_broken_pipe();
    return error;
}

}  // namespace spanimport
