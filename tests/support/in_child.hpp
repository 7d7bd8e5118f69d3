// in_child: runs a piece of a test in a child process of its own, for the code that ends the
// process, and gives back how the child ended and what it wrote to standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "read_to_end.hpp"

namespace spanimport::testing_support {

struct ChildEnd {
    int wait_status;  // as waitpid gives it
    std::string standard_error;
};

// Forks without exec, which a user-mode emulator could not follow, and keeps no file: the
// child's standard error is a pipe that the parent reads to its end. A body that returns
// ends the child with status 0.
template <typename Body>
ChildEnd in_child(Body body) {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t child = fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::close(ends[0]);
        if (dup2(ends[1], STDERR_FILENO) < 0) std::_Exit(127);
        ::close(ends[1]);
        body();
        std::_Exit(0);
    }
    ::close(ends[1]);
    ChildEnd end{0, read_to_end(ends[0])};
    ::close(ends[0]);
    while (waitpid(child, &end.wait_status, 0) < 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    return end;
}

}  // namespace spanimport::testing_support
