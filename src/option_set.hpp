// OptionSet: the table of declared options and the parse of an argument vector against it,
// with the outcomes a parse can have.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "integer_conversion.hpp"

namespace spanimport {

// The kinds of value an option can hold, each named by its value type, and the word by
// which the usage listing names it.
template <class Value>
struct Kind;
template <>
struct Kind<std::string_view> {
    static constexpr std::string_view word = "string";
};
template <>
struct Kind<std::int64_t> {
    static constexpr std::string_view word = "int";
};
template <class Value>
concept OptionValue = !Kind<Value>::word.empty();

// A declared option. Names and usage texts are views: the declaring code keeps them alive.
// Its kind is the type its target points to.
struct Option {
    std::string_view name;
    std::string_view usage;
    // The default as the usage listing notes it: none when it is the zero value of its kind,
    // else the text to quote or the integer to show in decimal.
    std::variant<std::monostate, std::string_view, std::int64_t> noted_default;
    std::variant<std::string_view*, std::int64_t*> target;
};

// "string" or "int", as the usage listing names the option's kind.
constexpr std::string_view kind_word(const Option& option) {
    static_assert(std::variant_size_v<decltype(Option::target)> == 2);
    return std::holds_alternative<std::int64_t*>(option.target) ? Kind<std::int64_t>::word
                                                                : Kind<std::string_view>::word;
}

struct ParseSucceeded {
    bool operator==(const ParseSucceeded&) const = default;
};
struct HelpRequested {
    bool operator==(const HelpRequested&) const = default;
};

struct BadFlagSyntax {
    std::string_view argument;  // as typed
    bool operator==(const BadFlagSyntax&) const = default;
};
struct FlagNotDefined {
    std::string_view name;
    bool operator==(const FlagNotDefined&) const = default;
};
struct FlagNeedsArgument {
    std::string_view name;
    bool operator==(const FlagNeedsArgument&) const = default;
};
struct InvalidValue {
    std::string_view value;
    std::string_view name;
    ConversionError reason;
    bool operator==(const InvalidValue&) const = default;
};
using ParseError = std::variant<BadFlagSyntax, FlagNotDefined, FlagNeedsArgument, InvalidValue>;

using ParseOutcome = std::variant<ParseSucceeded, HelpRequested, ParseError>;

// Why a declaration was refused. Names are unique, and "help" and "h" ask for the listing.
enum class DeclarationError : std::uint8_t { name_taken, help_name, table_full };

// The options a program declares, bound to the variables that hold their values.
// Parsing reports its outcome and never ends the process; values set before an error stay set.
class OptionSet {
   public:
    static constexpr std::size_t capacity = 4;

    // Binds target to the option and sets it to the default. Text values are views into
    // the parsed arguments, so the arguments must outlive them. A refused declaration
    // leaves the table and the target as they were.
    // The kind is the target's type, which the default takes.
    template <OptionValue Value>
    [[nodiscard]] std::optional<DeclarationError> add(Value& target, std::string_view name,
                                                      std::type_identity_t<Value> default_value,
                                                      std::string_view usage) {
        if (const auto refused = refusal(name)) return refused;
        Option& option = options_[count_++];
        option.name = name;
        option.usage = usage;
        if (default_value != Value{}) option.noted_default = default_value;
        option.target = &target;
        target = default_value;
        return std::nullopt;
    }

    // Reads options from the left until the arguments run out, "--", or the first argument
    // that is no option; "-name value", "-name=value" and the same with "--" set a value.
    [[nodiscard]] ParseOutcome parse(std::span<const char* const> arguments) const;

    // In the order of declaration.
    std::span<const Option> declared() const { return {options_.data(), count_}; }

   private:
    // Why a new option of this name cannot be declared, if it cannot.
    std::optional<DeclarationError> refusal(std::string_view name) const;

    std::array<Option, capacity> options_{};
    std::size_t count_ = 0;
};

}  // namespace spanimport
