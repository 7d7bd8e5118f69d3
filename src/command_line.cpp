/*
 * Parses a process's arguments and returns only on success; any other outcome is turned into one
 * text, written to standard error before the process exits.
 */
#include "command_line.hpp"

#include <cstdlib>
#include <span>

#include "diagnostics.hpp"
#include "exit_status.hpp"
#include "standard_streams.hpp"

namespace spanimport {

std::string failure_report(const ParseOutcome& outcome, std::string_view invocation_name,
                           const OptionSet& options) {
    std::string report;
    // A help request holds no ParseError, so its report is the listing alone.
    if (const auto* error = std::get_if<ParseError>(&outcome)) report = diagnostic_line(*error);
    report += usage_listing(invocation_name, options.declared());
    return report;
}

void parse_or_exit(OptionSet& options, int argc, const char* const* argv) {
    // Both subspan(1) and vector[0] below need at least one element.
    if (argc < 1 || argv == nullptr) return;
    const std::span<const char* const> vector(argv, static_cast<std::size_t>(argc));
    const ParseOutcome outcome = options.parse(vector.subspan(1));
    if (std::holds_alternative<ParseSucceeded>(outcome)) return;

    // Nothing more can be said if standard error fails; the status still tells.
    static_cast<void>(write_all(standard_error, failure_report(outcome, vector[0], options)));
    std::exit(usage_status);
}

}  // namespace spanimport
