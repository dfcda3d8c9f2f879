// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace ardelon {

// A text that grows at either end in time proportional to the piece added,
// amortised: its bytes sit inside a buffer with room before and after them,
// and a buffer that runs out of room on one side is replaced by one twice the
// size with the text in its middle. The run log takes a line in front for
// every picture of an album, which a plain string would pay for by moving the
// whole log each time.
class TwoEndedText {
public:
    TwoEndedText() = default;
    explicit TwoEndedText(std::string_view text);
    TwoEndedText(const TwoEndedText& other);
    TwoEndedText& operator=(const TwoEndedText& other);
    TwoEndedText(TwoEndedText&&) noexcept = default;
    TwoEndedText& operator=(TwoEndedText&&) noexcept = default;

    void Assign(std::string_view text);
    void Prepend(std::string_view piece);
    void Append(std::string_view piece);

    // Valid until the next change.
    std::string_view View() const { return {buffer_.get() + begin_, end_ - begin_}; }
    std::size_t Size() const { return end_ - begin_; }

private:
    // A new buffer with at least `front` free bytes before the text and
    // `back` after it.
    void Regrow(std::size_t front, std::size_t back);

    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // the text is buffer_[begin_, end_)
    std::size_t end_ = 0;
};

}  // namespace ardelon
