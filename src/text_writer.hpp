// TextWriter: one stream's text, gathered in a buffer that its caller lends it and written
// to a file descriptor when the buffer is full and at finish.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "descriptor_writing.hpp"

namespace spanimport {

// A text that fits the buffer goes to the system in one write call, a longer one in as many
// as it needs, each taking up where the last stopped. What is not finished is not written.
// After the first failure nothing more is written, so that a reader has a prefix of the text.
class TextWriter {
   public:
    // The buffer must not be empty, and must outlive the writer.
    TextWriter(int descriptor, std::span<char> buffer) : descriptor_{descriptor}, buffer_(buffer) {}

    // Copies the bytes, writing each time the buffer is full. They never lie in the buffer,
    // which is lent to the writer alone. memcpy, not std::copy: the program calls it
    // anyway, where std::copy would import memmove too, one more function that the dynamic
    // loader binds at every start.
    void append(std::string_view bytes) {
        if (bytes.empty()) return;  // whose data may be null, which memcpy may not take
        while (bytes.size() > buffer_.size() - used_) {
            const std::size_t taken = buffer_.size() - used_;
            std::memcpy(buffer_.data() + used_, bytes.data(), taken);
            used_ = buffer_.size();
            bytes.remove_prefix(taken);
            static_cast<void>(finish());
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void append(char byte) { append(std::string_view(&byte, 1)); }

    // Writes what is left: the first failure of all the writing, if any.
    [[nodiscard]] std::optional<WriteError> finish() {
        if (!error_) error_ = write_all(descriptor_, std::string_view(buffer_.data(), used_));
        used_ = 0;
        return error_;
    }
    // The same, then, if everything was written, closes the descriptor, whose error is a
    // failed write too; after a failure the descriptor stays open.
    [[nodiscard]] std::optional<WriteError> finish_and_close() {
        if (!finish()) error_ = close_after_writing(descriptor_);
        return error_;
    }

   private:
    Descriptor descriptor_;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    std::optional<WriteError> error_;
};

}  // namespace spanimport
