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
constexpr unsigned digit_value(char c) {
    if (is_decimal_digit(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
    return not_a_digit;
}

// Every underscore must stand between two digits; a base prefix counts as one digit.
// This runs before any digit is read, so "1__x" is rejected for its underscores.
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
            if (!previous_is_digit || i + 1 == text.size() || !is_digit(text[i + 1])) return false;
            previous_is_digit = false;
        } else {
            previous_is_digit = is_digit(text[i]);
        }
    }
    return true;
}

unsigned take_base(std::string_view& text) {
    if (text.size() >= 3 && has_base_prefix(text)) {
        const char letter = text[1];
        text.remove_prefix(2);
        if (letter == 'b' || letter == 'B') return 2;
        if (letter == 'o' || letter == 'O') return 8;
        return 16;
    }
    if (text[0] == '0') {
        text.remove_prefix(1);
        return 8;
    }
    return 10;
}

}  // namespace

Int64Result parse_int64(std::string_view text) {
    if (text.empty()) return ConversionError::parse_error;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return ConversionError::parse_error;
    if (!underscores_are_well_placed(text)) return ConversionError::parse_error;

    const unsigned base = take_base(text);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c == '_') continue;
        const unsigned digit = digit_value(c);
        if (digit >= base) return ConversionError::parse_error;
        // Tested before the multiply: an unsigned overflow would wrap silently.
        if (magnitude > (magnitude_limit - digit) / base) return ConversionError::out_of_range;
        magnitude = magnitude * base + digit;
    }

    if (magnitude > (negative ? largest_negative : largest_positive)) {
        return ConversionError::out_of_range;
    }
    // Negating in unsigned arithmetic keeps -2^63 well defined; C++20 converts modulo 2^64.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

std::string format_int64(std::int64_t value) {
    std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), result.ptr};
}

}  // namespace spanimport
