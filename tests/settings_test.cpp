/*
 * Compares the exact bytes that report writes for a Settings: the file name, then the two numbers,
 * each ended by a newline. The tests reach report through report_text, which gives it a TextWriter
 * and returns what was written as one string, so a missing newline or a changed order fails.
 */
#include "settings.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "declared_program.hpp"
#include "table_rows.hpp"
#include "written_text.hpp"

namespace spanimport {
namespace {

using testing_support::PrintTo;
using testing_support::row_name;
using testing_support::written_text;

std::string report_text(const Settings& settings) {
    return written_text([&](TextWriter& out) { report(settings, out); });
}

TEST(DeclareOptions, SetsTheDefaults) {
    const testing_support::DeclaredProgram program;
    // An empty file name still takes its line, so the text starts with a bare newline before 0 and
    // 1.
    EXPECT_EQ(report_text(program.settings), "\n0\n1\n");
}

struct ReportCase {
    const char* name;
    Settings settings;
    std::string_view lines;
};

class Report : public testing::TestWithParam<ReportCase> {};

TEST_P(Report, WritesOneLinePerSettingInTheFixedOrder) {
    EXPECT_EQ(report_text(GetParam().settings), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Report,
    testing::Values(ReportCase{"typical", {"sample.txt", 3, 7}, "sample.txt\n3\n7\n"},
                    ReportCase{"start_after_end_is_not_reordered", {"", 9, 5}, "\n9\n5\n"},
                    ReportCase{"file_kept_byte_for_byte", {"a\nb\xff", -1, 0}, "a\nb\xff\n-1\n0\n"},
                    ReportCase{"extremes",
                               {"x", std::numeric_limits<std::int64_t>::min(),
                                std::numeric_limits<std::int64_t>::max()},
                               "x\n-9223372036854775808\n9223372036854775807\n"}),
    row_name);

}  // namespace
}  // namespace spanimport
