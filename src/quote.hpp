#pragma once

#include <string>
#include <string_view>

namespace spanimport {

// The bytes between double quotes, as one line of valid UTF-8 that shows every byte:
// printable characters stand as they are, '"' and '\' get a backslash, the controls below
// the space get their short escape (\n) or \xhh, other non-printable characters (DEL and
// the C1 controls among them) \uhhhh or \Uhhhhhhhh, and every byte that is not part of
// valid UTF-8 \xhh.
std::string quote(std::string_view bytes);

}  // namespace spanimport
