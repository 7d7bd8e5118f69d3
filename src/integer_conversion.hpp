#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace spanimport {

// Why a text is not a signed 64-bit integer.
enum class ConversionError { parse_error, out_of_range };

// Either the converted value or the reason there is none.
using Int64Result = std::variant<std::int64_t, ConversionError>;

// Converts an optional sign, an optional base prefix (0b, 0o, 0x, or a bare leading 0
// for octal) and digits, with single underscores allowed between digits.
Int64Result parse_int64(std::string_view text);

// Decimal text: a leading "-" for negative values, no "+", no leading zeros, no grouping.
std::string format_int64(std::int64_t value);

}  // namespace spanimport
