/*
 * Checks option parsing and option declaration through tables of named rows. A parsing row gives
 * one argument list, without a program name, to a freshly built program and compares the outcome,
 * and for rows that succeed the resulting settings too. A declaration row fills a bare OptionSet
 * and then expects one more name to be refused. The last test sends a very long argument list
 * through the same parse call.
 */
#include "option_set.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declared_program.hpp"
#include "table_rows.hpp"

namespace spanimport {
namespace {

using Program = testing_support::DeclaredProgram;
using testing_support::PrintTo;
using testing_support::row_name;

// The defaulted comparison covers all three fields, so one EXPECT_EQ checks every setting, and
// file compares by content.
struct Values {
    std::string file;
    std::int64_t column_start;
    std::int64_t column_end;
    bool operator==(const Values&) const = default;
};

// A row that must parse. expected states all three settings, so an option the arguments leave out
// has to show its default, such as 1 for columnEnd.
struct SuccessCase {
    const char* name;
    std::vector<const char*> arguments;
    Values expected;
};

class ParseSetsValues : public testing::TestWithParam<SuccessCase> {};

TEST_P(ParseSetsValues, EndsWithTheLastValues) {
    Program program;
    const ParseOutcome outcome = program.options.parse(GetParam().arguments);
    // A failed parse ends the test here, since the settings are compared only as the result of a
    // successful one.
    ASSERT_EQ(outcome, ParseOutcome{ParseSucceeded{}});
    const Settings& settings = program.settings;
    EXPECT_EQ((Values{std::string(settings.file), settings.column_start, settings.column_end}),
              GetParam().expected);
}

// A name and an attached value part at the first equals sign, so --file=a=b gives a=b. A separate
// value is taken whatever it looks like: in -file -- the two hyphens are the value, whereas in
// -file a -- they stand where an option would and end the parsing, so the -columnStart 5 after
// them leaves 0 in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSetsValues,
    testing::Values(
        SuccessCase{"no_arguments_keep_defaults", {}, {"", 0, 1}},
        SuccessCase{"typical",
                    {"-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"},
                    {"sample.txt", 3, 7}},
        SuccessCase{"two_hyphens_and_attached_value", {"--file=a=b"}, {"a=b", 0, 1}},
        SuccessCase{"attached_empty_value", {"-file="}, {"", 0, 1}},
        SuccessCase{"last_occurrence_wins", {"-file=", "-file", "x"}, {"x", 0, 1}},
        SuccessCase{"separate_value_may_look_like_an_option", {"-columnStart", "-5"}, {"", -5, 1}},
        SuccessCase{"separate_value_may_be_double_hyphen", {"-file", "--"}, {"--", 0, 1}},
        SuccessCase{"separate_value_may_be_empty", {"-file", ""}, {"", 0, 1}},
        SuccessCase{"value_kept_byte_for_byte", {"-file", " a\nb\xff "}, {" a\nb\xff ", 0, 1}},
        SuccessCase{"plain_argument_stops_parsing", {"extra", "-file", "x"}, {"", 0, 1}},
        SuccessCase{
            "double_hyphen_stops_parsing", {"-file", "a", "--", "-columnStart", "5"}, {"a", 0, 1}},
        SuccessCase{"lone_hyphen_stops_parsing", {"-", "-file", "x"}, {"", 0, 1}},
        SuccessCase{"order_does_not_matter", {"-columnEnd", "5", "-columnStart", "9"}, {"", 9, 5}},
        SuccessCase{"lowest_integer", {"-columnEnd=-9223372036854775808"}, {"", 0, INT64_MIN}}),
    row_name);

// Errors carry views of the arguments; comparing them compares what each view shows.
struct ErrorCase {
    const char* name;
    std::vector<const char*> arguments;
    // The error names the offending flag or argument as well as its kind, so a row fails if the
    // right kind of error names the wrong flag.
    ParseOutcome expected;
};

class ParseStops : public testing::TestWithParam<ErrorCase> {};

// Compares the outcome alone. What an earlier good option stored, as in help_after_a_good_option,
// is not part of the row.
TEST_P(ParseStops, WithTheFirstFailure) {
    Program program;
    EXPECT_EQ(program.options.parse(GetParam().arguments), GetParam().expected);
}

constexpr auto parse_error = ConversionError::parse_error;
constexpr auto out_of_range = ConversionError::out_of_range;

// A syntax error shows the whole argument, as in ---file, while the other errors show the bare
// name: -x=1 reports x, without hyphens or value. The integer 9223372036854775808 is one above the
// largest std::int64_t, so it is out of range and not malformed, unlike 12a or an empty value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStops,
    testing::Values(
        ErrorCase{"help_short", {"-h"}, HelpRequested{}},
        ErrorCase{"help_long", {"-help"}, HelpRequested{}},
        ErrorCase{"help_two_hyphens", {"--help"}, HelpRequested{}},
        ErrorCase{"help_with_value", {"-help=yes"}, HelpRequested{}},
        ErrorCase{"help_after_a_good_option", {"-file", "x", "-h"}, HelpRequested{}},
        ErrorCase{"three_hyphens", {"---file"}, ParseError{BadFlagSyntax{"---file"}}},
        ErrorCase{"equals_without_name", {"-=1"}, ParseError{BadFlagSyntax{"-=1"}}},
        ErrorCase{"two_hyphens_then_equals", {"--=x"}, ParseError{BadFlagSyntax{"--=x"}}},
        ErrorCase{"undefined", {"-x"}, ParseError{FlagNotDefined{"x"}}},
        ErrorCase{"undefined_two_hyphens", {"--x"}, ParseError{FlagNotDefined{"x"}}},
        ErrorCase{"names_are_case_sensitive", {"-File"}, ParseError{FlagNotDefined{"File"}}},
        ErrorCase{"undefined_with_value", {"-x=1"}, ParseError{FlagNotDefined{"x"}}},
        ErrorCase{"help_prefix_is_not_help", {"-hel"}, ParseError{FlagNotDefined{"hel"}}},
        ErrorCase{"missing_value", {"-file"}, ParseError{FlagNeedsArgument{"file"}}},
        ErrorCase{"missing_value_two_hyphens",
                  {"--columnEnd"},
                  ParseError{FlagNeedsArgument{"columnEnd"}}},
        ErrorCase{"empty_integer",
                  {"-columnStart="},
                  ParseError{InvalidValue{"", "columnStart", parse_error}}},
        ErrorCase{"bad_integer",
                  {"--columnEnd", "12a"},
                  ParseError{InvalidValue{"12a", "columnEnd", parse_error}}},
        ErrorCase{"integer_out_of_range",
                  {"-columnStart=9223372036854775808"},
                  ParseError{InvalidValue{"9223372036854775808", "columnStart", out_of_range}}},
        ErrorCase{"first_error_wins", {"-x", "-y"}, ParseError{FlagNotDefined{"x"}}}),
    row_name);

// A row in which refused_name must be turned down for the given reason once earlier_names are in
// the table.
struct DeclarationCase {
    const char* name;
    std::vector<std::string_view> earlier_names;  // declared first, each accepted
    std::string_view refused_name;
    DeclarationError reason;
};

class Declaration : public testing::TestWithParam<DeclarationCase> {};

// A refused option is not in the table and leaves its target as it was, of either kind.
TEST_P(Declaration, IsRefusedWhereItIsDeclared) {
    const auto& row = GetParam();
    // One target for each earlier name, sized up front so that no element moves while options is
    // in use; being declared first, the vector also outlives options.
    std::vector<std::int64_t> earlier(row.earlier_names.size());
    OptionSet options;
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        // add gives a false value on success and the reason on refusal, so a row whose preparation
        // fails stops here.
        ASSERT_FALSE(options.add(earlier[i], row.earlier_names[i], 1, "Earlier"));
    }
    // Both starting values differ from the defaults passed below, \"default\" and 7, so a refused
    // call that still wrote its default would show.
    std::string_view text = "untouched";
    std::int64_t integer = 42;
    EXPECT_EQ(options.add(text, row.refused_name, "default", "Refused"), row.reason);
    EXPECT_EQ(options.add(integer, row.refused_name, 7, "Refused"), row.reason);
    // Neither refused call may add an entry: in past_the_tables_room the count stays at 4 after
    // both attempts.
    EXPECT_EQ(options.declared().size(), row.earlier_names.size());
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(integer, 42);
}

// The two help names are refused even in an empty set. Four accepted names fill the table, so j,
// the fifth, is refused although its name is free.
INSTANTIATE_TEST_SUITE_P(
    Cases, Declaration,
    testing::Values(
        DeclarationCase{"name_declared_twice", {"file"}, "file", DeclarationError::name_taken},
        DeclarationCase{"help_is_the_listings", {}, "help", DeclarationError::help_name},
        DeclarationCase{"h_is_the_listings", {}, "h", DeclarationError::help_name},
        DeclarationCase{
            "past_the_tables_room", {"a", "b", "c", "d"}, "j", DeclarationError::table_full}),
    row_name);

TEST(ParseLargeInput, HundredThousandElementsEndWithTheLastValues) {
    // This first element is followed by 50,000 pairs of a name and a value, 100,001 elements in
    // all.
    std::vector<std::string> elements{"--columnEnd=-3"};
    for (int i = 0; i < 50'000; ++i) {
        elements.emplace_back("-columnStart");
        elements.push_back(std::to_string(i));
    }
    // The pointers are taken only once elements is complete: growing the vector moves its strings,
    // and a short string keeps its characters inside itself, so an earlier c_str() could dangle.
    std::vector<const char*> arguments;
    arguments.reserve(elements.size());
    for (const auto& element : elements) arguments.push_back(element.c_str());
    Program program;
    ASSERT_EQ(program.options.parse(arguments), ParseOutcome{ParseSucceeded{}});
    // The last pair carries 49,999, and the -3 from the very first element must survive all the
    // later assignments to the other option.
    EXPECT_EQ(program.settings.column_start, 49'999);
    EXPECT_EQ(program.settings.column_end, -3);
}

}  // namespace
}  // namespace spanimport
