/*
 * Compares the exact bytes that diagnostic_line, usage_listing and write_error_line append to a
 * TextWriter with the text expected of them. Each check hands written_text a lambda that makes one
 * such call, and compares the text that comes back. The parse errors are built by hand, so no
 * command line is parsed for them, while the listings read the declared options of an OptionSet.
 * Every test builds its own options, so their order does not matter.
 */
#include "diagnostics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>

#include "declared_program.hpp"
#include "expected_usage.hpp"
#include "table_rows.hpp"
#include "written_text.hpp"

namespace spanimport {
namespace {

using testing_support::PrintTo;
using testing_support::row_name;
using testing_support::written_text;

// One row of the table: GoogleTest needs the names that row_name yields to be unique and made of
// letters, digits and underscores.
struct DiagnosticCase {
    const char* name;
    ParseError error;
    std::string_view line;
};

class DiagnosticLine : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(DiagnosticLine, IsExact) {
    // GetParam is static, so the lambda can call it without capturing the test.
    EXPECT_EQ(written_text([](TextWriter& out) { diagnostic_line(GetParam().error, out); }),
              GetParam().line);
}

// The error kind is given, not computed: twenty nines do exceed the largest int64_t, which has
// nineteen digits, but nothing converts them here. In the last row the value's line feed must come
// out as a backslash and an n, or the diagnostic would break into two lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticLine,
    testing::Values(
        DiagnosticCase{"bad_syntax_shows_argument_as_typed", BadFlagSyntax{"---file"},
                       "bad flag syntax: ---file\n"},
        DiagnosticCase{"not_defined", FlagNotDefined{"x"}, "flag provided but not defined: -x\n"},
        DiagnosticCase{"needs_argument", FlagNeedsArgument{"file"},
                       "flag needs an argument: -file\n"},
        DiagnosticCase{"invalid_value_parse_error",
                       InvalidValue{"12a", "columnStart", ConversionError::parse_error},
                       "invalid value \"12a\" for flag -columnStart: parse error\n"},
        DiagnosticCase{
            "invalid_value_out_of_range",
            InvalidValue{"99999999999999999999", "columnEnd", ConversionError::out_of_range},
            "invalid value \"99999999999999999999\" for flag -columnEnd: value out of "
            "range\n"},
        DiagnosticCase{"invalid_value_is_quoted",
                       InvalidValue{"a\"b\n", "columnEnd", ConversionError::parse_error},
                       "invalid value \"a\\\"b\\n\" for flag -columnEnd: parse error\n"}),
    row_name);

TEST(UsageListing, ListsTheProgramsOptionsInByteOrder) {
    const testing_support::DeclaredProgram program;
    EXPECT_EQ(written_text([&](TextWriter& out) {
                  usage_listing("./spanimport", program.options.declared(), out);
              }),
              testing_support::expected_usage_listing("./spanimport"));
}

// Defaults and usage texts that the program itself does not have, but the listing must
// still lay out: a quoted text default, a multi-line usage text, an upper-case name.
TEST(UsageListing, QuotesTextDefaultsAndIndentsEveryUsageLine) {
    std::string_view mode;
    std::int64_t level = 0;
    OptionSet options;
    // Declared first but listed second: byte order puts 'Z' (0x5A) before 'm' (0x6D).
    ASSERT_FALSE(options.add(mode, "mode", "fast \"x\"", "How to run\nwhen\nasked"));
    ASSERT_FALSE(options.add(level, "Zlevel", -3, "Level"));

    EXPECT_EQ(written_text([&](TextWriter& out) { usage_listing("", options.declared(), out); }),
              "Usage of :\n"
              "  -Zlevel int\n"
              "    \tLevel (default -3)\n"
              "  -mode string\n"
              "    \tHow to run\n"
              "    \twhen\n"
              "    \tasked (default \"fast \\\"x\\\"\")\n");
}

// As many options as the table has room for, declared against byte order.
TEST(UsageListing, ListsAFullTableInByteOrder) {
    std::array<std::int64_t, OptionSet::capacity> values{};
    // The names and the expected list below are both written for a capacity of four. A smaller
    // capacity does not compile; a larger one would leave empty names at the end of this array.
    constexpr std::array<std::string_view, OptionSet::capacity> names{"d", "c", "b", "a"};
    OptionSet options;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A default of 0 adds no "(default 0)" to the expected text, unlike the -3 above.
        ASSERT_FALSE(options.add(values.at(i), names.at(i), 0, "N"));
    }
    std::string expected = "Usage of x:\n";
    for (const char* name : {"a", "b", "c", "d"}) {
        expected += std::string("  -") + name + " int\n    \tN\n";
    }
    EXPECT_EQ(written_text([&](TextWriter& out) { usage_listing("x", options.declared(), out); }),
              expected);
}

std::string write_error_text(int system_error) {
    return written_text([=](TextWriter& out) { write_error_line(system_error, out); });
}

// The expected texts are glibc's descriptions in the C locale, with the first letter lowered.
TEST(WriteErrorLine, StartsTheSystemsDescriptionInLowerCase) {
    EXPECT_EQ(write_error_text(ENOSPC), "write error: no space left on device\n");
    EXPECT_EQ(write_error_text(EBADF), "write error: bad file descriptor\n");
    // The first capital letter of the alphabet is lowered too.
    EXPECT_EQ(write_error_text(E2BIG), "write error: argument list too long\n");
    EXPECT_EQ(write_error_text(EDQUOT), "write error: disk quota exceeded\n");
    // The one description that starts with no letter keeps its first character.
    EXPECT_EQ(write_error_text(ELIBSCN), "write error: .lib section in a.out corrupted\n");
    // No error has the number -1, so the description is the generic one with the number in it.
    EXPECT_EQ(write_error_text(-1), "write error: unknown error -1\n");
}

}  // namespace
}  // namespace spanimport
