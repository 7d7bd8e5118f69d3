// Any argument vector, parsed with the program's options, against a plain model of the
// grammar: a success holds the last value given to each declared option, a failure reports
// exactly one of the four diagnostics (none for a help request) and then the usage listing,
// and parsing writes nothing to standard output. The model knows the options only as the
// program declares them, so that every option it declares is fuzzed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "diagnostics.hpp"
#include "exit_on_error.hpp"
#include "fuzz_check.hpp"
#include "option_set.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "written_text.hpp"

namespace {

using spanimport::fuzzing::require;
using spanimport::testing_support::written_text;

constexpr std::string_view invocation_name = "fuzz";

// An option's value as the model holds it: a text of its own, or an integer.
using Value = std::variant<std::string, std::int64_t>;

Value current_value(const spanimport::Option& option) {
    return std::visit(
        [](const auto* target) {
            if constexpr (std::is_same_v<decltype(*target), const std::string_view&>) {
                return Value(std::string(*target));
            } else {
                return Value(*target);
            }
        },
        option.target);
}

struct Expected {
    bool succeeded = true;
    std::string report;         // standard error after a failure
    std::vector<Value> values;  // after a success, in the order of declaration
};

// The usage listing and the defaults are the program's own, which the unit tests check.
Expected model(const std::vector<std::string>& arguments, const std::string& usage,
               std::span<const spanimport::Option> declared) {
    const auto failure = [&usage](const std::string& diagnostic) {
        return Expected{false, diagnostic + usage, {}};
    };
    Expected expected;
    for (const auto& option : declared) expected.values.push_back(current_value(option));
    std::size_t i = 0;
    while (i < arguments.size()) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-' || argument == "--") break;
        const std::string rest = argument.substr(argument[1] == '-' ? 2 : 1);
        if (rest.empty() || rest[0] == '-' || rest[0] == '=') {
            return failure("bad flag syntax: " + argument + "\n");
        }
        ++i;
        const auto equals = rest.find('=');
        const std::string name = rest.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : rest.substr(equals + 1);
        const auto option =
            std::find_if(declared.begin(), declared.end(),
                         [&](const auto& declared_option) { return declared_option.name == name; });
        if (option == declared.end()) {
            if (name == "help" || name == "h") return failure("");
            return failure("flag provided but not defined: -" + name + "\n");
        }
        if (equals == std::string::npos) {
            if (i == arguments.size()) return failure("flag needs an argument: -" + name + "\n");
            value = arguments[i++];
        }
        Value& held = expected.values[static_cast<std::size_t>(option - declared.begin())];
        if (std::holds_alternative<std::string>(held)) {
            held = value;
            continue;
        }
        const auto converted = spanimport::parse_int64(value);
        if (!converted.has_value()) {
            const bool range = converted.reason() == spanimport::ConversionError::out_of_range;
            const std::string quoted =
                written_text([&](spanimport::TextWriter& out) { spanimport::quote(value, out); });
            std::string diagnostic = "invalid value ";
            diagnostic += quoted;
            diagnostic += " for flag -";
            diagnostic += name;
            diagnostic += range ? ": value out of range\n" : ": parse error\n";
            return failure(diagnostic);
        }
        held = converted.value();
    }
    return expected;
}

// Standard output goes to a pipe that must stay empty.
int watched_output() {
    // Initialized on the first call only, so all inputs of the process share one pipe.
    static const int read_end = [] {
        // Non-blocking, because a read of the empty pipe would otherwise wait forever.
        std::array<int, 2> ends{};
        require(pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) == 0, "a pipe for standard output");
        require(dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO, "standard output redirected");
        // Standard output remains as the write end and keeps the pipe open, so an empty pipe gives
        // a read error and not end of file.
        close(ends[1]);
        return ends[0];
    }();
    return read_end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int output = watched_output();

    // Elements are separated by NUL bytes, as they are in a process's argument block.
    std::vector<std::string> elements;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        const auto end = std::min(input.find('\0', start), input.size());
        elements.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    if (size == 0) elements.clear();
    std::vector<const char*> arguments;
    arguments.reserve(elements.size());
    for (const auto& element : elements) arguments.push_back(element.c_str());

    spanimport::Settings settings{};
    spanimport::OptionSet options;
    require(!spanimport::declare_options(options, settings), "the declarations are accepted");
    const auto declared = options.declared();
    // The model is made first, from the defaults that the declarations set.
    const std::string usage = written_text([&](spanimport::TextWriter& out) {
        spanimport::usage_listing(invocation_name, declared, out);
    });
    const Expected expected = model(elements, usage, declared);
    const auto outcome = options.parse(arguments);

    const bool succeeded = std::holds_alternative<spanimport::ParseSucceeded>(outcome);
    require(succeeded == expected.succeeded, "success as the model says");
    if (succeeded) {
        for (std::size_t i = 0; i < declared.size(); ++i) {
            require(current_value(declared[i]) == expected.values[i],
                    "each option holds the last value given to it");
        }
    } else {
        const std::string report = written_text([&](spanimport::TextWriter& out) {
            spanimport::failure_report(outcome, invocation_name, options, out);
        });
        require(report == expected.report, "the diagnostic and the listing are exact");
    }
    char byte = 0;
    require(read(output, &byte, 1) < 0, "nothing written to standard output");
    return 0;
}
