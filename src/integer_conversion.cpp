#include "integer_conversion.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace spanimport {
namespace {

constexpr std::uint64_t magnitude_limit = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t largest_positive = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t largest_negative = largest_positive + 1;

// Above every base, so that any character that is no letter or digit is rejected.
constexpr unsigned not_a_digit = 36;

constexpr bool is_prefix_letter(char c) {
    return c == 'b' || c == 'B' || c == 'o' || c == 'O' || c == 'x' || c == 'X';
}

constexpr bool has_base_prefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && is_prefix_letter(text[1]);
}

constexpr bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_hex_letter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Letters count on past 9 whatever the base; the base then decides which are allowed.
// A table, because this runs for every character of every number.
constexpr auto digit_values = [] {
    std::array<std::uint8_t, 256> values{};
    for (unsigned c = 0; c < values.size(); ++c) {
        if (c >= '0' && c <= '9') {
            values[c] = static_cast<std::uint8_t>(c - '0');
        } else if (c >= 'a' && c <= 'z') {
            values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'Z') {
            values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
        } else {
            values[c] = not_a_digit;
        }
    }
    return values;
}();

constexpr unsigned digit_value(char c) { return digit_values[static_cast<unsigned char>(c)]; }

// Every underscore must stand between two digits; a base prefix counts as one digit.
bool underscores_are_well_placed(std::string_view text) {
    bool hexadecimal = false;
    bool previous_is_digit = false;
    if (has_base_prefix(text)) {
        hexadecimal = text[1] == 'x' || text[1] == 'X';
        previous_is_digit = true;
        text.remove_prefix(2);
    }
    const auto is_digit = [hexadecimal](char c) {
        return is_decimal_digit(c) || (hexadecimal && is_hex_letter(c));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            // A digit follows, which the next turn finds.
            if (!previous_is_digit || i + 1 == text.size() || !is_digit(text[i + 1])) return false;
        } else {
            previous_is_digit = is_digit(text[i]);
        }
    }
    return true;
}

// The base, with its prefix taken off the text; a bare leading zero stays, a digit of the
// octal number that it begins.
unsigned take_base(std::string_view& text) {
    if (text.size() >= 3 && has_base_prefix(text)) {
        const char letter = text[1];
        text.remove_prefix(2);
        if (letter == 'b' || letter == 'B') return 2;
        if (letter == 'o' || letter == 'O') return 8;
        return 16;
    }
    return text[0] == '0' ? 8 : 10;
}

}  // namespace

// The whole conversion: signs, prefixes, underscores and overflow.
Int64Result parse_int64(std::string_view text) {
    if (text.empty()) return ConversionError::parse_error;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return ConversionError::parse_error;

    // Misplaced underscores are a parse error, which outranks "value out of range"; every
    // other failure is a parse error anyway. So their placement is tested only after an
    // underscore was seen or the magnitude overflowed, with the same results as testing it
    // before any digit is read, and numbers without underscores skip it.
    const std::string_view digits_and_prefix = text;
    const unsigned base = take_base(text);
    // The largest magnitude that can take one more digit, and the largest digit it can take.
    const std::uint64_t cutoff = magnitude_limit / base;
    const unsigned cutoff_digit = magnitude_limit % base;
    std::uint64_t magnitude = 0;
    bool saw_underscore = false;
    for (const char c : text) {
        const unsigned digit = digit_value(c);
        if (digit >= base) {
            if (c != '_') return ConversionError::parse_error;
            saw_underscore = true;
            continue;
        }
        // Tested before the multiply: an unsigned overflow would wrap silently.
        if (magnitude > cutoff || (magnitude == cutoff && digit > cutoff_digit)) {
            return underscores_are_well_placed(digits_and_prefix) ? ConversionError::out_of_range
                                                                  : ConversionError::parse_error;
        }
        magnitude = magnitude * base + digit;
    }
    if (saw_underscore && !underscores_are_well_placed(digits_and_prefix)) {
        return ConversionError::parse_error;
    }

    if (magnitude > (negative ? largest_negative : largest_positive)) {
        return ConversionError::out_of_range;
    }
    // Negating in unsigned arithmetic keeps -2^63 well defined; C++20 converts modulo 2^64.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

// Most values are short plain decimals, which can take none of the other paths: no sign,
// no prefix, no underscore, and too few digits to overflow. The terminating NUL ends the
// digits, so that their length needs no pass of its own.
Int64Result parse_int64(const char* terminated) {
    constexpr std::size_t digits_that_fit_any_int64 = 18;
    if (terminated[0] == '0') return parse_int64(std::string_view(terminated));
    std::uint64_t value = 0;
    std::size_t length = 0;
    for (;; ++length) {
        const unsigned digit = static_cast<unsigned char>(terminated[length]) - unsigned{'0'};
        if (digit > 9) break;
        value = value * 10 + digit;  // wraps from the 20th digit; past 18 go the other path
    }
    if (terminated[length] != '\0' || length == 0 || length > digits_that_fit_any_int64) {
        return parse_int64(std::string_view(terminated));
    }
    return static_cast<std::int64_t>(value);
}

DecimalText format_int64(std::int64_t value) {
    DecimalText text{};
    const auto result =
        std::to_chars(text.digits.data(), text.digits.data() + text.digits.size(), value);
    text.length = static_cast<std::size_t>(result.ptr - text.digits.data());
    return text;
}

}  // namespace spanimport
