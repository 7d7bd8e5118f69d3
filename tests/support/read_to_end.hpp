// read_to_end: what a descriptor holds from where it stands to its end, as the tests and the
// fuzz targets read back what was written.
#pragma once

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

namespace spanimport::testing_support {

// Reads until the end of the file or of the pipe, retrying an interrupted read.
inline std::string read_to_end(int descriptor) {
    std::string bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count == 0) return bytes;
        if (count > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "read");
        }
    }
}

}  // namespace spanimport::testing_support
