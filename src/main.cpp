// spanimport: reads which file to import and which of its columns hold the start and the
// end date-time, and reports the three settings, one per line.
#include <unistd.h>

#include "command_line.hpp"
#include "diagnostics.hpp"
#include "exit_status.hpp"
#include "option_set.hpp"
#include "settings.hpp"
#include "standard_streams.hpp"
#include "text_writer.hpp"

int main(int argc, char** argv) {
    using namespace spanimport;
    Settings settings{};
    OptionSet options;
    // The program's own declarations, fixed and shown by its tests to be accepted: a
    // refusal would be a fault of the program, which stops it before it reads a thing.
    if (declare_options(options, settings)) __builtin_trap();

    parse_or_exit(options, argc, argv);

    TextWriter output(standard_output);
    report(settings, output);
    if (const auto error = output.finish_and_close()) {
        TextWriter diagnostic(standard_error);
        write_error_line(error->system_error, diagnostic);
        static_cast<void>(diagnostic.finish());
        _exit(write_failure_status);
    }
    // Everything is written and checked, and nothing is buffered or registered to run at
    // exit: the process ends at once, without the C library's exit handlers.
    _exit(success_status);
}
