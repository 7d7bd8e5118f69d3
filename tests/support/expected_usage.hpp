// The usage listing the program promises, written out by the tests themselves.
#pragma once

#include <string>
#include <string_view>

namespace spanimport::testing_support {

// The program's usage listing, written out by hand once for every test that checks it.
inline std::string expected_usage_listing(std::string_view invocation_name) {
    return "Usage of " + std::string(invocation_name) +
           ":\n"
           "  -columnEnd int\n"
           "    \tColumn with a end Datetime (default 1)\n"
           "  -columnStart int\n"
           "    \tColumn with a start Datetime\n"
           "  -file string\n"
           "    \tFile to import\n";
}

}  // namespace spanimport::testing_support
