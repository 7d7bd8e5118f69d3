#include "diagnostics.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "declared_program.hpp"
#include "expected_usage.hpp"
#include "table_rows.hpp"

namespace spanimport {
namespace {

using testing_support::PrintTo;
using testing_support::row_name;

struct DiagnosticCase {
    const char* name;
    ParseError error;
    std::string_view line;
};

class DiagnosticLine : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(DiagnosticLine, IsExact) { EXPECT_EQ(diagnostic_line(GetParam().error), GetParam().line); }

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
    EXPECT_EQ(usage_listing("./spanimport", program.options.declared()),
              testing_support::expected_usage_listing("./spanimport"));
}

// Defaults and usage texts that the program itself does not have, but the listing must
// still lay out: a quoted text default, a multi-line usage text, an upper-case name.
TEST(UsageListing, QuotesTextDefaultsAndIndentsEveryUsageLine) {
    std::string_view mode;
    std::int64_t level = 0;
    OptionSet options;
    options.add_text(mode, "mode", "fast \"x\"", "How to run\nwhen asked");
    options.add_int64(level, "Zlevel", -3, "Level");

    EXPECT_EQ(usage_listing("", options.declared()),
              "Usage of :\n"
              "  -Zlevel int\n"
              "    \tLevel (default -3)\n"
              "  -mode string\n"
              "    \tHow to run\n"
              "    \twhen asked (default \"fast \\\"x\\\"\")\n");
}

TEST(WriteErrorLine, StartsTheSystemsDescriptionInLowerCase) {
    EXPECT_EQ(write_error_line(ENOSPC), "write error: no space left on device\n");
    EXPECT_EQ(write_error_line(EBADF), "write error: bad file descriptor\n");
    // The first capital letter of the alphabet is lowered too.
    EXPECT_EQ(write_error_line(E2BIG), "write error: argument list too long\n");
}

}  // namespace
}  // namespace spanimport
