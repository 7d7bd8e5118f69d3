#pragma once

#include <cstdint>
#include <string_view>

#include "option_set.hpp"

namespace spanimport::testing_support {

// The program's own three options, declared as its entry point declares them.
struct ProgramOptions {
    std::string_view file;
    std::int64_t column_start = 0;
    std::int64_t column_end = 0;
    OptionSet options;

    ProgramOptions() {
        options.add_text(file, "file", "", "File to import");
        options.add_int64(column_start, "columnStart", 0, "Column with a start Datetime");
        options.add_int64(column_end, "columnEnd", 1, "Column with a end Datetime");
    }
    ProgramOptions(const ProgramOptions&) = delete;
    ProgramOptions& operator=(const ProgramOptions&) = delete;
};

}  // namespace spanimport::testing_support
