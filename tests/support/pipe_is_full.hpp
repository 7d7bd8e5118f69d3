// pipe_is_full: whether a pipe holds all that it can, the sign that tests which make a writer
// wait for its reader wait for in turn.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>

namespace spanimport::testing_support {

// From the pipe's reading end; false for a descriptor that is no pipe's, -1 among them.
inline bool pipe_is_full(int read_end) {
    const int capacity = fcntl(read_end, F_GETPIPE_SZ);
    int held = 0;
    return capacity > 0 && ioctl(read_end, FIONREAD, &held) == 0 && held >= capacity;
}

}  // namespace spanimport::testing_support
