// Every text the program writes to standard error: the diagnostic lines, the usage listing
// and the line that reports a failed write.
#pragma once

#include <span>
#include <string_view>

#include "option_set.hpp"
#include "text_writer.hpp"

namespace spanimport {

// One line, ended by "\n".
void diagnostic_line(const ParseError& error, TextWriter& out);

// "Usage of NAME:" and an entry for each option, in byte order of the names so that the
// listing does not depend on the order of declaration or on a locale.
void usage_listing(std::string_view invocation_name, std::span<const Option> options,
                   TextWriter& out);

// "write error: " and the system's description of system_error, starting in lower case.
void write_error_line(int system_error, TextWriter& out);

}  // namespace spanimport
