// written_text: the bytes a TextWriter writes, read back; shared by the tests and the fuzz
// targets.
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

#include "read_to_end.hpp"
#include "text_writer.hpp"

namespace spanimport::testing_support {

// The bytes that append makes a TextWriter write, as they reach the system: the writer
// writes into a file in memory, which is then read back whole. Its buffer is a page, far
// smaller than the program's, so that a long text reaches the file in parts.
//
// A writer that never stops writing, as a fault in it could make one, would fill the
// machine's memory with the file, which no limit of this process's memory holds: while
// append runs, a file may grow to a bound far beyond any text of the tests, and a write
// past it fails (EFBIG), which fails the writing. The bound is the file size limit's hard
// one where that is lower, which a failure then names.
template <class Append>
std::string written_text(Append append) {
    const int file = memfd_create("written_text", MFD_CLOEXEC);
    if (file < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
    std::array<char, 4096> text_buffer{};
    TextWriter out(file, text_buffer);
    rlimit file_size{};
    getrlimit(RLIMIT_FSIZE, &file_size);
    const rlimit bounded{std::min<rlim_t>(file_size.rlim_max, rlim_t{256} << 20),
                         file_size.rlim_max};
    setrlimit(RLIMIT_FSIZE, &bounded);
    const auto too_large = std::signal(SIGXFSZ, SIG_IGN);
    append(out);
    static_cast<void>(std::signal(SIGXFSZ, too_large));
    setrlimit(RLIMIT_FSIZE, &file_size);
    if (const auto error = out.finish()) {
        ::close(file);
        throw std::system_error(error->system_error, std::generic_category(),
                                "writing under a file size limit of " +
                                    std::to_string(bounded.rlim_cur) + " bytes (hard limit " +
                                    std::to_string(file_size.rlim_max) + ")");
    }
    lseek(file, 0, SEEK_SET);
    std::string bytes = read_to_end(file);
    ::close(file);
    return bytes;
}

}  // namespace spanimport::testing_support
