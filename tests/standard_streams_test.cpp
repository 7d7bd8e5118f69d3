/*
 * Runs write_lines against real descriptors: a pipe, a full device, a closed descriptor and a pipe
 * with no reader. Its result is empty on success and otherwise holds the errno value in
 * system_error. The last case has to run in a child process, because there the call ends the
 * process by a signal.
 */
#include "standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace spanimport {
namespace {

class FileDescriptor {
   public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return descriptor_; }
    void close() {
        if (descriptor_ >= 0) ::close(descriptor_);
        // Marks the descriptor as closed, so that the destructor does not close a number the
        // system may have given out again.
        descriptor_ = -1;
    }

   private:
    int descriptor_;
};

std::string read_all(int descriptor) {
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer.data(), buffer.size())) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return bytes;
}

TEST(WriteLines, WritesEverythingThroughAPipeLargerThanItsBuffer) {
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    FileDescriptor reader(ends[0]);
    FileDescriptor writer(ends[1]);
    const std::string text(1 << 20, 'x');
    std::string received;
    // The 1 MiB text is larger than a pipe holds by default, so write_lines would block forever
    // without a reader running beside it.
    std::thread drain([&] { received = read_all(reader.get()); });
    EXPECT_FALSE(write_lines(writer.get(), text).has_value());
    // read_all stops only when the write end is closed, so joining first would never return.
    writer.close();
    drain.join();
    EXPECT_EQ(received, text);
}

TEST(WriteLines, ReportsAFullDevice) {
    FileDescriptor full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    const auto error = write_lines(full.get(), "a\nb\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->system_error, ENOSPC);
}

TEST(WriteLines, ReportsAClosedDescriptor) {
    FileDescriptor closed(open("/dev/null", O_WRONLY | O_CLOEXEC));
    // The number is kept before close() replaces it with -1.
    const int descriptor = closed.get();
    closed.close();
    const auto error = write_lines(descriptor, "a\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->system_error, EBADF);
}

using WriteLinesDeathTest = testing::Test;

void write_into_pipe_without_reader_while_ignoring_the_signal() {
    // With the signal ignored, a plain write would only fail with EPIPE.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    std::array<int, 2> ends{};
    // Exit codes 3 and 4 are ordinary exits, so either one fails the expectation of death by
    // SIGPIPE.
    if (pipe(ends.data()) != 0) std::_Exit(3);
    ::close(ends[0]);
    static_cast<void>(write_lines(ends[1], "lost\n"));
    std::_Exit(4);
}

TEST(WriteLinesDeathTest, BrokenPipeEndsByTheSignalEvenWhenIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(write_into_pipe_without_reader_while_ignoring_the_signal(),
                testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
}  // namespace spanimport
