#include "option_set.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace spanimport {
namespace {

constexpr std::string_view help_names[] = {"help", "h"};

const Option* find_option(std::span<const Option> options, std::string_view name) {
    for (const Option& option : options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// An option argument after its hyphens: the name, and the value attached by "=", if any,
// which is the NUL-terminated rest of the argument.
struct NameAndValue {
    std::string_view name;
    std::optional<const char*> attached_value;
};

// Arguments are read as the C strings they are: one pass over each finds the end of its
// name, which is the cost that a long argument vector multiplies.
NameAndValue split_name_and_value(const char* name_start) {
    const char* const name_end = strchrnul(name_start, '=');
    const std::string_view name(name_start, static_cast<std::size_t>(name_end - name_start));
    if (*name_end == '=') return {name, name_end + 1};
    return {name, std::nullopt};
}

bool is_help_name(std::string_view name) {
    return std::find(std::begin(help_names), std::end(help_names), name) != std::end(help_names);
}

}  // namespace

std::optional<DeclarationError> OptionSet::refusal(std::string_view name) const {
    if (is_help_name(name)) return DeclarationError::help_name;
    if (find_option(declared(), name) != nullptr) return DeclarationError::name_taken;
    if (count_ == capacity) return DeclarationError::table_full;
    return std::nullopt;
}

// How each kind of argument is read:
//   "plain", "-"        no option: the parse ends, and it and all after it stay unread
//   "--"                taken: the parse ends, and all after it stay unread
//   "---file", "-=1"    a hyphen or "=" after the hyphens: bad flag syntax
//   "-file x"           the name "file", and the next argument, whatever it is, as value
//   "--file=a=b"        the name "file" and, after the first "=", the value "a=b"
//   "-file="            the name "file" and the empty value
//   "-h", "--help=yes"  a name that is not declared: a help request, else not defined
ParseOutcome OptionSet::parse(std::span<const char* const> arguments) const {
    auto next = arguments.begin();
    while (next != arguments.end()) {
        const char* const argument = *next;
        // A lone "-", and anything that does not start with "-", is a plain argument.
        if (argument[0] != '-' || argument[1] == '\0') return ParseSucceeded{};
        const bool two_hyphens = argument[1] == '-';
        if (two_hyphens && argument[2] == '\0') return ParseSucceeded{};  // "--"

        const char* const name_start = argument + (two_hyphens ? 2 : 1);
        // The name cannot be empty here: "-" and "--" are handled above.
        if (*name_start == '-' || *name_start == '=') return BadFlagSyntax{argument};
        ++next;

        const auto [name, attached_value] = split_name_and_value(name_start);
        const Option* option = find_option(declared(), name);
        if (option == nullptr) {
            if (is_help_name(name)) return HelpRequested{};
            return FlagNotDefined{name};
        }

        // Kept NUL-terminated, as the argument vector has it, until its kind needs a length.
        const char* value = nullptr;
        if (attached_value) {
            value = *attached_value;
        } else if (next != arguments.end()) {
            value = *next++;
        } else {
            return FlagNeedsArgument{name};
        }
        // A text value cannot fail; an integer one fails as its conversion does. Not
        // std::visit, which costs this loop more for every argument (the budget's figure
        // per element); the assertion stops a new kind from compiling before it is stored
        // here.
        static_assert(std::variant_size_v<decltype(Option::target)> == 2);
        if (auto* const* integer = std::get_if<std::int64_t*>(&option->target)) {
            const Int64Result converted = parse_int64(value);
            if (!converted.has_value()) return InvalidValue{value, name, converted.reason()};
            **integer = converted.value();
        } else {
            **std::get_if<std::string_view*>(&option->target) = value;
        }
    }
    return ParseSucceeded{};
}

}  // namespace spanimport
