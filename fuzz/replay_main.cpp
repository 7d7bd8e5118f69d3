// Runs a fuzz target over committed inputs, for builds without libFuzzer: each argument is a
// file or a folder of files. Missing paths are skipped, but replaying no input at all fails,
// so that a corpus moved away cannot leave the target silently untested.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Copied so that an input read one byte too far is caught by a sanitizer.
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(root)) {
            for (const auto& entry : std::filesystem::directory_iterator(root)) {
                if (entry.is_regular_file()) inputs.push_back(entry.path());
            }
        } else if (std::filesystem::exists(root)) {
            inputs.push_back(root);
        }
        std::sort(inputs.begin(), inputs.end());
        for (const auto& input : inputs) {
            replay(input);
            ++replayed;
        }
    }
    static_cast<void>(std::fprintf(stderr, "replayed %zu inputs\n", replayed));
    return replayed == 0 ? 1 : 0;
}
