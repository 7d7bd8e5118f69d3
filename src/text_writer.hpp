// TextWriter: one stream's text, gathered in a buffer that its caller lends it and written
// to a file descriptor when the buffer is full and at finish.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "descriptor_writing.hpp"

namespace spanimport {

// A text that fits the buffer goes to the system in one write call; a longer one in as many
// as it needs, each taking up where the last one stopped, so that nothing is ever cut. What
// is left unfinished is not written. After the first failure it writes nothing more, so that
// a reader has a prefix of the text.
class TextWriter {
   public:
    // The buffer must not be empty, and must outlive the writer.
    TextWriter(int descriptor, std::span<char> buffer) : descriptor_(descriptor), buffer_(buffer) {}
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    ~TextWriter() = default;

    // Copies the bytes. Inline for the common case, bytes that fit, which the budget's
    // typical run takes for each of its pieces.
    void append(std::string_view bytes) {
        if (bytes.size() <= buffer_.size() - used_) {
            std::copy_n(bytes.begin(), bytes.size(), buffer_.data() + used_);
            used_ += bytes.size();
            return;
        }
        append_in_parts(bytes);
    }
    void append(char byte) { append(std::string_view(&byte, 1)); }

    // Writes what is left. The first failure of all the writing, if any.
    [[nodiscard]] std::optional<WriteError> finish();
    // The same, then closes the descriptor, whose error is a failed write too.
    [[nodiscard]] std::optional<WriteError> finish_and_close();

   private:
    void append_in_parts(std::string_view bytes);
    void flush();

    Descriptor descriptor_;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    std::optional<WriteError> error_;
};

}  // namespace spanimport
