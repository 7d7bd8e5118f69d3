// DeclaredProgram: the program's own option table and settings, for the tests that parse
// against them.
#pragma once

#include <stdexcept>

#include "option_set.hpp"
#include "settings.hpp"

namespace spanimport::testing_support {

// The program's own options, declared by the program's own declare_options.
struct DeclaredProgram {
    Settings settings;
    OptionSet options;
    DeclaredProgram() {
        if (declare_options(options, settings)) throw std::logic_error("declarations refused");
    }
    DeclaredProgram(const DeclaredProgram&) = delete;
    DeclaredProgram& operator=(const DeclaredProgram&) = delete;
};

}  // namespace spanimport::testing_support
