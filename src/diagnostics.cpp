#include "diagnostics.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "integer_conversion.hpp"
#include "quote.hpp"

namespace spanimport {
namespace {

// std::visit with one lambda per alternative: a new kind of error does not compile here
// until it has its line.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets the handler types be deduced from the braces, since a lambda's type has no name to write
// out.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Starts with the newline, so appending it both ends the current line and indents the next.
constexpr std::string_view usage_indent = "\n    \t";

void append_entry(const Option& option, TextWriter& out) {
    out.append("  -");
    out.append(option.name);
    out.append(' ');
    out.append(kind_word(option));
    out.append(usage_indent);
    // Every line of the usage text after the first is indented like the first.
    const auto* line = option.usage.begin();
    // A usage of "a\nb" gives "a", the indent, then "b" from the append after the loop, which also
    // writes a text without any newline whole.
    for (const auto* end = std::find(line, option.usage.end(), '\n'); end != option.usage.end();
         end = std::find(line, option.usage.end(), '\n')) {
        out.append(std::string_view(line, end));
        out.append(usage_indent);
        line = end + 1;
    }
    out.append(std::string_view(line, option.usage.end()));
    if (!std::holds_alternative<std::monostate>(option.noted_default)) {
        out.append(" (default ");
        if (const auto* text = std::get_if<std::string_view>(&option.noted_default)) {
            quote(*text, out);
        } else if (const auto* integer = std::get_if<std::int64_t>(&option.noted_default)) {
            // The view points into the temporary that format_int64 returns, which lives until this
            // statement ends.
            out.append(format_int64(*integer).view());
        }
        out.append(')');
    }
    out.append('\n');
}

// Every reason is named here, so that a new one warns (-Wswitch) until it has its text.
std::string_view reason_text(ConversionError reason) {
    switch (reason) {
        case ConversionError::out_of_range: return "value out of range";
        case ConversionError::parse_error: break;
    }
    // Stands outside the switch because a default label there would silence the warning for a new
    // reason.
    return "parse error";
}

}  // namespace

void diagnostic_line(const ParseError& error, TextWriter& out) {
    std::visit(Overloaded{
                   [&out](const BadFlagSyntax& e) {
                       out.append("bad flag syntax: ");
                       out.append(e.argument);
                   },
                   [&out](const FlagNotDefined& e) {
                       // The name comes without its hyphens, so "--file" is also reported as
                       // "-file".
                       out.append("flag provided but not defined: -");
                       out.append(e.name);
                   },
                   [&out](const FlagNeedsArgument& e) {
                       out.append("flag needs an argument: -");
                       out.append(e.name);
                   },
                   [&out](const InvalidValue& e) {
                       out.append("invalid value ");
                       quote(e.value, out);
                       out.append(" for flag -");
                       out.append(e.name);
                       out.append(": ");
                       out.append(reason_text(e.reason));
                   },
               },
               error);
    out.append('\n');
}

void usage_listing(std::string_view invocation_name, std::span<const Option> options,
                   TextWriter& out) {
    // Each option goes to its rank among the names, which are unique: nothing is moved, so
    // the program imports no function of the C library for the order.
    std::array<const Option*, OptionSet::capacity> by_name{};
    const auto declared = options.first(std::min(options.size(), by_name.size()));
    for (const Option& option : declared) {
        const auto rank = std::count_if(declared.begin(), declared.end(), [&](const Option& other) {
            return other.name < option.name;
        });
        by_name[static_cast<std::size_t>(rank)] = &option;
    }
    const auto sorted = std::span(by_name.data(), declared.size());

    out.append("Usage of ");
    out.append(invocation_name);
    out.append(":\n");
    for (const Option* option : sorted) append_entry(*option, out);
}

void write_error_line(int system_error, TextWriter& out) {
    out.append("write error: ");
    // The description alone, untranslated, from the C library's table: no memory taken.
    const char* const description = strerrordesc_np(system_error);
    // The C library has no description for an unknown number: 9999 gives "unknown error 9999".
    if (description == nullptr) {
        out.append("unknown error ");
        out.append(format_int64(system_error).view());
    } else {
        const std::string_view text = description;
        if (!text.empty()) {
            const char first = text[0];
            // Plain ASCII arithmetic, independent of the locale: "No space left on device" starts
            // with 'n', and the rest stays as it is.
            out.append(first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first);
            out.append(std::string_view(text.data() + 1, text.size() - 1));
        }
    }
    out.append('\n');
}

}  // namespace spanimport
