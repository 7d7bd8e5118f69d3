// Exit-on-error parsing: parse_or_exit, which answers a failed parse or a help request on
// standard error and ends the process with status 2.
#pragma once

#include <span>
#include <string_view>

#include "option_set.hpp"
#include "text_writer.hpp"

namespace spanimport {

// Parses the arguments after the invocation name. On an error or a help request it writes
// failure_report to standard error through text_buffer and ends the process with status 2,
// so a return always means success. An empty vector is taken as no arguments.
void parse_or_exit(OptionSet& options, int argc, const char* const* argv,
                   std::span<char> text_buffer);

// What a parse that did not succeed writes: the diagnostic line (none for a help request),
// then the usage listing.
void failure_report(const ParseOutcome& outcome, std::string_view invocation_name,
                    const OptionSet& options, TextWriter& out);

}  // namespace spanimport
