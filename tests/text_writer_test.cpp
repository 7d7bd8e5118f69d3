/*
 * Checks how TextWriter cuts text into write calls and which error finish_and_close returns.
 * Sockets that keep message boundaries make the cuts visible: messages_written_by runs a case's
 * appends on one end and collects the messages from the other. The remaining tests make a write or
 * the close fail.
 */
#include "text_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "table_rows.hpp"

namespace spanimport {
namespace {

using testing_support::PrintTo;
using testing_support::row_name;

// Each write call on a socket of messages is one message, so reading them back shows how
// the text was cut into writes.
std::vector<std::string> messages_written_by(std::size_t buffer_size,
                                             const std::function<void(TextWriter&)>& append) {
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) return {};
    {
        std::vector<char> buffer(buffer_size);
        TextWriter out(ends[0], buffer);
        append(out);
        // Nothing else here closes ends[0], so the recv loop below relies on this call to close it
        // and let recv return 0. Nothing is read before this point either, so the messages of a
        // case must fit in the socket's queue.
        EXPECT_FALSE(out.finish_and_close());
    }
    std::vector<std::string> messages;
    // A message longer than the buffer given to recv loses its tail, so this must be at least as
    // large as the longest expected message.
    std::vector<char> received(1 << 16);
    ssize_t length = 0;
    while ((length = recv(ends[1], received.data(), received.size(), 0)) > 0) {
        messages.emplace_back(received.data(), static_cast<std::size_t>(length));
    }
    close(ends[1]);
    return messages;
}

struct WritesCase {
    const char* name;
    std::size_t buffer_size;
    std::function<void(TextWriter&)> append;
    std::vector<std::string> messages;
};

class WriterCalls : public testing::TestWithParam<WritesCase> {};

TEST_P(WriterCalls, AreOneForEachBufferful) {
    EXPECT_EQ(messages_written_by(GetParam().buffer_size, GetParam().append), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterCalls,
    testing::Values(WritesCase{"nothing_appended_makes_no_write", 8, [](TextWriter&) {}, {}},
                    WritesCase{"a_text_that_fits_goes_in_one_write",
                               8,
                               [](TextWriter& out) {
                                   out.append("ab");
                                   out.append('\n');
                                   out.append("cd");
                               },
                               {"ab\ncd"}},
                    WritesCase{"a_text_that_fills_the_buffer_goes_in_one_write",
                               4,
                               [](TextWriter& out) {
                                   out.append("ab");
                                   out.append("cd");
                               },
                               {"abcd"}},
                    WritesCase{"a_longer_text_goes_on_where_the_last_write_stopped",
                               4,
                               [](TextWriter& out) {
                                   out.append("ab");
                                   // Two bytes are already held, so "cd" completes the first
                                   // write, "abcd". Then "efgh" makes the second, and "ij" waits
                                   // until 'k' joins it and finishing writes "ijk".
                                   out.append("cdefghij");
                                   out.append('k');
                               },
                               {"abcd", "efgh", "ijk"}}),
    row_name);

// A socket of messages whose send buffer is smaller than one bufferful refuses that write
// whole (EMSGSIZE); the shorter text after it would fit, but must not follow it.
TEST(TextWriter, WritesNothingMoreAfterAFailure) {
    std::array<int, 2> ends{};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
    constexpr int small_send_buffer = 4096;
    // Linux doubles the size given here, and 8192 bytes are still far fewer than the 65536 of one
    // bufferful.
    ASSERT_EQ(
        setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small_send_buffer, sizeof small_send_buffer),
        0);
    std::vector<char> buffer(std::size_t{1} << 16);
    TextWriter out(ends[0], buffer);
    out.append(std::string(buffer.size(), 'x'));
    out.append("more");
    // The error of the failed write is still the one returned at the end, although more text was
    // appended after it.
    EXPECT_EQ(out.finish_and_close(), WriteError{EMSGSIZE});
    ::close(ends[0]);
    std::array<char, 16> received{};
    // With the sending end closed, 0 means the end was reached and no message was queued; had
    // "more" been sent, this would be 4.
    EXPECT_EQ(recv(ends[1], received.data(), received.size(), 0), 0);
    close(ends[1]);
}

TEST(TextWriter, CloseReportsADescriptorThatWasNotOpen) {
    const int descriptor = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::array<char, 4> buffer{};
    TextWriter out(descriptor, buffer);
    // No text is appended, so there is no write to fail, and EBADF can only come from closing the
    // descriptor.
    EXPECT_EQ(out.finish_and_close(), WriteError{EBADF});
}

}  // namespace
}  // namespace spanimport
