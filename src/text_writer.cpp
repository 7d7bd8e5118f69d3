/*
 * Gathers text in the lent buffer and writes it out when the buffer is full or the text ends,
 * keeping the first error in error_.
 */
#include "text_writer.hpp"

namespace spanimport {

void TextWriter::append_in_parts(std::string_view bytes) {
    while (!bytes.empty() && !error_) {
        // Making room first keeps taken above zero, so each turn shortens bytes.
        if (used_ == buffer_.size()) flush();
        const std::size_t taken = std::min(bytes.size(), buffer_.size() - used_);
        std::copy_n(bytes.begin(), taken, buffer_.data() + used_);
        used_ += taken;
        bytes.remove_prefix(taken);
    }
}

void TextWriter::flush() {
    if (!error_) error_ = write_all(descriptor_, std::string_view(buffer_.data(), used_));
    used_ = 0;
}

std::optional<WriteError> TextWriter::finish() {
    flush();
    return error_;
}

std::optional<WriteError> TextWriter::finish_and_close() {
    flush();
    if (!error_) error_ = close_after_writing(descriptor_);
    return error_;
}

}  // namespace spanimport
