/*
 * Checks the conversion between text and signed 64-bit integers in both directions. Three tables
 * of rows, for accepted texts, malformed texts and texts out of range, feed one parameterized
 * test, which compares either the value or the reason for refusal. A plain loop then puts the
 * other byte values after a digit, and a last test checks formatting at zero and at both ends of
 * the range. The tables also fix which reason wins when a text is both malformed and too large, so
 * moving a row between them changes the contract.
 */
#include "integer_conversion.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "table_rows.hpp"

namespace spanimport {
namespace {

using testing_support::PrintTo;
using testing_support::row_name;

// Taken from numeric_limits because a minus sign applies to a literal already read:
// 9223372036854775808 alone is one more than the type holds.
constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();

// A row's expected field takes a plain integer or a ConversionError, each converting to an
// Int64Result. The text is a view that owns nothing, and rows are kept until the tests run, so it
// must point at storage that lasts, as string literals do. GoogleTest refuses duplicate test names
// within one instantiation, so keep each name unique in its table.
struct ConversionCase {
    const char* name;
    std::string_view text;
    Int64Result expected;
};

class ParseInt64 : public testing::TestWithParam<ConversionCase> {};

// Each row is converted as a view and as the NUL-terminated text that the parse loop has.
TEST_P(ParseInt64, GivesTheValueOrTheReason) {
    const auto& row = GetParam();
    // The copy supplies the NUL that a view does not promise, and must outlive the c_str() call
    // below.
    const std::string terminated(row.text);
    for (const Int64Result& result : {parse_int64(row.text), parse_int64(terminated.c_str())}) {
        // An assertion rather than an expectation, since the branches below read value() or
        // reason() according to the row and would ask the result for the one it lacks.
        ASSERT_EQ(result.has_value(), row.expected.has_value()) << "for " << row.text;
        if (row.expected.has_value()) {
            EXPECT_EQ(result.value(), row.expected.value()) << "for " << row.text;
        } else {
            EXPECT_EQ(result.reason(), row.expected.reason()) << "for " << row.text;
        }
    }
}

constexpr auto parse_error = ConversionError::parse_error;
constexpr auto out_of_range = ConversionError::out_of_range;

// The base follows from the prefix: 0x1F is 1 * 16 + 15 = 31, and 017 is 1 * 8 + 7 = 15. No
// decimal of eighteen digits can overflow, while one of nineteen may. The magnitude 2^63 is
// accepted only behind a minus sign, in decimal and in hex alike.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseInt64,
    testing::Values(ConversionCase{"decimal", "42", 42},
                    // The longest and the shortest decimals that the plain decimal path
                    // can take whole, and the first one that it leaves to the full one.
                    ConversionCase{"eighteen_digits", "999999999999999999", 999999999999999999},
                    ConversionCase{"one_digit", "7", 7},
                    ConversionCase{"nineteen_digits", "1000000000000000000", 1000000000000000000},
                    ConversionCase{"zero", "0", 0}, ConversionCase{"negative_zero", "-0", 0},
                    ConversionCase{"plus_sign", "+7", 7}, ConversionCase{"negative", "-5", -5},
                    ConversionCase{"hex_lower_prefix", "0x1F", 31},
                    ConversionCase{"hex_upper_prefix_lower_digits", "0X1f", 31},
                    ConversionCase{"binary", "0b101", 5}, ConversionCase{"binary_upper", "0B11", 3},
                    ConversionCase{"bare_leading_zero_is_octal", "017", 15},
                    ConversionCase{"octal_prefix", "0o17", 15},
                    ConversionCase{"octal_upper_prefix", "0O17", 15},
                    ConversionCase{"underscores_between_digits", "1_2_3", 123},
                    ConversionCase{"underscore_after_prefix", "0x_1", 1},
                    ConversionCase{"underscore_between_hex_letters", "0xa_b", 0xab},
                    ConversionCase{"underscore_after_bare_octal_zero", "0_7", 7},
                    ConversionCase{"negative_hex", "-0x10", -16},
                    ConversionCase{"highest", "9223372036854775807", highest},
                    ConversionCase{"lowest", "-9223372036854775808", lowest},
                    ConversionCase{"lowest_in_hex", "-0x8000000000000000", lowest},
                    ConversionCase{"leading_zeros_in_hex", "0x0000000000000000000001", 1}),
    row_name);

// Twenty nines exceed 2^64 - 1, so the rows that pair them with a misplaced underscore would
// report out_of_range if digits were read first. In 08 the leading zero has already chosen base 8,
// which has no digit 8.
INSTANTIATE_TEST_SUITE_P(
    ParseErrors, ParseInt64,
    testing::Values(
        ConversionCase{"empty", "", parse_error}, ConversionCase{"sign_alone", "+", parse_error},
        ConversionCase{"minus_alone", "-", parse_error},
        ConversionCase{"two_signs", "++1", parse_error},
        ConversionCase{"eight_in_octal", "08", parse_error},
        ConversionCase{"prefix_without_digits", "0x", parse_error},
        ConversionCase{"binary_prefix_without_digits", "0b", parse_error},
        ConversionCase{"double_underscore", "1__2", parse_error},
        ConversionCase{"leading_underscore", "_1", parse_error},
        ConversionCase{"trailing_underscore", "1_", parse_error},
        ConversionCase{"underscore_after_sign", "-_1", parse_error},
        ConversionCase{"underscore_only_after_prefix", "0x_", parse_error},
        ConversionCase{"letter_after_digits", "12a", parse_error},
        ConversionCase{"space_inside", "1 2", parse_error},
        ConversionCase{"leading_space", " 1", parse_error},
        ConversionCase{"two_in_binary", "0b2", parse_error},
        ConversionCase{"hex_letter_out_of_base", "0xg", parse_error},
        ConversionCase{"non_ascii_byte", "1\xc3\xa9", parse_error},
        ConversionCase{"underscore_before_letter_in_decimal", "1_a", parse_error},
        // The characters on either side of the digits and of each run of letters.
        ConversionCase{"slash_below_zero", "1/", parse_error},
        ConversionCase{"colon_above_nine", "1:", parse_error},
        ConversionCase{"at_sign_below_capital_a", "1@", parse_error},
        ConversionCase{"bracket_above_capital_z", "1[", parse_error},
        ConversionCase{"backtick_below_small_a", "1`", parse_error},
        ConversionCase{"brace_above_small_z", "1{", parse_error},
        ConversionCase{"colon_in_hex", "0x1:", parse_error},
        ConversionCase{"capital_g_in_hex", "0x1G", parse_error},
        // The underscore rule is decided before any digit is read.
        ConversionCase{"bad_underscore_wins_over_overflow", "99999999999999999999_", parse_error},
        ConversionCase{"bad_character_before_overflow", "1x99999999999999999999", parse_error},
        ConversionCase{"underscore_before_letter_wins_over_overflow", "99999999999999999999_a",
                       parse_error},
        ConversionCase{"underscore_before_hex_non_digit_wins_over_overflow",
                       "0xfffffffffffffffffff_g", parse_error},
        // The magnitude still fits, so the letter after it decides.
        ConversionCase{"letter_after_unsigned_max", "18446744073709551615z", parse_error},
        // The placement check's own digit ranges decide these, since each also overflows.
        ConversionCase{"slash_is_no_decimal_digit_beside_underscore", "99999999999999999999_/",
                       parse_error},
        ConversionCase{"colon_is_no_decimal_digit_beside_underscore",
                       "99999999999999999999_:", parse_error},
        ConversionCase{"capital_g_is_no_hex_digit_beside_underscore", "0xfffffffffffffffffff_G",
                       parse_error},
        ConversionCase{"at_sign_is_no_hex_digit_beside_underscore", "0xfffffffffffffffffff_@",
                       parse_error},
        ConversionCase{"backtick_is_no_hex_digit_beside_underscore", "0xfffffffffffffffffff_`",
                       parse_error}),
    row_name);

// Reading goes from left to right, so the twentieth nine overflows before a letter after it is
// seen. For 18446744073709551616, 1844674407370955161 * 10 + 6 is exactly 2^64, which unchecked
// unsigned arithmetic would wrap to 0. Likewise, negating 0xffffffffffffffff by wrapping would
// give 1, so the magnitude needs its own check against 2^63.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, ParseInt64,
    testing::Values(
        ConversionCase{"one_past_highest", "9223372036854775808", out_of_range},
        ConversionCase{"one_past_lowest", "-9223372036854775809", out_of_range},
        ConversionCase{"highest_unsigned", "18446744073709551615", out_of_range},
        // The multiply still fits; only adding the last digit passes 2^64 - 1.
        ConversionCase{"last_digit_passes_unsigned_max", "18446744073709551616", out_of_range},
        ConversionCase{"twenty_nines", "99999999999999999999", out_of_range},
        ConversionCase{"overflow_wins_over_a_later_letter", "99999999999999999999a", out_of_range},
        ConversionCase{"hex_magnitude_overflow", "0x10000000000000000", out_of_range},
        ConversionCase{"negative_unsigned_max", "-0xffffffffffffffff", out_of_range}),
    row_name);

// The short decimal path ends at its first byte that is no digit: only the NUL that ends
// the text may make it a whole value; every other byte, the control characters among them,
// takes the general path, which refuses it.
TEST(ParseInt64, EveryByteButADigitAfterADigitIsAParseError) {
    // Starts at 1 because a NUL would end the C string after the digit, making it a valid 1, while
    // the view would still hold two bytes. The counter is an int, since an unsigned char could
    // never pass 255 and end the loop.
    for (int byte = 1; byte <= 255; ++byte) {
        if (byte >= '0' && byte <= '9') continue;
        // Braces make a string of these two characters; parentheses would select the constructor
        // taking a count and a character.
        const std::string text{'1', static_cast<char>(byte)};
        for (const Int64Result& result : {parse_int64(text), parse_int64(text.c_str())}) {
            ASSERT_FALSE(result.has_value()) << "for the byte " << byte;
            EXPECT_EQ(result.reason(), parse_error) << "for the byte " << byte;
        }
    }
}

TEST(FormatInt64, WritesPlainDecimal) {
    // Zero needs a digit of its own, which a loop that strips digits until nothing is left would
    // not write. The temporary result lives until the comparison is done, so its view can be read
    // here.
    EXPECT_EQ(format_int64(0).view(), "0");
    EXPECT_EQ(format_int64(-5).view(), "-5");
    EXPECT_EQ(format_int64(highest).view(), "9223372036854775807");
    // The longest text, nineteen digits and a sign, and the one value whose negation does not fit
    // in the type.
    EXPECT_EQ(format_int64(lowest).view(), "-9223372036854775808");
}

}  // namespace
}  // namespace spanimport
