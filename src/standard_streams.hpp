#pragma once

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

// What write_all needs of a file descriptor, so that a test can stand in for one.
class OutputDevice {
   public:
    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
    virtual ~OutputDevice() = default;

    // One write of as much of bytes as the device takes now.
    virtual WriteAttempt write(std::string_view bytes) = 0;
    // Returns once a write that would block can go on, or with why the wait failed.
    virtual std::optional<WriteError> wait_until_writable() = 0;
};

// Writes text to the device, continuing short writes, retrying interrupted ones and
// waiting while a non-blocking descriptor is full. The first failure ends the writing and
// is returned: a reader then has a prefix of the text, never one with a piece left out.
// A write into a pipe with no reader ends the process by SIGPIPE, even when SIGPIPE was
// inherited as ignored or blocked.
[[nodiscard]] std::optional<WriteError> write_all(OutputDevice& device, std::string_view text);

// The same on a file descriptor, whose flags are left as they are: they are shared with
// the process that opened it.
[[nodiscard]] std::optional<WriteError> write_all(int file_descriptor, std::string_view text);

}  // namespace spanimport
