// The program's settings: the record of its three values, their one declaration with
// defaults and usage texts, and the report of them on standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "option_set.hpp"
#include "text_writer.hpp"

namespace spanimport {

// What the command line sets: the file to import and the columns that hold the start and
// the end date-time. The text is a view into the parsed arguments. The defaults have one
// home, declare_options, which sets every member.
struct Settings {
    std::string_view file;
    std::int64_t column_start;
    std::int64_t column_end;
};

// Declares the program's three options on options, bound to settings and set to their
// defaults. Both must outlive the parse. The first refusal, if any; a test shows there is
// none for a new table.
[[nodiscard]] std::optional<DeclarationError> declare_options(OptionSet& options,
                                                              Settings& settings);

// What the program writes to standard output: the three values, one per line.
void report(const Settings& settings, TextWriter& out);

}  // namespace spanimport
