// In-process costs of the parse and of quoting, apart from the cost of starting a process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "option_set.hpp"
#include "quote.hpp"
#include "settings.hpp"

namespace {

// The pointers refer to characters owned by the strings beside them, so the elements must not
// change after construction. A copy would still point into the original's strings, which is why
// run_parse takes it by reference.
struct ArgumentVector {
    std::vector<std::string> elements;
    std::vector<const char*> pointers;

    explicit ArgumentVector(std::vector<std::string> strings) : elements(std::move(strings)) {
        pointers.reserve(elements.size());
        // Read from the member, since the move has left the parameter empty.
        for (const auto& element : elements) pointers.push_back(element.c_str());
    }
};

void run_parse(benchmark::State& state, const ArgumentVector& arguments) {
    for (auto _ : state) {
        // Fresh for each iteration, so that no parse starts from the values of the one before;
        // declaring the options is therefore part of the measured time.
        spanimport::Settings settings;
        spanimport::OptionSet options;
        benchmark::DoNotOptimize(spanimport::declare_options(options, settings));
        auto outcome = options.parse(arguments.pointers);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(settings.column_start);
    }
    // An item is one argument element, not one parse: parse_typical counts 6 per iteration, which
    // makes the rates of short and long vectors comparable.
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(arguments.pointers.size()));
}

void parse_typical(benchmark::State& state) {
    static const ArgumentVector arguments(
        {"-file", "sample.txt", "-columnStart", "3", "-columnEnd", "7"});
    run_parse(state, arguments);
}
BENCHMARK(parse_typical);

// state.range(0) elements: "-columnStart N" pairs.
void parse_many(benchmark::State& state) {
    std::vector<std::string> strings;
    // With 10'000 elements this makes 5'000 pairs with the values 0 to 4'999, all setting the same
    // option.
    for (std::int64_t i = 0; i < state.range(0) / 2; ++i) {
        strings.emplace_back("-columnStart");
        strings.push_back(std::to_string(i));
    }
    const ArgumentVector arguments(std::move(strings));
    run_parse(state, arguments);
}
BENCHMARK(parse_many)->Arg(10'000)->Arg(50'000)->Arg(100'000);

// Quoted into /dev/null, so that what is measured is the quoting and its writes.
void quote_bytes(benchmark::State& state, char byte) {
    const std::string value(std::size_t{128} * 1024, byte);
    // Room for the whole quoted value, so that it goes to the system in one write, as in the
    // program.
    std::vector<char> text_buffer((spanimport::longest_quoted_byte * value.size()) + 2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state) {
        spanimport::TextWriter out(null, text_buffer);
        spanimport::quote(value, out);
        benchmark::DoNotOptimize(out.finish());
    }
    close(null);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(value.size()));
}
void quote_128_kib_ascii(benchmark::State& state) { quote_bytes(state, 'a'); }
void quote_128_kib_invalid_utf8(benchmark::State& state) { quote_bytes(state, '\xff'); }
BENCHMARK(quote_128_kib_ascii);
BENCHMARK(quote_128_kib_invalid_utf8);

}  // namespace
