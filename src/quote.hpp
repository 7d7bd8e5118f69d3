// quote: how a value is shown in a diagnostic, between double quotes, with every byte that
// could not be read as it is escaped.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_writer.hpp"

namespace spanimport {

// The bytes between double quotes, as one line of valid UTF-8 that shows every byte:
// printable characters stand as they are, '"' and '\' get a backslash, the controls below
// the space get their short escape (\n) or \xhh, other non-printable characters (DEL and
// the C1 controls among them) \uhhhh or \Uhhhhhhhh, and every byte that is not part of
// valid UTF-8 \xhh. Appended to out.
void quote(std::string_view bytes, TextWriter& out);

// The most bytes that quote writes for one byte of its input: DEL, one byte, becomes \u007f.
// Every other escape takes less for each byte it stands for: \x00 four for one, a C1
// control's \u0080 six for two, \U000e0001 ten for four.
inline constexpr std::size_t longest_quoted_byte = 6;

}  // namespace spanimport
