// Quoting any bytes gives one line of valid UTF-8 without control characters, from which
// the bytes can be read back exactly; and a character stands as it is exactly when the
// table of printable ranges, searched one row at a time, lists it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "printable_table.hpp"
#include "quote.hpp"
#include "utf8.hpp"
#include "written_text.hpp"

namespace {

using spanimport::fuzzing::require;
using spanimport::testing_support::append_utf8;

std::string quoted(std::string_view bytes) {
    return spanimport::testing_support::written_text(
        [&](spanimport::TextWriter& out) { spanimport::quote(bytes, out); });
}

// Well-formed sequences as Unicode's table of them lists: lead byte, then the allowed
// range of the second byte; later bytes are 80..BF.
struct SequenceForm {
    unsigned char lead_first, lead_last, second_first, second_last;
    int length;
};
constexpr SequenceForm forms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// The length of the well-formed non-ASCII sequence that starts text, or 0 when none does.
std::size_t sequence_length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const SequenceForm* form = nullptr;
    for (const auto& candidate : forms) {
        if (lead >= candidate.lead_first && lead <= candidate.lead_last) form = &candidate;
    }
    const auto length = form == nullptr ? 0 : static_cast<std::size_t>(form->length);
    if (length == 0 || length > text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < form->second_first || second > form->second_last) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        const auto later = static_cast<unsigned char>(text[k]);
        if (later < 0x80 || later > 0xBF) return 0;
    }
    return length;
}

char32_t code_point_of(std::string_view sequence) {
    constexpr unsigned lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code_point = static_cast<unsigned char>(sequence[0]) & lead_bits[sequence.size()];
    for (const char c : sequence.substr(1)) {
        code_point = (code_point << 6U) | (static_cast<unsigned char>(c) & 0x3FU);
    }
    return code_point;
}

bool is_line_of_utf8_without_controls(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) return false;
            ++i;
            continue;
        }
        const std::size_t length = sequence_length(text.substr(i));
        if (length == 0) return false;
        // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
        if (code_point_of(text.substr(i, length)) <= 0x9F) return false;
        i += length;
    }
    return true;
}

// Deliberately plain: every row in turn, where quoting uses a binary search.
bool listed_as_printable(char32_t code_point) {
    return std::any_of(spanimport::printable_ranges.begin(), spanimport::printable_ranges.end(),
                       [code_point](const spanimport::CodePointRange& range) {
                           return code_point >= range.first && code_point <= range.last;
                       });
}

// Each character of the input, quoted alone, stands as it is exactly when it is listed
// and needs no backslash.
bool printable_characters_stand(std::string_view input) {
    std::size_t i = 0;
    while (i < input.size()) {
        const auto lead = static_cast<unsigned char>(input[i]);
        const std::size_t length = lead < 0x80 ? 1 : sequence_length(input.substr(i));
        if (length == 0) {
            ++i;
            continue;
        }
        const std::string_view character = input.substr(i, length);
        const char32_t code_point = code_point_of(character);
        const bool should_stand =
            listed_as_printable(code_point) && code_point != '"' && code_point != '\\';
        std::string standing = "\"";
        standing.append(character).push_back('"');
        const bool stands = quoted(character) == standing;
        if (stands != should_stand) return false;
        i += length;
    }
    return true;
}

std::optional<unsigned long> hex_value(std::string_view digits) {
    unsigned long value = 0;
    for (const char c : digits) {
        value *= 16;
        if (c >= '0' && c <= '9') {
            value += static_cast<unsigned long>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value += static_cast<unsigned long>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// Reads a quoted text back into its bytes, or nothing when it is not one.
std::optional<std::string> unquote(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    const std::string_view body = quoted.substr(1, quoted.size() - 2);
    std::string bytes;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '"') return std::nullopt;
        if (body[i] != '\\') {
            bytes += body[i];
            continue;
        }
        if (++i == body.size()) return std::nullopt;
        const char kind = body[i];
        const std::string_view simple = "\"\\abfnrtv";
        const std::string_view meant = "\"\\\a\b\f\n\r\t\v";
        if (const auto at = simple.find(kind); at != std::string_view::npos) {
            bytes += meant[at];
            continue;
        }
        const std::size_t digit_count = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
        if (digit_count == 0 || i + digit_count >= body.size()) return std::nullopt;
        const auto value = hex_value(body.substr(i + 1, digit_count));
        if (!value) return std::nullopt;
        if (kind == 'x') {
            bytes += static_cast<char>(*value);
        } else {
            append_utf8(bytes, static_cast<char32_t>(*value));
        }
        i += digit_count;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view of the fuzzer's own buffer, so that reading past the input is caught.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string quoted_input = quoted(input);
    require(is_line_of_utf8_without_controls(quoted_input),
            "quoted text is UTF-8 without controls");
    const auto read_back = unquote(quoted_input);
    require(read_back.has_value(), "quoted text is well formed");
    require(read_back == input, "unquoting gives the input back");
    require(printable_characters_stand(input), "printable characters stand as they are");

    // Random bytes seldom spell a four-byte character, and the lookup's faults sit at the
    // edges of the table's rows: so also try a code point made of the first bytes, and the
    // code points on both sides of both ends of a row that they pick.
    if (size >= 3) {
        const auto word = (unsigned{data[0]} << 16U) | (unsigned{data[1]} << 8U) | data[2];
        const auto& rows = spanimport::printable_ranges;
        const auto& row = rows[(word >> 2U) % rows.size()];
        const char32_t edges[] = {row.first - 1, row.first, row.last, row.last + 1};
        for (const char32_t code_point : {char32_t{word % 0x110000U}, edges[word % 4]}) {
            if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
            std::string encoded;
            append_utf8(encoded, code_point);
            require(printable_characters_stand(encoded), "listed code points stand as they are");
        }
    }
    return 0;
}
