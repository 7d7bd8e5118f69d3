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
std::vector<std::string> messages_written_by(const std::function<void(TextWriter&)>& append) {
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) return {};
    {
        TextWriter out(ends[0]);
        append(out);
        EXPECT_FALSE(out.finish_and_close());
    }
    std::vector<std::string> messages;
    std::vector<char> buffer(1 << 20);
    ssize_t length = 0;
    while ((length = recv(ends[1], buffer.data(), buffer.size(), 0)) > 0) {
        messages.emplace_back(buffer.data(), static_cast<std::size_t>(length));
    }
    close(ends[1]);
    return messages;
}

// Long enough to be written where it lies, short enough for the socket to hold many.
const std::string& long_run() {
    static const std::string run(64, 'v');
    return run;
}

std::string lines_of_long_runs(std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) lines += long_run() + "\n";
    return lines;
}

struct WritesCase {
    const char* name;
    std::function<void(TextWriter&)> append;
    std::vector<std::string> messages;
};

class WriterCalls : public testing::TestWithParam<WritesCase> {};

TEST_P(WriterCalls, AreAsFewAsTheBufferAllows) {
    EXPECT_EQ(messages_written_by(GetParam().append), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterCalls,
    testing::Values(WritesCase{"nothing_appended_makes_no_write", [](TextWriter&) {}, {}},
                    WritesCase{"views_and_copies_go_in_one_write",
                               [](TextWriter& out) {
                                   out.append(long_run());
                                   out.append_copy('\n');
                                   out.append("short");
                                   out.append(long_run());
                               },
                               {long_run() + "\nshort" + long_run()}},
                    // Each run and its line end are two pieces.
                    WritesCase{"more_pieces_than_one_write_takes_go_in_two",
                               [](TextWriter& out) {
                                   for (std::size_t i = 0; i <= TextWriter::piece_capacity / 2;
                                        ++i) {
                                       out.append(long_run());
                                       out.append_copy('\n');
                                   }
                               },
                               {lines_of_long_runs(TextWriter::piece_capacity / 2),
                                lines_of_long_runs(1)}},
                    WritesCase{"a_copy_after_a_full_table_of_views_goes_in_the_next_write",
                               [](TextWriter& out) {
                                   for (std::size_t i = 0; i < TextWriter::piece_capacity; ++i) {
                                       out.append(long_run());
                                   }
                                   out.append_copy('\n');
                               },
                               {[] {
                                    std::string runs;
                                    for (std::size_t i = 0; i < TextWriter::piece_capacity; ++i) {
                                        runs += long_run();
                                    }
                                    return runs;
                                }(),
                                "\n"}},
                    WritesCase{"more_copied_bytes_than_the_buffer_holds_go_on_in_the_next_write",
                               [](TextWriter& out) {
                                   out.append_copy(std::string(TextWriter::byte_capacity - 1, 'a'));
                                   out.append_copy("bc");
                               },
                               {std::string(TextWriter::byte_capacity - 1, 'a') + "b", "c"}}),
    row_name);

TEST(TextWriter, WritesNothingMoreAfterAFailure) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TextWriter out(full);
    out.append_copy(std::string(TextWriter::byte_capacity + 1, 'x'));
    out.append("more");
    EXPECT_EQ(out.finish(), WriteError{ENOSPC});
    close(full);
}

TEST(TextWriter, CloseReportsADescriptorThatWasNotOpen) {
    const int descriptor = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    TextWriter out(descriptor);
    EXPECT_EQ(out.finish_and_close(), WriteError{EBADF});
}

}  // namespace
}  // namespace spanimport
