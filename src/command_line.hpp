#pragma once

#include "option_set.hpp"

namespace spanimport {

// Parses the arguments after the invocation name. On an error or a help request it writes
// the diagnostic and the usage listing to standard error and ends the process with status 2,
// so a return always means success. An empty vector is taken as no arguments.
void parse_or_exit(OptionSet& options, int argc, const char* const* argv);

}  // namespace spanimport
