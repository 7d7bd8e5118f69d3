// require: the fuzz targets' check of a property, which keeps the input that breaks it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace spanimport::fuzzing {

// A property that failed: say which, and abort so that the fuzzer keeps the input.
inline void require(bool holds, const char* property) {
    if (holds) return;
    static_cast<void>(std::fprintf(stderr, "property failed: %s\n", property));
    std::abort();
}

}  // namespace spanimport::fuzzing
