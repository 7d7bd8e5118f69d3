#include "exit_on_error.hpp"

#include <unistd.h>

#include <span>

#include "descriptor_writing.hpp"
#include "diagnostics.hpp"
#include "exit_status.hpp"

namespace spanimport {

void failure_report(const ParseOutcome& outcome, std::string_view invocation_name,
                    const OptionSet& options, TextWriter& out) {
    if (const auto* error = std::get_if<ParseError>(&outcome)) diagnostic_line(*error, out);
    usage_listing(invocation_name, options.declared(), out);
}

void parse_or_exit(OptionSet& options, int argc, const char* const* argv,
                   std::span<char> text_buffer) {
    if (argc < 1 || argv == nullptr) return;
    const std::span<const char* const> vector(argv, static_cast<std::size_t>(argc));
    const ParseOutcome outcome = options.parse(vector.subspan(1));
    if (std::holds_alternative<ParseSucceeded>(outcome)) return;

    TextWriter diagnostic(STDERR_FILENO, text_buffer);
    failure_report(outcome, vector[0], options, diagnostic);
    // Nothing more can be said if standard error fails; the status still tells. Nothing is
    // buffered anywhere else, so the process ends at once.
    static_cast<void>(diagnostic.finish());
    _exit(usage_status);
}

}  // namespace spanimport
