// spanimport: reads which file to import and which of its columns hold the start and the
// end date-time, and reports the three settings, one per line.
#include <cstdint>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "diagnostics.hpp"
#include "integer_conversion.hpp"
#include "option_set.hpp"
#include "standard_streams.hpp"

namespace {

constexpr int write_failure_status = 1;

// Each value starts at the default its option declares.
struct Settings {
    std::string_view file;
    std::int64_t column_start{};
    std::int64_t column_end{};
};

std::string report(const Settings& settings) {
    std::string lines;
    lines += settings.file;
    lines += '\n';
    lines += spanimport::format_int64(settings.column_start);
    lines += '\n';
    lines += spanimport::format_int64(settings.column_end);
    lines += '\n';
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace spanimport;
    Settings settings;
    OptionSet options;
    options.add_text(settings.file, "file", "", "File to import");
    options.add_int64(settings.column_start, "columnStart", 0, "Column with a start Datetime");
    options.add_int64(settings.column_end, "columnEnd", 1, "Column with a end Datetime");

    parse_or_exit(options, argc, argv);

    if (const auto error = write_lines(standard_output, report(settings))) {
        static_cast<void>(write_lines(standard_error, write_error_line(error->system_error)));
        return write_failure_status;
    }
    return 0;
}
