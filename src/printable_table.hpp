#pragma once

#include <span>

namespace spanimport {

// An inclusive range of Unicode code points.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The code points that quoting leaves as they are, sorted and disjoint: the letters,
// marks, numbers, punctuation and symbols of Unicode 15.0, and the ASCII space.
std::span<const CodePointRange> printable_ranges();

}  // namespace spanimport
