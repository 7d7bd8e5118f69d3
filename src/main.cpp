// spanimport: reads which file to import and which of its columns hold the start and the
// end date-time, and reports the three settings, one per line.
#include <unistd.h>

#include <array>
#include <cstddef>

#include "descriptor_writing.hpp"
#include "diagnostics.hpp"
#include "exit_on_error.hpp"
#include "exit_status.hpp"
#include "option_set.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "text_writer.hpp"

namespace {

// Room for every text the program writes, so that each goes to the system in one write
// call wherever pages are 4 KiB. There the kernel takes an argument of at most 32 pages,
// 128 KiB with its NUL. The longest text is a diagnostic: it quotes one value at up to
// longest_quoted_byte bytes for each of its bytes, and its usage listing names the
// invocation, another argument; its phrases and the listing's entries take far less than a
// page. The report, one argument and two numbers, fits easily. Where pages are larger, so
// are arguments, and a longer text goes on in further writes.
constexpr std::size_t longest_argument = std::size_t{128} * 1024;
constexpr std::size_t text_capacity =
    (spanimport::longest_quoted_byte + 1) * longest_argument + 4096;

}  // namespace

int main(int argc, char** argv) {
    using namespace spanimport;
    // Static, so that it takes no stack and its pages cost nothing until they are written.
    // Every text is written and finished before the next is begun, so all share it.
    static std::array<char, text_capacity> text_buffer;
    Settings settings{};
    OptionSet options;
    // The program's own declarations, fixed and shown by its tests to be accepted: a
    // refusal would be a fault of the program, which stops it before it reads a thing.
    if (declare_options(options, settings)) __builtin_trap();

    parse_or_exit(options, argc, argv, text_buffer);

    TextWriter output(STDOUT_FILENO, text_buffer);
    report(settings, output);
    if (const auto error = output.finish_and_close()) {
        TextWriter diagnostic(STDERR_FILENO, text_buffer);
        write_error_line(error->system_error, diagnostic);
        static_cast<void>(diagnostic.finish());
        _exit(write_failure_status);
    }
    // Everything is written and checked, and nothing is buffered or registered to run at
    // exit: the process ends at once, without the C library's exit handlers.
    _exit(success_status);
}
