// quote: how a value is shown in a diagnostic, between double quotes, with every byte that
// could not be read as it is escaped.
#pragma once

#include <string_view>

#include "text_writer.hpp"

namespace spanimport {

// The bytes between double quotes, as one line of valid UTF-8 that shows every byte:
// printable characters stand as they are, '"' and '\' get a backslash, the controls below
// the space get their short escape (\n) or \xhh, other non-printable characters (DEL and
// the C1 controls among them) \uhhhh or \Uhhhhhhhh, and every byte that is not part of
// valid UTF-8 \xhh. Appended to out.
void quote(std::string_view bytes, TextWriter& out);

}  // namespace spanimport
