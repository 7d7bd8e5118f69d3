// Any argument vector, parsed with the program's options, against a plain model of the
// grammar: a success holds the last value given to each option, a failure reports exactly
// one of the four diagnostics (none for a help request) and then the usage listing, and
// parsing writes nothing to standard output.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// The report counts only after a failure and the three values only after a success; the fuzz
// target compares one side or the other.
struct Expected {
    bool succeeded = true;
    std::string report;  // standard error after a failure
    std::string file;
    std::int64_t column_start = 0;
    std::int64_t column_end = 0;
};

// The usage listing and the defaults are the program's own, which the unit tests check.
Expected model(const std::vector<std::string>& arguments, const std::string& usage,
               const spanimport::Settings& defaults) {
    // Every failure ends with the usage listing. The values are left at their initializers,
    // because they are not compared then.
    const auto failure = [&usage](const std::string& diagnostic) {
        Expected expected;
        expected.succeeded = false;
        expected.report = diagnostic + usage;
        return expected;
    };
    // Starting from the defaults makes an option that is never given expect its default.
    Expected expected{true, "", std::string(defaults.file), defaults.column_start,
                      defaults.column_end};
    std::size_t i = 0;
    while (i < arguments.size()) {
        const std::string& argument = arguments[i];
        // The first element that is not a flag ends the parse with success, whatever follows it:
        // an empty one, a lone "-", "abc" or "--".
        if (argument.size() < 2 || argument[0] != '-' || argument == "--") break;
        // One dash or two mean the same, so "-file" and "--file" both leave "file". A third dash
        // stays in the rest: "---file" leaves "-file", which is bad syntax, as is "--=x".
        const std::string rest = argument.substr(argument[1] == '-' ? 2 : 1);
        if (rest.empty() || rest[0] == '-' || rest[0] == '=') {
            return failure("bad flag syntax: " + argument + "\n");
        }
        // From here on i is the index of the element that may serve as the flag's value.
        ++i;
        // Only the first equals sign divides: "-file=a=b" gives the value "a=b". Without one,
        // equals is npos and the name is the whole rest.
        const auto equals = rest.find('=');
        const std::string name = rest.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : rest.substr(equals + 1);
        // The name is judged before a value is looked for, so an unknown flag at the very end is
        // undefined rather than lacking an argument.
        if (name != "file" && name != "columnStart" && name != "columnEnd") {
            if (name == "help" || name == "h") return failure("");
            return failure("flag provided but not defined: -" + name + "\n");
        }
        // Tests for the sign, not for an empty value: "-file=" sets an empty name and leaves the
        // next element alone.
        if (equals == std::string::npos) {
            if (i == arguments.size()) return failure("flag needs an argument: -" + name + "\n");
            // Taken even when it looks like a flag: "-file -columnEnd" sets file to "-columnEnd".
            value = arguments[i++];
        }
        if (name == "file") {
            expected.file = value;
            continue;
        }
        // Integer rules are not modelled here; the model relies on parse_int64 and checks only how
        // its result is used. "-columnStart=9x" must report the value quoted, then a parse error.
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
        (name == "columnStart" ? expected.column_start : expected.column_end) = converted.value();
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
    // The bound is inclusive so that a trailing NUL yields a last empty element: "a" and a NUL
    // give "a" and "".
    for (std::size_t start = 0; start <= input.size();) {
        const auto end = std::min(input.find('\0', start), input.size());
        elements.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    // The loop makes one empty element even of no input; clearing it lets the empty vector be
    // tried too.
    if (size == 0) elements.clear();
    std::vector<const char*> arguments;
    arguments.reserve(elements.size());
    // Done once elements is complete, as its growth could move the strings and leave these
    // pointers dangling.
    for (const auto& element : elements) arguments.push_back(element.c_str());

    spanimport::Settings settings{};
    spanimport::OptionSet options;
    require(!spanimport::declare_options(options, settings), "the declarations are accepted");
    // Copied between declaring and parsing, the one moment when the settings hold what the
    // declarations left and nothing from the arguments.
    const spanimport::Settings defaults = settings;
    const auto outcome = options.parse(arguments);
    const std::string usage = written_text([&](spanimport::TextWriter& out) {
        spanimport::usage_listing(invocation_name, options.declared(), out);
    });
    const Expected expected = model(elements, usage, defaults);

    const bool succeeded = std::holds_alternative<spanimport::ParseSucceeded>(outcome);
    require(succeeded == expected.succeeded, "success as the model says");
    if (succeeded) {
        require(settings.file == expected.file, "file holds the last value given");
        require(settings.column_start == expected.column_start, "columnStart holds the last value");
        require(settings.column_end == expected.column_end, "columnEnd holds the last value");
    } else {
        const std::string report = written_text([&](spanimport::TextWriter& out) {
            spanimport::failure_report(outcome, invocation_name, options, out);
        });
        require(report == expected.report, "the diagnostic and the listing are exact");
    }
    char byte = 0;
    // An empty pipe makes read return -1; a single stray byte would make it return 1.
    require(read(output, &byte, 1) < 0, "nothing written to standard output");
    return 0;
}
