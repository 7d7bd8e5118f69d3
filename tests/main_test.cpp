#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected_usage.hpp"
#include "process.hpp"
#include "table_rows.hpp"

namespace {

using spanimport::testing_support::captured;
using spanimport::testing_support::expected_usage_listing;
using spanimport::testing_support::InjectedFault;
using spanimport::testing_support::PrintTo;
using spanimport::testing_support::Reading;
using spanimport::testing_support::row_name;
using spanimport::testing_support::RunOptions;
using spanimport::testing_support::RunResult;
using spanimport::testing_support::Signal;
using spanimport::testing_support::Sink;
using spanimport::testing_support::wait_calls;

// The statuses scripts tell the outcomes apart by, written out here rather than taken from
// the program, so that a changed status fails.
constexpr int success_status = 0;
// Belongs to a failure of standard output alone. When standard error cannot be written, the rows
// below still expect usage_status.
constexpr int write_failure_status = 1;
// Covers a request for help as well as a wrong argument, so -h does not count as a success.
constexpr int usage_status = 2;

// The build has to define SPANIMPORT_BINARY as a string literal holding the program's path, or
// this does not compile.
constexpr const char* program = SPANIMPORT_BINARY;
// The program's own path, so that a wrapper that sets argv[0] itself sees the same name.
constexpr std::string_view name = program;

// Takes the arguments by value because argv[0] is inserted in front of them; a row's own vector
// stays as it was. Callers therefore pass only what follows the name.
RunResult run(std::vector<std::string> arguments, const RunOptions& options = {}) {
    arguments.insert(arguments.begin(), std::string(name));
    return spanimport::testing_support::run_program(program, arguments, options);
}

// Standard error as the interface promises it: nothing after a report, else the diagnostic
// line, if any, and the usage listing naming the invocation.
std::string expected_error(const std::string& diagnostic, int exit_status,
                           std::string_view invocation = name) {
    // Any status but success brings the listing, so this does not fit a write failure, whose
    // diagnostic stands alone; the StreamFault rows spell out their error text instead. For -h the
    // diagnostic is empty and the listing is all that remains.
    return exit_status == success_status ? "" : diagnostic + expected_usage_listing(invocation);
}

struct ProcessCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    std::string diagnostic;  // the line before the usage listing, if any
    int exit_status;
    std::string invocation = program;  // argv[0], the program's path unless given
};

// Carries the rows of both tables below, Settings and Errors, to one shared body.
class Program : public testing::TestWithParam<ProcessCase> {};

TEST_P(Program, WritesExactlyItsContract) {
    const auto& row = GetParam();
    const RunResult result = run(row.arguments);
    if (result.not_started) GTEST_SKIP() << *result.not_started;
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, row.exit_status);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.error, expected_error(row.diagnostic, row.exit_status));
}

// A report is three lines in fixed order: file, columnStart, columnEnd. With nothing set they are
// empty, 0 and 1, hence "\n0\n1\n". Only the first equals sign separates name from value, so
// --file=a=b gives a=b. The argument after an option is its value even when it begins with a
// hyphen, as the lowest integer does. Reading stops at a plain argument, a double hyphen or a lone
// hyphen, and what follows changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Settings, Program,
    testing::Values(
        ProcessCase{"no_arguments", {}, "\n0\n1\n", "", success_status},
        ProcessCase{"typical",
                    {"-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"},
                    "sample.txt\n3\n7\n",
                    "",
                    success_status},
        ProcessCase{
            "attached_value_with_equals", {"--file=a=b"}, "a=b\n0\n1\n", "", success_status},
        ProcessCase{
            "last_occurrence_wins", {"-file=", "-file", "x"}, "x\n0\n1\n", "", success_status},
        ProcessCase{"integer_forms",
                    {"-columnStart", "0X1f", "--columnEnd=-0b1_0"},
                    "\n31\n-2\n",
                    "",
                    success_status},
        ProcessCase{"lowest_integer",
                    {"-columnStart", "-9223372036854775808"},
                    "\n-9223372036854775808\n1\n",
                    "",
                    success_status},
        ProcessCase{"fixed_output_order",
                    {"-columnEnd", "5", "-columnStart", "9"},
                    "\n9\n5\n",
                    "",
                    success_status},
        ProcessCase{
            "plain_argument_stops", {"extra", "-file", "x"}, "\n0\n1\n", "", success_status},
        ProcessCase{"double_hyphen_stops",
                    {"-file", "a", "--", "-columnStart", "5"},
                    "a\n0\n1\n",
                    "",
                    success_status},
        ProcessCase{"lone_hyphen_stops", {"-", "-x"}, "\n0\n1\n", "", success_status},
        ProcessCase{"newline_in_file_printed_unchanged",
                    {"-file", "a\nb"},
                    "a\nb\n0\n1\n",
                    "",
                    success_status}),
    row_name);

// Nothing may reach standard output in these rows, even when part of the command line was valid. A
// diagnostic names the option with one hyphen however many were typed, so --x is reported as -x,
// while bad syntax is repeated as given. In the last row the byte 0xff and the tab must arrive as
// the visible escapes \xff and \t, which the literal writes with doubled backslashes.
INSTANTIATE_TEST_SUITE_P(
    Errors, Program,
    testing::Values(
        ProcessCase{"help_short", {"-h"}, "", "", usage_status},
        ProcessCase{"help_long", {"-help"}, "", "", usage_status},
        ProcessCase{"help_two_hyphens", {"--help"}, "", "", usage_status},
        ProcessCase{"help_with_value", {"-help=yes"}, "", "", usage_status},
        ProcessCase{"bad_syntax", {"---file"}, "", "bad flag syntax: ---file\n", usage_status},
        ProcessCase{"bad_syntax_equals", {"-=1"}, "", "bad flag syntax: -=1\n", usage_status},
        ProcessCase{
            "not_defined", {"--x"}, "", "flag provided but not defined: -x\n", usage_status},
        ProcessCase{"case_sensitive",
                    {"-File", "a"},
                    "",
                    "flag provided but not defined: -File\n",
                    usage_status},
        ProcessCase{
            "needs_argument", {"-file"}, "", "flag needs an argument: -file\n", usage_status},
        ProcessCase{"empty_integer",
                    {"-columnStart="},
                    "",
                    "invalid value \"\" for flag -columnStart: parse error\n",
                    usage_status},
        ProcessCase{"octal_eight",
                    {"--columnEnd", "08"},
                    "",
                    "invalid value \"08\" for flag -columnEnd: parse error\n",
                    usage_status},
        ProcessCase{"out_of_range",
                    {"-columnStart", "9223372036854775808"},
                    "",
                    "invalid value \"9223372036854775808\" for flag -columnStart: value out of "
                    "range\n",
                    usage_status},
        ProcessCase{"out_of_range_before_letter",
                    {"-columnEnd=99999999999999999999z"},
                    "",
                    "invalid value \"99999999999999999999z\" for flag -columnEnd: value out of "
                    "range\n",
                    usage_status},
        ProcessCase{"value_quoted_in_diagnostic",
                    {"-columnEnd", "1 \xff\t"},
                    "",
                    "invalid value \"1 \\xff\\t\" for flag -columnEnd: parse error\n",
                    usage_status}),
    row_name);

// The path run and argv[0] are separate arguments of run_program, so the name can be one that no
// file has. Its slashes and spaces show that the listing neither shortens it to the last part nor
// quotes it.
TEST(ProgramName, UsageNamesTheInvocationExactlyAsGiven) {
    if (spanimport::testing_support::wrapped()) GTEST_SKIP() << "a wrapper sets argv[0] itself";
    const std::string invocation = "/some where/span import";
    const RunResult result = spanimport::testing_support::run_program(program, {invocation, "-h"});
    EXPECT_EQ(result.exit_status, usage_status);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, expected_usage_listing(invocation));
}

TEST(ProgramName, EmptyInvocationNameReportsTheDefaults) {
    if (spanimport::testing_support::wrapped()) GTEST_SKIP() << "a wrapper sets argv[0] itself";
    const RunResult result = spanimport::testing_support::run_program(program, {""});
    EXPECT_EQ(result.exit_status, success_status);
    EXPECT_EQ(result.output, "\n0\n1\n");
    EXPECT_EQ(result.error, "");
}

TEST(ProgramName, EmptyArgumentVectorReportsTheDefaults) {
    if (spanimport::testing_support::wrapped()) GTEST_SKIP() << "a wrapper sets argv[0] itself";
    if (spanimport::testing_support::emulated()) {
        GTEST_SKIP() << "an emulator always gives the program an argv[0]";
    }
    if (const int given =
            spanimport::testing_support::run_program(SPANIMPORT_TEST_ARGUMENT_COUNT, {})
                .exit_status;
        given != 0) {
        GTEST_SKIP() << "this kernel gives a program started with an empty argument vector "
                     << "argc " << given << " (an empty argv[0], as Linux does from 5.18 on), "
                     << "which EmptyInvocationNameReportsTheDefaults checks";
    }
    const RunResult result = spanimport::testing_support::run_program(program, {});
    EXPECT_EQ(result.exit_status, success_status);
    EXPECT_EQ(result.output, "\n0\n1\n");
    EXPECT_EQ(result.error, "");
}

// Where pages are 4 KiB, the kernel takes one argument of at most 32 pages, 128 KiB with its
// terminating NUL.
constexpr std::size_t large_value_size = 128 * 1024 - 1;

// Larger than the 64 KiB that a Linux pipe usually holds, so a non-blocking write cannot take it
// in one go and the program has to wait for the reader. It must be passed as an argument of its
// own: joined to -file= it would exceed the limit for one argument and the program could not be
// started.
std::string large_value() { return std::string(large_value_size, 'v'); }

// A stream's expected bytes are checked only where the stream is captured.
struct StreamFaultCase {
    const char* name;
    std::vector<std::string> arguments;
    RunOptions options;
    int exit_status;
    int signal;
    std::string output;
    std::string error;
    int least_waits = 0;  // the waits its trace must show, where it can be traced
};

class StreamFault : public testing::TestWithParam<StreamFaultCase> {};

// Why strace cannot trace the program alone here, or nothing when it can, as a fault
// injected into its calls and a count of its writes or waits need: a wrapper or emulator in
// front makes system calls of its own, which they would take in too. This project's CI
// (SPANIMPORT_CI=true) installs strace, so there a strace that is missing or may not trace
// is a failure.
std::optional<std::string> why_the_program_cannot_be_traced() {
    if (spanimport::testing_support::wrapped() || spanimport::testing_support::emulated()) {
        return "a wrapper or emulator in front would be traced too";
    }
    if (!spanimport::testing_support::can_trace()) {
        const char* const ci = std::getenv("SPANIMPORT_CI");
        if (ci != nullptr && std::string_view(ci) == "true") {
            ADD_FAILURE() << "strace cannot trace here, though this project's CI installs it";
        }
        return "strace is missing or may not trace here";
    }
    return std::nullopt;
}

TEST_P(StreamFault, IsReportedOrEndsByTheSignal) {
    const auto& row = GetParam();
    if (row.options.no_descriptors_allowed &&
        !spanimport::testing_support::starts_without_opening_files()) {
        GTEST_SKIP() << "the program opens files to start: a loader, wrapper or emulator";
    }
    if (row.options.first_of_a_pid_namespace) {
        if (spanimport::testing_support::wrapped() || spanimport::testing_support::emulated()) {
            GTEST_SKIP() << "a wrapper or emulator would be the namespace's first process";
        }
        if (!spanimport::testing_support::can_start_a_pid_namespace()) {
            GTEST_SKIP() << "unshare cannot make a PID namespace here";
        }
    }
    // Only a row that traces asks whether strace can trace here.
    const bool needs_a_trace =
        row.options.fault.injected() || row.options.reading == Reading::once_waited_twice;
    const auto untraced =
        needs_a_trace || row.least_waits > 0 ? why_the_program_cannot_be_traced() : std::nullopt;
    if (untraced && needs_a_trace) GTEST_SKIP() << *untraced;
    if (row.options.fault.injected() && !spanimport::testing_support::can_inject()) {
        GTEST_SKIP() << "strace traces here but cannot inject a fault into a program of this "
                        "architecture: a write given retval=0 by it did not return 0";
    }
    RunOptions options = row.options;
    options.count_calls = row.least_waits > 0 && !untraced;
    const RunResult result = run(row.arguments, options);
    if (result.not_started) GTEST_SKIP() << *result.not_started;
    EXPECT_EQ(result.exit_status, row.exit_status);
    EXPECT_EQ(result.signal, row.signal);
    if (captured(row.options.output)) {
        EXPECT_EQ(result.output, row.output);
    }
    if (captured(row.options.error)) {
        EXPECT_EQ(result.error, row.error);
    }
    if (row.least_waits == 0) return;
    if (untraced) GTEST_SKIP() << "the texts are checked, the waits not counted: " << *untraced;
    EXPECT_GE(result.waits, row.least_waits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamFault,
    testing::Values(
        StreamFaultCase{"full_output",
                        {},
                        {.output = Sink::full_device},
                        write_failure_status,
                        0,
                        "",
                        "write error: no space left on device\n"},
        StreamFaultCase{"closed_output",
                        {},
                        {.output = Sink::closed},
                        write_failure_status,
                        0,
                        "",
                        "write error: bad file descriptor\n"},
        StreamFaultCase{
            "broken_output_pipe", {}, {.output = Sink::broken_pipe}, -1, SIGPIPE, "", ""},
        StreamFaultCase{"broken_output_pipe_signal_ignored",
                        {},
                        {.output = Sink::broken_pipe, .broken_pipe_signal = Signal::ignored},
                        -1,
                        SIGPIPE,
                        "",
                        ""},
        StreamFaultCase{"broken_error_pipe_signal_ignored",
                        {"-h"},
                        {.error = Sink::broken_pipe, .broken_pipe_signal = Signal::ignored},
                        -1,
                        SIGPIPE,
                        "",
                        ""},
        StreamFaultCase{"broken_error_pipe_after_failed_output",
                        {},
                        {.output = Sink::full_device,
                         .error = Sink::broken_pipe,
                         .broken_pipe_signal = Signal::ignored},
                        -1,
                        SIGPIPE,
                        "",
                        ""},
        // The signal, raised, does not end a namespace's first process: it exits with
        // the status a shell gives a process that the signal ended.
        StreamFaultCase{"broken_output_pipe_as_a_namespace_s_first_process",
                        {},
                        {.output = Sink::broken_pipe, .first_of_a_pid_namespace = true},
                        128 + SIGPIPE,
                        0,
                        "",
                        ""},
        StreamFaultCase{"broken_output_pipe_signal_blocked",
                        {},
                        {.output = Sink::broken_pipe, .broken_pipe_signal = Signal::blocked},
                        -1,
                        SIGPIPE,
                        "",
                        ""},
        // The reader reads only once the program has filled the pipe and begun to wait.
        StreamFaultCase{
            "nonblocking_output_with_a_slow_reader_gets_the_whole_report",
            {"-file", large_value()},
            {.nonblocking = true, .reading = Reading::once_waiting, .slow_reader = true},
            success_status,
            0,
            large_value() + "\n0\n1\n",
            "",
            1},
        StreamFaultCase{
            "nonblocking_error_with_a_slow_reader_gets_the_whole_diagnostic",
            {"-columnStart", large_value()},
            {.nonblocking = true, .reading = Reading::once_waiting, .slow_reader = true},
            usage_status,
            0,
            "",
            "invalid value \"" + large_value() + "\" for flag -columnStart: parse error\n" +
                expected_usage_listing(name),
            1},
        // A wait whose descriptors count against RLIMIT_NOFILE (poll) would be refused here.
        // No tracer can start under that limit; that the program waited follows from the
        // whole text's reaching a reader that read nothing until the pipe was full.
        StreamFaultCase{"nonblocking_output_with_no_descriptors_allowed_gets_the_whole_report",
                        {"-file", large_value()},
                        {.nonblocking = true,
                         .reading = Reading::once_full,
                         .slow_reader = true,
                         .no_descriptors_allowed = true},
                        success_status,
                        0,
                        large_value() + "\n0\n1\n",
                        ""},
        StreamFaultCase{"nonblocking_error_with_no_descriptors_allowed_gets_the_whole_diagnostic",
                        {"-columnEnd", large_value()},
                        {.nonblocking = true,
                         .reading = Reading::once_full,
                         .slow_reader = true,
                         .no_descriptors_allowed = true},
                        usage_status,
                        0,
                        "",
                        "invalid value \"" + large_value() +
                            "\" for flag -columnEnd: parse error\n" + expected_usage_listing(name)},
        StreamFaultCase{"nonblocking_full_output",
                        {},
                        {.output = Sink::full_device, .nonblocking = true},
                        write_failure_status,
                        0,
                        "",
                        "write error: no space left on device\n"},
        // A stream that refuses a write whole has a reader take nothing of it.
        StreamFaultCase{"output_refused_whole_gets_nothing_after",
                        {"-file", std::string(10'000, 'v')},
                        {.output = Sink::small_messages},
                        write_failure_status,
                        0,
                        "",
                        "write error: message too long\n"},
        StreamFaultCase{"error_refused_whole_gets_nothing_after",
                        {"-columnStart", std::string(10'000, 'v')},
                        {.error = Sink::small_messages},
                        usage_status,
                        0,
                        "",
                        ""},
        // As NFS or FUSE can: every write taken, the failure reported at close.
        StreamFaultCase{
            "error_at_close_is_a_write_error",
            {"-file", "a"},
            {.output = Sink::regular_file, .fault = InjectedFault{"close", "error=EDQUOT", true}},
            write_failure_status,
            0,
            "a\n0\n1\n",
            "write error: disk quota exceeded\n"},
        StreamFaultCase{
            "broken_pipe_at_close_ends_by_the_signal",
            {"-file", "a"},
            {.output = Sink::regular_file, .fault = InjectedFault{"close", "error=EPIPE", true}},
            -1,
            SIGPIPE,
            "a\n0\n1\n",
            ""},
        StreamFaultCase{
            "interrupted_close_is_no_error",
            {"-file", "a"},
            {.output = Sink::regular_file, .fault = InjectedFault{"close", "error=EINTR", true}},
            success_status,
            0,
            "a\n0\n1\n",
            ""},
        // The output pipe is full, and the wait for its reader fails: the pipe holds what
        // the first write took, as much as it can, which the reader reads once the program
        // has ended.
        StreamFaultCase{"failed_wait",
                        {"-file", large_value()},
                        {.nonblocking = true,
                         .reading = Reading::once_ended,
                         .fault = InjectedFault{wait_calls, "error=ENOMEM"}},
                        write_failure_status,
                        0,
                        std::string(spanimport::testing_support::capacity_of_a_pipe, 'v'),
                        "write error: cannot allocate memory\n",
                        1},
        // A wait that finds nothing, as none without a timeout should, is waited again; the
        // reader reads once the program has waited twice.
        StreamFaultCase{"wait_that_finds_nothing_waits_again",
                        {"-file", large_value()},
                        {.nonblocking = true,
                         .reading = Reading::once_waited_twice,
                         .fault = InjectedFault{wait_calls, "retval=0"}},
                        success_status,
                        0,
                        large_value() + "\n0\n1\n",
                        "",
                        2},
        // A write that takes nothing would be retried for ever.
        StreamFaultCase{
            "write_that_takes_nothing_is_a_write_error",
            {"-file", "a"},
            {.output = Sink::regular_file, .fault = InjectedFault{"write", "retval=0", true}},
            write_failure_status,
            0,
            "",
            "write error: input/output error\n"},
        StreamFaultCase{"full_error_keeps_usage_status",
                        {"-x"},
                        {.error = Sink::full_device},
                        usage_status,
                        0,
                        "",
                        ""}),
    row_name);

// A wait that spins would burn the stall, or its share of a busy machine's processors; a
// wait that sleeps uses next to nothing of it.
TEST(NonBlockingStreams, WaitingForAStalledReaderCostsNoProcessorTime) {
    constexpr int stall_milliseconds = 500;
    const RunResult stalled =
        run({"-file", large_value()}, {.nonblocking = true,
                                       .reading = Reading::once_full,
                                       .stalled_reader_milliseconds = stall_milliseconds});
    if (stalled.not_started) GTEST_SKIP() << *stalled.not_started;
    EXPECT_EQ(stalled.exit_status, success_status);
    EXPECT_EQ(stalled.output, large_value() + "\n0\n1\n");
    EXPECT_LT(stalled.stalled_cpu_seconds, stall_milliseconds / 1000.0 / 10);
}

// The longest texts of each stream go to the system in one write call each, so that a reader
// of a pipe or a socket of messages gets them whole. The longest of all quotes DEL, whose
// escape is the longest for one byte, with the longest invocation name in its listing.
class OneWrite : public testing::TestWithParam<ProcessCase> {};

TEST_P(OneWrite, TheLongestTextsGoInOneWriteCall) {
    const auto& row = GetParam();
    if (row.invocation != name && spanimport::testing_support::wrapped()) {
        GTEST_SKIP() << "a wrapper sets argv[0] itself";
    }
#ifdef SPANIMPORT_TEST_SANITIZED_PROGRAM
    if (row.invocation != name) GTEST_SKIP() << "a sanitizer's runtime fails under a long argv[0]";
#endif
    const auto untraced = why_the_program_cannot_be_traced();
    std::vector<std::string> argv{row.invocation};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    const RunResult result =
        spanimport::testing_support::run_program(program, argv, {.count_calls = !untraced});
    if (result.not_started) GTEST_SKIP() << *result.not_started;
    EXPECT_EQ(result.exit_status, row.exit_status);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.error, expected_error(row.diagnostic, row.exit_status, row.invocation));
    if (untraced) GTEST_SKIP() << "the texts are checked, their writes not counted: " << *untraced;
    EXPECT_EQ(row.exit_status == success_status ? result.output_writes : result.error_writes, 1);
}

// Repeats an escape that is already in its printed form and puts quotes around it: a count of 2
// with \xff gives "\xff\xff", and a count of 0 just the two quotes. The length is count times the
// escape's length, plus 2.
std::string quoted_bytes(std::size_t count, std::string_view escape) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < count; ++i) quoted += escape;
    return quoted + "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneWrite,
    testing::Values(ProcessCase{"report_of_a_128_kib_value",
                                {"-file", large_value()},
                                large_value() + "\n0\n1\n",
                                "",
                                success_status},
                    ProcessCase{"invalid_utf8_quoted_byte_for_byte",
                                {"-columnStart", std::string(large_value_size, '\xff')},
                                "",
                                "invalid value " + quoted_bytes(large_value_size, "\\xff") +
                                    " for flag -columnStart: parse error\n",
                                usage_status},
                    ProcessCase{"delete_quoted_with_the_longest_invocation_name",
                                {"-columnStart", std::string(large_value_size, '\x7f')},
                                "",
                                "invalid value " + quoted_bytes(large_value_size, "\\u007f") +
                                    " for flag -columnStart: parse error\n",
                                usage_status,
                                std::string(large_value_size, 'n')}),
    row_name);

class UnderTheStackLimitOfEcho : public testing::TestWithParam<ProcessCase> {};

// The smallest stack limit, a whole number of pages, under which /bin/echo prints arguments
// as it should. echo's argv[0] is lengthened by what the program's path has more than echo's,
// since the kernel puts that path on the stack too: both then start with the same stack.
std::size_t smallest_stack_for_echo(const std::vector<std::string>& arguments) {
    constexpr std::string_view echo = "/bin/echo";
    std::vector<std::string> argv{std::string(name)};
    // With a program path of 40 characters, echo's argv[0] becomes 40 + 31 = 71, and its own path
    // of 9 brings the sum to 80, the same as the program's path and argv[0] together. The
    // comparison guards the unsigned subtraction, which would wrap to a huge count if the
    // program's path were the shorter one.
    argv.front().append(name.size() > echo.size() ? name.size() - echo.size() : 0, 'p');
    std::string printed;
    for (const auto& argument : arguments) {
        argv.push_back(argument);
        // Builds the line echo should print, with single spaces between arguments. The rows'
        // option names are none that echo knows, so it prints them as text. The first argument
        // must not be empty, or the space after it would be missing here.
        printed += (printed.empty() ? "" : " ") + argument;
    }
    printed += "\n";
    // The limit is tried in whole pages, whose size is asked for at run time because it differs
    // between systems.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t fails = 0;                  // in pages
    std::size_t prints = (8 << 20) / page;  // 8 MiB, Linux's usual default
    // A binary search between a limit taken as too small and one taken as large enough. The last
    // statement of the loop assigns middle to whichever bound the run confirms: if 1024 pages
    // print, prints becomes 1024 and 512 is next. It relies on a larger limit never doing worse.
    // From 2048 pages of 4 KiB it takes 11 runs.
    while (prints - fails > 1) {
        const std::size_t middle = (fails + prints) / 2;
        // A run that is killed or cannot start under the limit counts as too small, just like one
        // that prints the wrong text.
        const RunResult result = spanimport::testing_support::run_program(
            std::string(echo), argv, {.stack_limit = middle * page});
        (result.exit_status == 0 && result.output == printed ? prints : fails) = middle;
    }
    // The two bounds are now one page apart, so this is the smaller limit that works, turned back
    // into bytes. The starting bound itself is never tried and is returned if no smaller limit
    // will do.
    return prints * page;
}

// The program's texts take no stack of their own, so that it runs where other programs do.
TEST_P(UnderTheStackLimitOfEcho, TheProgramWritesItsWholeText) {
#ifdef SPANIMPORT_TEST_SANITIZED_PROGRAM
    GTEST_SKIP() << "a sanitizer's runtime takes a stack of its own";
#endif
    if (spanimport::testing_support::wrapped() || spanimport::testing_support::emulated()) {
        GTEST_SKIP() << "a wrapper or emulator takes a stack of its own";
    }
    const auto& row = GetParam();
    const std::size_t limit = smallest_stack_for_echo(row.arguments);
    const RunResult result = run(row.arguments, {.stack_limit = limit});
    EXPECT_EQ(result.signal, 0) << "under a stack limit of " << limit << " bytes";
    EXPECT_EQ(result.exit_status, row.exit_status);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.error, expected_error(row.diagnostic, row.exit_status));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnderTheStackLimitOfEcho,
    testing::Values(ProcessCase{"report",
                                {"-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"},
                                "sample.txt\n3\n7\n",
                                "",
                                success_status},
                    ProcessCase{"diagnostic_quoting_120_kb",
                                {"-columnStart", std::string(120'000, 'v')},
                                "",
                                "invalid value \"" + std::string(120'000, 'v') +
                                    "\" for flag -columnStart: parse error\n",
                                usage_status}),
    row_name);

TEST(LargeInput, HundredThousandArgumentsKeepTheLastValue) {
    std::vector<std::string> arguments;
    constexpr int pairs = 50'000;
    for (int i = 1; i <= pairs; ++i) {
        arguments.emplace_back("-columnStart");
        arguments.push_back(std::to_string(i));
    }
    const RunResult result = run(arguments);
    if (result.not_started) GTEST_SKIP() << *result.not_started;
    EXPECT_EQ(result.exit_status, success_status);
    EXPECT_EQ(result.output, "\n50000\n1\n");
    EXPECT_EQ(result.error, "");
}

}  // namespace
