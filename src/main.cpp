// spanimport: reads which file to import and which of its columns hold the start and the
// end date-time, and reports the three settings, one per line.
#include "command_line.hpp"
#include "diagnostics.hpp"
#include "exit_status.hpp"
#include "option_set.hpp"
#include "settings.hpp"
#include "standard_streams.hpp"

int main(int argc, char** argv) {
    using namespace spanimport;
    Settings settings{};
    OptionSet options;
    declare_options(options, settings);

    parse_or_exit(options, argc, argv);

    if (const auto error = write_all(standard_output, report(settings))) {
        static_cast<void>(write_all(standard_error, write_error_line(error->system_error)));
        return write_failure_status;
    }
    return success_status;
}
