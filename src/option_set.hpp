// OptionSet: the table of declared options and the parse of an argument vector against it,
// with the outcomes a parse can have.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "integer_conversion.hpp"

namespace spanimport {

// A declared option. Names and usage texts are views: the declaring code keeps them alive.
// What depends on the kind is settled where the kind is declared, in add_text and add_int64.
struct Option {
    std::string_view name;
    std::string_view usage;
    std::string_view kind_word;  // "string" or "int", as the usage listing names the kind
    // The default as the usage listing notes it: none when it is the zero value of its kind,
    // else the text to quote or the integer to show in decimal.
    std::variant<std::monostate, std::string_view, std::int64_t> noted_default;
    std::variant<std::string_view*, std::int64_t*> target;
};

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
    [[nodiscard]] std::optional<DeclarationError> add_text(std::string_view& target,
                                                           std::string_view name,
                                                           std::string_view default_value,
                                                           std::string_view usage);
    [[nodiscard]] std::optional<DeclarationError> add_int64(std::int64_t& target,
                                                            std::string_view name,
                                                            std::int64_t default_value,
                                                            std::string_view usage);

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
