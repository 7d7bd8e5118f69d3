#pragma once

#include <span>
#include <string>
#include <string_view>

#include "integer_conversion.hpp"
#include "option_set.hpp"

namespace spanimport {

// Every text the program writes to standard error is made here.

// One line, ended by "\n".
std::string diagnostic_line(const ParseError& error);

// "Usage of NAME:" and an entry for each option, in byte order of the names so that the
// listing does not depend on the order of declaration or on a locale.
std::string usage_listing(std::string_view invocation_name, std::span<const Option> options);

// "write error: " and the system's description of system_error, starting in lower case.
std::string write_error_line(int system_error);

}  // namespace spanimport
