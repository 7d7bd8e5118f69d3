// write_probe: writes one byte to standard output and exits with 0 where the write took it,
// 1 where it took nothing, and 2 where it failed. Under strace's injection of retval=0 into
// write, 1 shows that the tracer can tamper with this architecture's calls on this kernel;
// where it cannot, the call is skipped and fails.
#include <unistd.h>

int main() {
    const ssize_t written = write(STDOUT_FILENO, "p", 1);
    if (written == 1) return 0;
    return written == 0 ? 1 : 2;
}
