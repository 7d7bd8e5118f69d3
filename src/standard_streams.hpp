#pragma once

#include <optional>
#include <string_view>

namespace spanimport {

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Why a write failed: the errno value the system reported.
struct WriteError {
    int system_error;
};

// Writes text to the file descriptor, continuing short writes and retrying interrupted
// ones. After a failure the rest of that line is dropped and the next line is still
// attempted; the first failure is returned. A write into a pipe with no reader ends the
// process by SIGPIPE, even when SIGPIPE was inherited as ignored or blocked.
std::optional<WriteError> write_lines(int file_descriptor, std::string_view text);

}  // namespace spanimport
