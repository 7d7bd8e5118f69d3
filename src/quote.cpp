#include "quote.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>

#include "printable_table.hpp"

namespace spanimport {
namespace {

constexpr char32_t first_non_ascii = 0x80;
constexpr char32_t space = 0x20;
// The table's first row is the printable ASCII, which quoting copies in runs.
constexpr CodePointRange printable_ascii = printable_ranges.front();
// stands_as_it_is looks at single bytes, which is right only while its range stays below 0x80,
// where a byte is a whole character.
static_assert(printable_ascii.last < first_non_ascii);
constexpr char32_t last_basic_plane = 0xFFFF;
constexpr std::string_view hex_digits = "0123456789abcdef";

struct DecodedCharacter {
    char32_t code_point;
    std::size_t length;  // of its encoding, in bytes
};

// The cast matters where char is signed: 0xC3 would turn negative and miss the lead-byte ranges.
// The index is not checked and must be below the size.
constexpr std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

constexpr bool is_continuation(std::uint8_t byte) { return (byte & 0xC0U) == 0x80U; }

// Decodes one character at the start of bytes, rejecting what valid UTF-8 forbids:
// overlong forms, surrogates and code points above U+10FFFF. None when the bytes do not
// start a valid sequence.
std::optional<DecodedCharacter> decode_utf8(std::string_view bytes) {
    const std::uint8_t lead = byte_at(bytes, 0);
    if (lead < first_non_ascii) return DecodedCharacter{lead, 1};

    // Below 0xC2, a continuation or the lead of an overlong pair; above 0xF4, past U+10FFFF.
    if (lead < 0xC2 || lead > 0xF4) return std::nullopt;
    const std::size_t length = lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4;
    // The lead's own bits: five of a pair's, four of a triple's, three of a quadruple's.
    char32_t code_point = lead & (0x7FU >> length);
    if (bytes.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t byte = byte_at(bytes, i);
        if (!is_continuation(byte)) return std::nullopt;
        code_point = (code_point << 6U) | (byte & 0x3FU);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    // The smallest code point that needs this many bytes, by length: shorter is overlong.
    constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[length] || surrogate || code_point > 0x10FFFF) return std::nullopt;
    return DecodedCharacter{code_point, length};
}

// Printable ASCII that needs no backslash.
constexpr bool stands_as_it_is(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= printable_ascii.first && byte <= printable_ascii.last && c != '"' && c != '\\';
}

bool is_printable(char32_t code_point) {
    const auto& ranges = printable_ranges;
    // Finds the first range that starts after the code point. As the ranges are sorted and
    // disjoint, only the one before it can hold the code point; if there is none before it, the
    // code point precedes the whole table.
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), code_point,
        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != ranges.begin() && code_point <= std::prev(after)->last;
}

void append_hex(TextWriter& out, char letter, char32_t value, std::size_t digit_count) {
    constexpr std::size_t longest = 8;
    std::array<char, 2 + longest> escape{'\\', letter};
    for (std::size_t i = 0; i < digit_count; ++i) {
        const auto shift = static_cast<unsigned>(4 * (digit_count - 1 - i));
        escape[2 + i] = hex_digits[(value >> shift) & 0xFU];
    }
    out.append(std::string_view(escape.data(), 2 + digit_count));
}

// The short escapes of the named controls, or an empty view for any other character.
constexpr std::string_view named_escape(char32_t code_point) {
    switch (code_point) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\f': return "\\f";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\v': return "\\v";
        case '"': return "\\\"";
        case '\\': return "\\\\";
        default: return {};
    }
}

// The order of the tests counts: the quote and the backslash are printable too, and \n is also
// below the space, so the named escapes must be tried first.
void append_character(TextWriter& out, std::string_view encoded, char32_t code_point) {
    if (const auto escape = named_escape(code_point); !escape.empty()) {
        out.append(escape);
    } else if (code_point < space) {
        append_hex(out, 'x', code_point, 2);
    } else if (is_printable(code_point)) {
        out.append(encoded);
    } else if (code_point <= last_basic_plane) {
        append_hex(out, 'u', code_point, 4);
    } else {
        append_hex(out, 'U', code_point, 8);
    }
}

}  // namespace

void quote(std::string_view bytes, TextWriter& out) {
    out.append('"');
    while (!bytes.empty()) {
        // Printable ASCII that needs no backslash, the bulk of most values, goes in runs.
        if (stands_as_it_is(bytes[0])) {
            const auto plain = std::find_if_not(bytes.begin(), bytes.end(), stands_as_it_is);
            const auto length = static_cast<std::size_t>(plain - bytes.begin());
            out.append(std::string_view(bytes.begin(), plain));
            bytes.remove_prefix(length);
            continue;
        }
        const auto decoded = decode_utf8(bytes);
        if (!decoded) {
            // Gives up one byte only, so that decoding starts afresh at the next: E2 82 41 becomes
            // \xe2\x82A, and the A is not lost.
            append_hex(out, 'x', byte_at(bytes, 0), 2);
            bytes.remove_prefix(1);
        } else {
            const auto encoded_end = bytes.begin() + static_cast<std::ptrdiff_t>(decoded->length);
            append_character(out, std::string_view(bytes.begin(), encoded_end),
                             decoded->code_point);
            bytes.remove_prefix(decoded->length);
        }
    }
    out.append('"');
}

}  // namespace spanimport
