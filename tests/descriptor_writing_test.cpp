#include "descriptor_writing.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "in_child.hpp"
#include "pipe_is_full.hpp"
#include "read_to_end.hpp"
#include "table_rows.hpp"

namespace spanimport {
namespace {

using testing_support::pipe_is_full;
using testing_support::PrintTo;
using testing_support::read_to_end;
using testing_support::row_name;

// One scripted answer of a device to a write.
struct Step {
    // would_block fails the write with EAGAIN and sets what the following wait returns; overreport
    // keeps the bytes but returns an impossible count.
    enum class Kind : std::uint8_t { take, fail, would_block, overreport } kind;
    std::size_t bytes = 0;  // what a take takes at most
    int system_error = 0;   // why a write fails, or why the wait after would_block fails
};

constexpr Step take(std::size_t bytes) { return {Step::Kind::take, bytes}; }
constexpr Step fail(int system_error) { return {Step::Kind::fail, 0, system_error}; }
constexpr Step would_block(int wait_error = 0) { return {Step::Kind::would_block, 0, wait_error}; }
// Takes everything and says it took one byte more.
constexpr Step overreport() { return {Step::Kind::overreport}; }

// Answers writes as its script says, then takes everything; keeps what it was given.
class ScriptedDevice {
   public:
    // The script is copied because next() uses it up, while the test's row stays as it was.
    explicit ScriptedDevice(const std::vector<Step>& script, int close_error = 0)
        : script_(script.begin(), script.end()), close_error_(close_error) {}

    WriteAttempt write(std::string_view offered) {
        const Step step = next();
        switch (step.kind) {
            case Step::Kind::take: {
                // Bounded by what was offered, so a take larger than the rest of the text still
                // reports a true count.
                const std::size_t taken = std::min(step.bytes, offered.size());
                received_ += offered.substr(0, taken);
                return taken;
            }
            case Step::Kind::overreport: received_.append(offered); return offered.size() + 1;
            case Step::Kind::fail: return WriteError{step.system_error};
            case Step::Kind::would_block:
                // Kept for wait_until_writable, where 0 means that the wait succeeds. It stays
                // until the next would_block replaces it.
                wait_error_ = step.system_error;
                return WriteError{EAGAIN};
        }
        return WriteError{EINVAL};
    }

    std::optional<WriteError> wait_until_writable() {
        // Counted before the outcome is known, so a failed wait counts too: the row with EBADF
        // expects one.
        ++waits_;
        if (wait_error_ != 0) return WriteError{wait_error_};
        return std::nullopt;
    }

    std::optional<WriteError> close() const {
        if (close_error_ != 0) return WriteError{close_error_};
        return std::nullopt;
    }

    const std::string& received() const { return received_; }
    int waits() const { return waits_; }

   private:
    Step next() {
        // With the script used up, the bound in write is the size offered, so the whole rest is
        // taken.
        if (script_.empty()) return take(SIZE_MAX);
        const Step step = script_.front();
        script_.pop_front();
        return step;
    }

    std::deque<Step> script_;
    int close_error_;
    std::string received_;
    int wait_error_ = 0;
    int waits_ = 0;
};

// Brings a real descriptor to the same write_all that the scripted device is given.
std::optional<WriteError> write_text(int descriptor, std::string_view text) {
    Descriptor device{descriptor};
    return write_all(device, text);
}

// One script and what must come of it. received is compared even when an error is expected, which
// shows what a reader is left with after a failure.
struct DeviceCase {
    const char* name;
    std::vector<Step> script;
    std::string_view text;
    std::string_view received;
    std::optional<WriteError> error;
    int waits;
};

class WriteAllOnADevice : public testing::TestWithParam<DeviceCase> {};

TEST_P(WriteAllOnADevice, WritesAPrefixAndReportsTheFailure) {
    const auto& row = GetParam();
    ScriptedDevice device(row.script);
    EXPECT_EQ(write_all(device, row.text), row.error);
    EXPECT_EQ(device.received(), row.received);
    EXPECT_EQ(device.waits(), row.waits);
}

// In the would_block row the first write takes "ab", the next two are refused and cost one wait
// each, and the used-up script then takes "\ncd\n". In the row with the empty text the script
// would fail any write, so success shows that none was made.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAllOnADevice,
    testing::Values(
        DeviceCase{"one_write_takes_all", {}, "a\nb\n", "a\nb\n", std::nullopt, 0},
        DeviceCase{"one_byte_short_writes_are_continued",
                   {take(1), take(1), take(1)},
                   "abc\nd\n",
                   "abc\nd\n",
                   std::nullopt,
                   0},
        DeviceCase{"interrupted_write_is_retried", {fail(EINTR)}, "a\n", "a\n", std::nullopt, 0},
        DeviceCase{"would_block_waits_then_writes_the_rest",
                   {take(2), would_block(), would_block()},
                   "ab\ncd\n",
                   "ab\ncd\n",
                   std::nullopt,
                   2},
        DeviceCase{"a_failed_write_ends_the_writing",
                   {fail(ENOSPC)},
                   "a\nb\nc\n",
                   "",
                   WriteError{ENOSPC},
                   0},
        DeviceCase{"failure_mid_line_leaves_a_prefix_of_the_text",
                   {take(3), fail(EIO)},
                   "ab\ncd\n",
                   "ab\n",
                   WriteError{EIO},
                   0},
        DeviceCase{"failure_after_a_short_write_leaves_the_line_cut",
                   {take(1), fail(EIO)},
                   "ab\ncd\n",
                   "a",
                   WriteError{EIO},
                   0},
        DeviceCase{"a_failed_wait_is_a_write_error",
                   {would_block(EBADF)},
                   "a\nb\n",
                   "",
                   WriteError{EBADF},
                   1},
        DeviceCase{
            "a_write_that_takes_nothing_is_an_error", {take(0)}, "a\nb\n", "", WriteError{EIO}, 0},
        DeviceCase{"a_write_reporting_more_than_it_was_given_is_an_error",
                   {overreport()},
                   "a\nb\n",
                   "a\nb\n",
                   WriteError{EIO},
                   0},
        DeviceCase{"an_empty_text_makes_no_write", {fail(EIO)}, "", "", std::nullopt, 0}),
    row_name);

struct CloseCase {
    const char* name;
    int close_error;
    std::optional<WriteError> error;
};

class CloseAfterWriting : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseAfterWriting, ReportsWhatTheSystemReportsAtClose) {
    ScriptedDevice device({}, GetParam().close_error);
    EXPECT_EQ(close_after_writing(device), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseAfterWriting,
    testing::Values(CloseCase{"closed", 0, std::nullopt},
                    CloseCase{"quota_reported_at_close", EDQUOT, WriteError{EDQUOT}},
                    CloseCase{"io_error_reported_at_close", EIO, WriteError{EIO}},
                    // Linux has closed the descriptor, and the data may well be written.
                    CloseCase{"interrupted_close_is_no_error", EINTR, std::nullopt},
                    CloseCase{"descriptor_not_open", EBADF, WriteError{EBADF}}),
    row_name);

// Owns a descriptor and closes it at the end of its scope, or earlier by close(); after that get()
// returns -1.
class FileDescriptor {
   public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return descriptor_; }
    void close() {
        if (descriptor_ >= 0) ::close(descriptor_);
        // Without this the destructor would close the number a second time, when it might already
        // belong to another open file.
        descriptor_ = -1;
    }

   private:
    int descriptor_;
};

// A pipe at its smallest, one page, whatever the kernel's page size, so that a text of a few
// times its capacity fills it; a pipe's default, 16 pages, would hold 1 MiB where pages are
// 64 KiB.
struct Pipe {
    FileDescriptor reader;
    FileDescriptor writer;
    std::size_t capacity;
};

Pipe smallest_pipe() {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const int capacity = fcntl(ends[0], F_SETPIPE_SZ, 1);  // rounded up to a page
    if (capacity <= 0) throw std::system_error(errno, std::generic_category(), "F_SETPIPE_SZ");
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1]), static_cast<std::size_t>(capacity)};
}

TEST(WriteAll, WritesEverythingThroughAPipeSmallerThanTheText) {
    Pipe pipe = smallest_pipe();
    const std::string text(4 * pipe.capacity, 'x');
    std::string received;
    std::thread drain([&] { received = read_to_end(pipe.reader.get()); });
    EXPECT_FALSE(write_text(pipe.writer.get(), text).has_value());
    pipe.writer.close();
    drain.join();
    EXPECT_EQ(received, text);
}

// Sets the soft RLIMIT_NOFILE, as a parent may leave it, for as long as it lives; the hard
// limit stays.
class DescriptorLimit {
   public:
    explicit DescriptorLimit(rlim_t soft) {
        if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
        // A soft limit above the hard one is refused, which leaves set_ false; callers check set()
        // before they rely on the limit.
        const rlimit changed{soft, saved_.rlim_max};
        set_ = setrlimit(RLIMIT_NOFILE, &changed) == 0;
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    ~DescriptorLimit() {
        // Undone only if it was changed, since saved_ may hold nothing when getrlimit failed.
        if (set_) setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool set() const { return set_; }

   private:
    rlimit saved_{};
    bool set_ = false;
};

// An empty handler is needed: a signal that is ignored outright would not interrupt the wait with
// EINTR.
void ignore_signal(int /*unused*/) {}

struct WaitCase {
    const char* name;
    bool no_descriptors_allowed;  // as a parent may leave RLIMIT_NOFILE, which poll would refuse
};

class WaitOnAFullPipe : public testing::TestWithParam<WaitCase> {};

// A descriptor that counts the waits of the writing.
struct CountedDescriptor {
    Descriptor descriptor;
    int waits = 0;
    WriteAttempt write(std::string_view text) const { return descriptor.write(text); }
    std::optional<WriteError> wait_until_writable() {
        ++waits;
        return descriptor.wait_until_writable();
    }
};

// A child writes into a pipe that the parent reads only once it is full, so that the child
// waits, while a timer interrupts it every few milliseconds with a handler that does not
// restart calls (select never is). A process of one thread, so that the signals reach the
// wait. The child's status says how it went: 0 written whole after a wait, 1 a write error,
// 2 written whole without a wait, 3 the limit not set.
TEST_P(WaitOnAFullPipe, GoesOnThroughInterruptionsUntilTheReaderReads) {
    Pipe pipe = smallest_pipe();
    ASSERT_EQ(fcntl(pipe.writer.get(), F_SETFL, fcntl(pipe.writer.get(), F_GETFL) | O_NONBLOCK), 0);
    const std::string text(16 * pipe.capacity, 'x');

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pipe.reader.close();
        struct sigaction interrupting = {};
        interrupting.sa_handler = ignore_signal;
        sigaction(SIGALRM, &interrupting, nullptr);
        const itimerval every_few_milliseconds{{0, 5'000}, {0, 5'000}};
        setitimer(ITIMER_REAL, &every_few_milliseconds, nullptr);
        std::optional<DescriptorLimit> none;
        if (GetParam().no_descriptors_allowed && !none.emplace(0).set()) _exit(3);
        CountedDescriptor device{Descriptor{pipe.writer.get()}};
        if (write_all(device, text)) _exit(1);
        _exit(device.waits > 0 ? 0 : 2);
    }
    pipe.writer.close();
    while (!pipe_is_full(pipe.reader.get()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Long enough for some interruptions; the outcome does not rest on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string received = read_to_end(pipe.reader.get());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received.size(), text.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitOnAFullPipe,
                         testing::Values(WaitCase{"with_descriptors_allowed", false},
                                         WaitCase{"when_no_descriptor_may_be_opened", true}),
                         row_name);

// select cannot watch a descriptor from FD_SETSIZE on: the wait fails rather than write
// past its set.
TEST(WriteAll, DescriptorBeyondSelectsReachFailsTheWait) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max <= FD_SETSIZE) GTEST_SKIP() << "no descriptor can be numbered FD_SETSIZE";
    const DescriptorLimit room(FD_SETSIZE + 1);
    ASSERT_TRUE(room.set());
    Pipe pipe = smallest_pipe();
    FileDescriptor writer(dup2(pipe.writer.get(), FD_SETSIZE));
    pipe.writer.close();
    ASSERT_EQ(writer.get(), FD_SETSIZE);
    ASSERT_EQ(fcntl(writer.get(), F_SETFL, fcntl(writer.get(), F_GETFL) | O_NONBLOCK), 0);
    std::optional<WriteError> error;
    {
        const DescriptorLimit none(0);
        // No reader reads: the first write fills the pipe, and the second must wait.
        error = write_text(writer.get(), std::string(2 * pipe.capacity, 'x'));
    }
    EXPECT_EQ(error, WriteError{EINVAL});
}

TEST(WriteAll, ReportsAFullDevice) {
    // Linux answers each write to this device with ENOSPC, so no disk has to be filled.
    FileDescriptor full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.get(), 0);
    EXPECT_EQ(write_text(full.get(), "a\nb\n"), WriteError{ENOSPC});
}

TEST(WriteAll, ReportsAClosedDescriptor) {
    FileDescriptor closed(open("/dev/null", O_WRONLY | O_CLOEXEC));
    // The number is taken before the close, because get() would return -1 afterwards.
    const int descriptor = closed.get();
    closed.close();
    EXPECT_EQ(write_text(descriptor, "a\n"), WriteError{EBADF});
}

TEST(WriteAllInAChild, BrokenPipeEndsByTheSignalEvenWhenIgnored) {
    const auto end = testing_support::in_child([] {
        static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
        std::array<int, 2> ends{};
        if (pipe(ends.data()) != 0) std::_Exit(3);
        ::close(ends[0]);
        static_cast<void>(write_text(ends[1], "lost\n"));
        std::_Exit(4);
    });
    EXPECT_TRUE(WIFSIGNALED(end.wait_status) && WTERMSIG(end.wait_status) == SIGPIPE)
        << "wait status " << end.wait_status;
}

}  // namespace
}  // namespace spanimport
