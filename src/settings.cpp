/*
 * Ties the three settings to their command-line options and prints them back one per line;
 * declaring stops at the first refusal, and the options after it are then not declared.
 */
#include "settings.hpp"

#include "integer_conversion.hpp"

namespace spanimport {

std::optional<DeclarationError> declare_options(OptionSet& options, Settings& settings) {
    if (auto refused = options.add(settings.file, "file", "", "File to import")) {
        return refused;
    }
    if (auto refused =
            options.add(settings.column_start, "columnStart", 0, "Column with a start Datetime")) {
        return refused;
    }
    return options.add(settings.column_end, "columnEnd", 1, "Column with a end Datetime");
}

void report(const Settings& settings, TextWriter& out) {
    out.append(settings.file);
    out.append('\n');
    // The formatted number is a temporary that lasts until the end of this statement, while append
    // copies from its view.
    out.append(format_int64(settings.column_start).view());
    out.append('\n');
    out.append(format_int64(settings.column_end).view());
    out.append('\n');
}

}  // namespace spanimport
