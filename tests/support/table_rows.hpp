// Names for the rows of the tests' tables of cases.
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

// Every table of cases has rows with a name saying what the row catches.
namespace spanimport::testing_support {

template <class Row>
concept NamedRow = requires(const Row& row) {
    { row.name } -> std::convertible_to<std::string_view>;
};

// Shows a failing row by its name instead of its bytes. A test file brings it in with
// `using testing_support::PrintTo;` beside its rows, where GoogleTest looks for it.
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Names each instantiated test after its row.
inline constexpr auto row_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace spanimport::testing_support
