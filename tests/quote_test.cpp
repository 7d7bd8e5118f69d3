#include "quote.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "table_rows.hpp"
#include "utf8.hpp"
#include "written_text.hpp"

namespace spanimport {
namespace {

using testing_support::PrintTo;
using testing_support::row_name;

using namespace std::string_literals;

// Takes a view with its length, so zero bytes inside the text reach quote as well.
std::string quote_text(std::string_view bytes) {
    return testing_support::written_text([&](TextWriter& out) { quote(bytes, out); });
}

struct QuoteCase {
    const char* name;
    // A literal holding a zero byte needs the s suffix, since construction from a plain literal
    // stops at the first zero: \"a\\0b\"s keeps all three bytes.
    std::string bytes;
    std::string quoted;
};

class Quote : public testing::TestWithParam<QuoteCase> {};

TEST_P(Quote, ShowsEveryByte) { EXPECT_EQ(quote_text(GetParam().bytes), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Quote,
    testing::Values(
        QuoteCase{"empty", "", R"("")"}, QuoteCase{"plain_ascii", "a b=c", R"("a b=c")"},
        QuoteCase{"double_quote_and_backslash", R"(say "a\b")", R"("say \"a\\b\"")"},
        QuoteCase{"named_controls", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
        QuoteCase{"other_controls_in_hex", "\x01\x1b\x1f"s, R"("\x01\x1b\x1f")"},
        QuoteCase{"nul_byte", "a\0b"s, R"("a\x00b")"},
        QuoteCase{"tilde_is_the_last_plain_ascii", "~", R"("~")"},
        QuoteCase{"delete_takes_the_u_form", "\x7f", R"("\u007f")"},
        QuoteCase{"printable_non_ascii_stands", "caf\xc3\xa9 \xe2\x82\xac",
                  "\"caf\xc3\xa9 \xe2\x82\xac\""},
        QuoteCase{"astral_printable_stands", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        QuoteCase{"three_byte_letters_lead_e0_and_ef", "\xe0\xa4\xa8\xef\xbc\x81\xef\xbf\xbd",
                  "\"\xe0\xa4\xa8\xef\xbc\x81\xef\xbf\xbd\""},
        QuoteCase{"top_of_the_two_byte_range", "\xdf\x80\xdf\xbf", "\"\xdf\x80\xdf\xbf\""},
        QuoteCase{"first_code_point_of_printable_ranges", "\xc2\xa1\xc2\xae\xf0\x90\x80\x80",
                  "\"\xc2\xa1\xc2\xae\xf0\x90\x80\x80\""},
        QuoteCase{"smallest_three_byte_character", "\xe0\xa0\x80", "\"\xe0\xa0\x80\""},
        QuoteCase{"smallest_two_byte_character_is_a_c1_control", "\xc2\x80", R"("\u0080")"},
        QuoteCase{"c1_control", "\xc2\x85", R"("\u0085")"},
        QuoteCase{"last_basic_plane_code_point_takes_four_digits", "\xef\xbf\xbf", R"("\uffff")"},
        QuoteCase{"below_and_above_the_surrogates", "\xed\x9f\xbf\xee\x80\x80",
                  R"("\ud7ff\ue000")"},
        QuoteCase{"last_surrogate", "\xed\xbf\xbf", R"("\xed\xbf\xbf")"},
        QuoteCase{"no_break_space_is_not_the_space", "\xc2\xa0", R"("\u00a0")"},
        QuoteCase{"soft_hyphen_format_character", "\xc2\xad", R"("\u00ad")"},
        QuoteCase{"line_separator", "\xe2\x80\xa8", R"("\u2028")"},
        QuoteCase{"unassigned_code_point", "\xcd\xb8", R"("\u0378")"},
        QuoteCase{"new_in_unicode_15", "\xf0\x9f\xab\xa8", "\"\xf0\x9f\xab\xa8\""},
        QuoteCase{"private_use_astral", "\xf3\xb0\x80\x80", R"("\U000f0000")"},
        QuoteCase{"highest_code_point", "\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
        QuoteCase{"lone_continuation_byte", "\x80", R"("\x80")"},
        QuoteCase{"invalid_lead_byte", "\xff", R"("\xff")"},
        QuoteCase{"overlong_slash", "\xc0\xaf", R"("\xc0\xaf")"},
        QuoteCase{"overlong_three_bytes", "\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
        QuoteCase{"largest_overlong_three_bytes", "\xe0\x9f\xbf", R"("\xe0\x9f\xbf")"},
        QuoteCase{"largest_overlong_four_bytes", "\xf0\x8f\xbf\xbf", R"("\xf0\x8f\xbf\xbf")"},
        QuoteCase{"overlong_four_byte_zero", "\xf0\x80\x80\x80", R"("\xf0\x80\x80\x80")"},
        QuoteCase{"continuation_byte_as_lead", "\x81\x80\x80\x80", R"("\x81\x80\x80\x80")"},
        QuoteCase{"surrogate", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
        QuoteCase{"above_unicode", "\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
        // What may follow a lead byte, each class once: only a continuation goes on with it.
        QuoteCase{"lead_then_ascii", "\xc3z", R"("\xc3z")"},
        QuoteCase{"lead_then_another_lead", "\xc3\xc3", R"("\xc3\xc3")"},
        QuoteCase{"lead_then_a_byte_that_never_occurs", "\xc3\xf5\xc3\xff",
                  R"("\xc3\xf5\xc3\xff")"},
        QuoteCase{"four_byte_lead_broken_by_a_lead", "\xf0\x9f\xc3\xa9", "\"\\xf0\\x9f\xc3\xa9\""},
        QuoteCase{"truncated_sequence_then_ascii", "\xe2\x82z", R"("\xe2\x82z")"},
        QuoteCase{"truncated_at_end", "a\xe2\x82", R"("a\xe2\x82")"}),
    row_name);

// The longest argument Linux passes is 32 pages, 2 MiB with 64 KiB pages; quoting it whole
// takes many writes of the writer's buffer, and a longer text is quoted whole the same way.
TEST(QuoteLargeInput, EveryInvalidByteOfTheLongestArgumentIsEscaped) {
    // One byte beyond 2 MiB, 2,097,153 in all. Each is a continuation byte with no lead and so
    // takes the four characters \\x80, which makes 8,388,614 characters with the two quotes.
    const std::string bytes(std::size_t{32} * 64 * 1024 + 1, '\x80');
    std::string expected = "\"";
    for (std::size_t i = 0; i < bytes.size(); ++i) expected += "\\x80";
    expected += "\"";
    EXPECT_EQ(quote_text(bytes), expected);
}

// The program sizes its buffer by longest_quoted_byte: no byte alone, and no character
// however encoded, may take more for each of its bytes, and DEL takes that much.
TEST(QuoteLength, NoByteTakesMoreThanTheLongestQuotedByte) {
    std::vector<std::string> inputs;
    for (int byte = 0; byte <= 0xff; ++byte) inputs.emplace_back(1, static_cast<char>(byte));
    for (char32_t code_point = 0x80; code_point <= 0x10ffff; ++code_point) {
        if (code_point >= 0xd800 && code_point <= 0xdfff) continue;
        testing_support::append_utf8(inputs.emplace_back(), code_point);
    }
    // Each quoted on a line of its own: a quoted text never holds a line break. A part of
    // the inputs at a time, so that no text comes near a file size limit that a caller may
    // have set.
    constexpr std::size_t inputs_per_text = 1U << 16U;
    std::size_t most_per_byte = 0;
    for (std::size_t first = 0; first < inputs.size(); first += inputs_per_text) {
        const auto part = std::span(inputs).subspan(first).first(
            std::min(inputs_per_text, inputs.size() - first));
        const std::string lines = testing_support::written_text([&](TextWriter& out) {
            for (const std::string& bytes : part) {
                quote(bytes, out);
                out.append('\n');
            }
        });
        std::size_t start = 0;
        for (const std::string& bytes : part) {
            const std::size_t end = lines.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            const std::size_t escaped = end - start - 2;  // without the quotes
            EXPECT_LE(escaped, longest_quoted_byte * bytes.size())
                << lines.substr(start, end - start);
            most_per_byte = std::max(most_per_byte, escaped / bytes.size());
            start = end + 1;
        }
    }
    EXPECT_EQ(most_per_byte, longest_quoted_byte);
}

}  // namespace
}  // namespace spanimport
