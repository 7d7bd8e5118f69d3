// The integer conversion against a plain reference written from its rules, on any text;
// and every value, written in any form the grammar allows, converts back to itself.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "integer_conversion.hpp"

namespace {

using spanimport::ConversionError;
using spanimport::Int64Result;
using spanimport::parse_int64;
using spanimport::fuzzing::require;

constexpr std::uint64_t two_to_the_63 = std::uint64_t{1} << 63U;

bool is_decimal(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int letter_or_digit_value(char c) {
    if (is_decimal(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

Int64Result reference_parse(std::string_view text) {
    if (text.empty()) return ConversionError::parse_error;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') text = text.substr(1);
    if (text.empty()) return ConversionError::parse_error;

    // Mark what each position is: D a digit (the prefix is one), _ an underscore, o other.
    const bool prefixed = text.size() >= 2 && text[0] == '0' &&
                          std::string_view("bBoOxX").find(text[1]) != std::string_view::npos;
    const bool hex = prefixed && (text[1] == 'x' || text[1] == 'X');
    std::string marks = prefixed ? "D" : "";
    for (std::size_t i = prefixed ? 2 : 0; i < text.size(); ++i) {
        const char c = text[i];
        marks += (is_decimal(c) || (hex && is_hex(c))) ? 'D' : c == '_' ? '_' : 'o';
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] != '_') continue;
        if (i == 0 || i + 1 == marks.size() || marks[i - 1] != 'D' || marks[i + 1] != 'D') {
            return ConversionError::parse_error;
        }
    }

    int base = 10;
    std::string_view digits = text;
    if (text.size() >= 3 && prefixed) {
        base = (text[1] == 'b' || text[1] == 'B') ? 2 : (text[1] == 'o' || text[1] == 'O') ? 8 : 16;
        digits = text.substr(2);
    } else if (text[0] == '0') {
        base = 8;
        digits = text.substr(1);
    }
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        if (c == '_') continue;
        const int digit = letter_or_digit_value(c);
        if (digit >= base) return ConversionError::parse_error;
        if (__builtin_mul_overflow(magnitude, static_cast<std::uint64_t>(base), &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<std::uint64_t>(digit), &magnitude)) {
            return ConversionError::out_of_range;
        }
    }
    if (magnitude > (negative ? two_to_the_63 : two_to_the_63 - 1)) {
        return ConversionError::out_of_range;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    return magnitude == two_to_the_63 ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
}

// Consumes the input's bytes as choices; an exhausted input keeps choosing zero.
class Choices {
   public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return used_ < size_ ? data_[used_++] : 0; }
    std::uint64_t next_word() {
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word = (word << 8U) | next();
        return word;
    }

   private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

constexpr std::string_view prefixes[] = {"0b", "0B", "0o", "0O", "0", "", "0x", "0X"};
constexpr int bases[] = {2, 2, 8, 8, 8, 10, 16, 16};

// One rendering of a magnitude with a sign, in a base and style the grammar allows.
std::string render(bool negative, std::uint64_t magnitude, Choices& choices, std::size_t style) {
    const bool upper_digits = (choices.next() & 1U) != 0;
    const std::string_view digit_set = upper_digits ? "0123456789ABCDEF" : "0123456789abcdef";
    const auto base = static_cast<std::uint64_t>(bases[style]);

    std::string digits;
    do {
        digits.insert(digits.begin(), digit_set[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);

    std::string text = negative ? "-" : ((choices.next() & 1U) != 0 ? "+" : "");
    text += prefixes[style];
    // An underscore may follow a digit or a letter prefix whenever a digit follows it.
    const bool letter_prefix = prefixes[style].size() == 2;
    if (letter_prefix && (choices.next() & 1U) != 0) text += '_';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        text += digits[i];
        if (i + 1 < digits.size() && (choices.next() & 1U) != 0) text += '_';
    }
    return text;
}

std::string render(bool negative, std::uint64_t magnitude, Choices& choices) {
    return render(negative, magnitude, choices, choices.next() % 8);
}

// As a view and as the NUL-terminated text that the parse loop has.
bool converts_to(const std::string& text, Int64Result expected) {
    return parse_int64(text) == expected && parse_int64(text.c_str()) == expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Int64Result reference = reference_parse(text);
    require(parse_int64(text) == reference, "conversion agrees with the reference");
    if (text.find('\0') == std::string_view::npos) {
        require(parse_int64(std::string(text).c_str()) == reference,
                "conversion of the terminated text agrees with the reference");
    }

    Choices choices(data, size);
    const auto value = static_cast<std::int64_t>(choices.next_word());
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    require(converts_to(render(negative, magnitude, choices), value), "a rendering converts back");
    require(converts_to(render(false, two_to_the_63, choices), ConversionError::out_of_range),
            "one past the highest value is out of range");
    require(converts_to(render(true, two_to_the_63 + 1, choices), ConversionError::out_of_range),
            "one past the lowest value is out of range");

    // Magnitudes from 2^63 up, past 2^64 - 1 too, where a conversion that wrapped around
    // would come back in range. The appended 0s and 1s are digits in every base.
    std::string beyond = render(false, choices.next_word() | two_to_the_63, choices);
    for (unsigned extra = choices.next() % 4; extra > 0; --extra) {
        beyond += static_cast<char>('0' + (choices.next() & 1U));
    }
    require(converts_to(beyond, ConversionError::out_of_range),
            "every magnitude above the highest value is out of range");

    // The largest magnitude that can still be multiplied by the base, then one more digit:
    // whether the sum passes 2^64 - 1 or not, it is past the highest value.
    const std::size_t style = choices.next() % 8;
    const auto base = static_cast<std::uint64_t>(bases[style]);
    std::string edge =
        render(false, std::numeric_limits<std::uint64_t>::max() / base, choices, style);
    edge += "0123456789abcdef"[choices.next() % base];
    require(converts_to(edge, ConversionError::out_of_range),
            "a digit after the largest multipliable magnitude is out of range");
    return 0;
}
