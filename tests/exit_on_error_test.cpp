#include "exit_on_error.hpp"

#include <gtest/gtest.h>

#include <array>

#include "in_child.hpp"

namespace spanimport {
namespace {

// Linux gives a program started with an empty vector an empty invocation name, so only an
// in-process call can hand parse_or_exit a vector without one. What lies past the vector's
// end would set the option if it were read.
TEST(ParseOrExit, EmptyVectorIsNoArguments) {
    std::string_view file = "unset";
    OptionSet options;
    ASSERT_FALSE(options.add(file, "file", "default", "File to import"));
    const char* const past_the_end[] = {nullptr, "-file", "read past the end", nullptr};
    std::array<char, 64> text_buffer{};
    parse_or_exit(options, 0, past_the_end, text_buffer);
    EXPECT_EQ(file, "default");
}

TEST(ParseOrExitInAChild, HelpEndsTheProcessWithStatusTwo) {
    std::string_view file;
    OptionSet options;
    ASSERT_FALSE(options.add(file, "file", "", "File to import"));
    const char* const vector[] = {"name", "-h", nullptr};
    std::array<char, 64> text_buffer{};
    const auto end =
        testing_support::in_child([&] { parse_or_exit(options, 2, vector, text_buffer); });
    EXPECT_TRUE(WIFEXITED(end.wait_status) && WEXITSTATUS(end.wait_status) == 2)
        << "wait status " << end.wait_status;
    EXPECT_EQ(end.standard_error, "Usage of name:\n  -file string\n    \tFile to import\n");
}

}  // namespace
}  // namespace spanimport
