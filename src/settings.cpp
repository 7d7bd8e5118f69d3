#include "settings.hpp"

#include "integer_conversion.hpp"

namespace spanimport {

void declare_options(OptionSet& options, Settings& settings) {
    options.add_text(settings.file, "file", "", "File to import");
    options.add_int64(settings.column_start, "columnStart", 0, "Column with a start Datetime");
    options.add_int64(settings.column_end, "columnEnd", 1, "Column with a end Datetime");
}

std::string report(const Settings& settings) {
    std::string lines;
    lines += settings.file;
    lines += '\n';
    lines += format_int64(settings.column_start);
    lines += '\n';
    lines += format_int64(settings.column_end);
    lines += '\n';
    return lines;
}

}  // namespace spanimport
