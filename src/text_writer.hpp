#pragma once

#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <string_view>

#include "standard_streams.hpp"

namespace spanimport {

// Makes the text of one stream and writes it to a file descriptor. A text that fits the
// writer goes to the system in one write call; that is every text of the program but a
// diagnostic that quotes a long value full of escapes, which goes in as many calls as it
// needs, each taking up where the last one stopped, so that no value is ever cut. The
// writer needs no memory but its own, on the stack of its caller. It writes when it is full
// and at finish, and what is left unfinished is not written. After the first failure it
// writes nothing more, so that a reader has a prefix of the text.
class TextWriter {
   public:
    static constexpr std::size_t piece_capacity = 128;
    static constexpr std::size_t byte_capacity = std::size_t{16} * 1024;
    static_assert(piece_capacity <= IOV_MAX, "one writev takes every piece");

    explicit TextWriter(int descriptor) : descriptor_(descriptor) {}
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    ~TextWriter() = default;

    // Bytes that outlive the writing, as the argument vector and the program's constant
    // texts do: a long run of them is referred to where it lies, not copied.
    void append(std::string_view bytes);
    // Bytes made for the text (digits, an escape), which the writer copies. Inline for the
    // common case, copied bytes that follow copied bytes in room enough, which the budget's
    // typical run takes for each of its pieces.
    void append_copy(std::string_view bytes) {
        if (bytes.size() <= byte_capacity - byte_count_ && extends_last_piece()) {
            std::copy_n(bytes.begin(), bytes.size(), bytes_.data() + byte_count_);
            byte_count_ += bytes.size();
            pieces_[piece_count_ - 1].iov_len += bytes.size();
            return;
        }
        append_copy_in_pieces(bytes);
    }
    void append_copy(char byte) { append_copy(std::string_view(&byte, 1)); }

    // Writes what is left. The first failure of all the writing, if any.
    [[nodiscard]] std::optional<WriteError> finish();
    // The same, then closes the descriptor, whose error is a failed write too.
    [[nodiscard]] std::optional<WriteError> finish_and_close();

   private:
    // Shorter runs are copied, so that a text of many short pieces needs few slots.
    static constexpr std::size_t shortest_reference = 32;

    // Whether the last piece shows the end of the copied bytes, so that more copied bytes
    // extend it.
    bool extends_last_piece() const {
        return piece_count_ > 0 && static_cast<const char*>(pieces_[piece_count_ - 1].iov_base) +
                                           pieces_[piece_count_ - 1].iov_len ==
                                       bytes_.data() + byte_count_;
    }
    void append_copy_in_pieces(std::string_view bytes);
    void flush();

    Descriptor descriptor_;
    std::optional<WriteError> error_;
    std::size_t piece_count_ = 0;
    std::size_t byte_count_ = 0;
    // Left uninitialised: a start would otherwise pay for clearing both at every run.
    std::array<iovec, piece_capacity> pieces_;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    std::array<char, byte_capacity> bytes_;     // NOLINT(cppcoreguidelines-pro-type-member-init)
};

}  // namespace spanimport
