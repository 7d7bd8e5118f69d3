#include "option_set.hpp"

#include <algorithm>
#include <optional>

namespace spanimport {
namespace {

constexpr std::string_view end_of_options = "--";
constexpr std::string_view help_names[] = {"help", "h"};

// A text value cannot fail; an integer one fails as its conversion does.
std::optional<ConversionError> store(const Option& option, std::string_view value) {
    if (auto* const* text = std::get_if<std::string_view*>(&option.target)) {
        **text = value;
        return std::nullopt;
    }
    const Int64Result converted = parse_int64(value);
    if (const auto* error = std::get_if<ConversionError>(&converted)) return *error;
    *std::get<std::int64_t*>(option.target) = std::get<std::int64_t>(converted);
    return std::nullopt;
}

}  // namespace

void OptionSet::add_text(std::string_view& target, std::string_view name,
                         std::string_view default_value, std::string_view usage) {
    target = default_value;
    options_.push_back(Option{name, usage, std::string(default_value), &target});
}

void OptionSet::add_int64(std::int64_t& target, std::string_view name, std::int64_t default_value,
                          std::string_view usage) {
    target = default_value;
    options_.push_back(Option{name, usage, format_int64(default_value), &target});
}

Option* OptionSet::find(std::string_view name) {
    const auto found = std::find_if(options_.begin(), options_.end(),
                                    [name](const Option& option) { return option.name == name; });
    return found == options_.end() ? nullptr : &*found;
}

ParseOutcome OptionSet::parse(std::span<const char* const> arguments) {
    std::size_t next = 0;
    while (next < arguments.size()) {
        const std::string_view argument = arguments[next];
        if (argument.size() < 2 || argument[0] != '-') return ParseSucceeded{};
        if (argument == end_of_options) return ParseSucceeded{};

        std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
        if (name.empty() || name[0] == '-' || name[0] == '=') return BadFlagSyntax{argument};
        ++next;

        std::optional<std::string_view> value;
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }

        const Option* option = find(name);
        if (option == nullptr) {
            if (std::find(std::begin(help_names), std::end(help_names), name) !=
                std::end(help_names)) {
                return HelpRequested{};
            }
            return FlagNotDefined{name};
        }
        if (!value) {
            if (next == arguments.size()) return FlagNeedsArgument{name};
            value = arguments[next++];
        }
        if (const auto error = store(*option, *value)) return InvalidValue{*value, name, *error};
    }
    return ParseSucceeded{};
}

}  // namespace spanimport
