// The exit statuses of the program.
#pragma once

namespace spanimport {

// The statuses the program ends with; scripts tell the outcomes apart by them.
constexpr int success_status = 0;
constexpr int write_failure_status = 1;  // the report could not be written whole
constexpr int usage_status = 2;          // a command-line error or a help request

}  // namespace spanimport
