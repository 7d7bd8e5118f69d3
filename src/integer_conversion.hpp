// Signed 64-bit integers to and from text: parse_int64, with the reasons a text is not
// one, and format_int64.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace spanimport {

// Why a text is not a signed 64-bit integer.
enum class ConversionError : std::uint8_t { parse_error, out_of_range };

// Either the converted value or the reason there is none, with named accessors where a
// std::variant would need std::get by type: what std::expected gives from C++23 on.
class Int64Result {
   public:
    // Implicit, so that a conversion simply returns its value or its reason.
    constexpr Int64Result(std::int64_t value) : value_(value) {}  // NOLINT
    constexpr Int64Result(ConversionError reason)                 // NOLINT
        : reason_(reason), has_value_(false) {}

    constexpr bool has_value() const { return has_value_; }
    // Only when has_value().
    constexpr std::int64_t value() const { return value_; }
    // Only when !has_value().
    constexpr ConversionError reason() const { return reason_; }

    friend constexpr bool operator==(const Int64Result&, const Int64Result&) = default;

   private:
    std::int64_t value_ = 0;
    ConversionError reason_ = ConversionError::parse_error;
    bool has_value_ = true;
};

// Converts an optional sign, an optional base prefix (0b, 0o, 0x, or a bare leading 0
// for octal) and digits, with single underscores allowed between digits.
[[nodiscard]] Int64Result parse_int64(std::string_view text);
// The same for a NUL-terminated text, as the argument vector holds them: the short plain
// decimals that most values are then cost no pass to find their length first.
// The text must not be null.
[[nodiscard]] Int64Result parse_int64(const char* terminated);

// A signed 64-bit integer in decimal, held by value.
struct DecimalText {
    std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> digits;
    std::size_t length;
    std::string_view view() const { return {digits.data(), length}; }
};

// Decimal text: a leading "-" for negative values, no "+", no leading zeros, no grouping.
DecimalText format_int64(std::int64_t value);

}  // namespace spanimport
