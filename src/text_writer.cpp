#include "text_writer.hpp"

#include <algorithm>
#include <span>

namespace spanimport {

void TextWriter::append(std::string_view bytes) {
    if (bytes.size() < shortest_reference) {
        append_copy(bytes);
        return;
    }
    if (error_) return;
    if (piece_count_ == piece_capacity) flush();
    // A view's bytes are only read, but iovec has no const form.
    pieces_[piece_count_++] = iovec{const_cast<char*>(bytes.data()), bytes.size()};
}

void TextWriter::append_copy_in_pieces(std::string_view bytes) {
    while (!bytes.empty() && !error_) {
        char* const end = bytes_.data() + byte_count_;
        const bool extends_last = extends_last_piece();
        if (byte_count_ == byte_capacity || (!extends_last && piece_count_ == piece_capacity)) {
            flush();
            continue;
        }
        const std::size_t taken = std::min(bytes.size(), byte_capacity - byte_count_);
        std::copy_n(bytes.begin(), taken, end);
        byte_count_ += taken;
        bytes.remove_prefix(taken);
        if (extends_last) {
            pieces_[piece_count_ - 1].iov_len += taken;
        } else {
            pieces_[piece_count_++] = iovec{end, taken};
        }
    }
}

void TextWriter::flush() {
    if (!error_) error_ = write_all(descriptor_, std::span(pieces_.data(), piece_count_));
    piece_count_ = 0;
    byte_count_ = 0;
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
