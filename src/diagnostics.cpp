#include "diagnostics.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "quote.hpp"

namespace spanimport {
namespace {

// std::visit with one lambda per alternative: a new kind of error does not compile here
// until it has its line.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string concatenate(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const auto piece : pieces) text += piece;
    return text;
}

constexpr std::string_view usage_indent = "\n    \t";

void append_entry(std::string& out, const Option& option) {
    out += "  -";
    out += option.name;
    out += ' ';
    out += option.kind_word;
    out += usage_indent;
    for (const char c : option.usage) {
        out += c;
        if (c == '\n') out += usage_indent.substr(1);
    }
    if (option.shown_default) {
        out += " (default ";
        out += *option.shown_default;
        out += ')';
    }
    out += '\n';
}

// Every reason is named here, so that a new one warns (-Wswitch) until it has its text.
std::string_view reason_text(ConversionError reason) {
    switch (reason) {
        case ConversionError::out_of_range: return "value out of range";
        case ConversionError::parse_error: break;
    }
    return "parse error";
}

}  // namespace

std::string diagnostic_line(const ParseError& error) {
    return std::visit(
        Overloaded{
            [](const BadFlagSyntax& e) {
                return concatenate({"bad flag syntax: ", e.argument, "\n"});
            },
            [](const FlagNotDefined& e) {
                return concatenate({"flag provided but not defined: -", e.name, "\n"});
            },
            [](const FlagNeedsArgument& e) {
                return concatenate({"flag needs an argument: -", e.name, "\n"});
            },
            [](const InvalidValue& e) {
                return concatenate({"invalid value ", quote(e.value), " for flag -", e.name, ": ",
                                    reason_text(e.reason), "\n"});
            },
        },
        error);
}

std::string usage_listing(std::string_view invocation_name, std::span<const Option> options) {
    std::vector<const Option*> by_name;
    for (const Option& option : options) by_name.push_back(&option);
    std::sort(by_name.begin(), by_name.end(),
              [](const Option* left, const Option* right) { return left->name < right->name; });

    std::string out = concatenate({"Usage of ", invocation_name, ":\n"});
    for (const Option* option : by_name) append_entry(out, *option);
    return out;
}

std::string write_error_line(int system_error) {
    std::string description = std::strerror(system_error);
    if (!description.empty() && description[0] >= 'A' && description[0] <= 'Z') {
        description[0] = static_cast<char>(description[0] - 'A' + 'a');
    }
    return concatenate({"write error: ", description, "\n"});
}

}  // namespace spanimport
