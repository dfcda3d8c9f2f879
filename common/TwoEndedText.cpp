// SPDX-License-Identifier: MIT
#include "common/TwoEndedText.h"

#include <algorithm>
#include <cstring>

namespace ardelon {

TwoEndedText::TwoEndedText(std::string_view text) { Assign(text); }

TwoEndedText::TwoEndedText(const TwoEndedText& other) { Assign(other.View()); }

TwoEndedText& TwoEndedText::operator=(const TwoEndedText& other) {
    if (this != &other) Assign(other.View());
    return *this;
}

void TwoEndedText::Assign(std::string_view text) {
    if (text.size() > capacity_) {
        begin_ = end_ = 0;
        Regrow(0, text.size());
    }
    // Room on both sides of the new text for what comes next.
    begin_ = (capacity_ - text.size()) / 2;
    end_ = begin_ + text.size();
    if (!text.empty()) std::memcpy(buffer_.get() + begin_, text.data(), text.size());
}

void TwoEndedText::Prepend(std::string_view piece) {
    if (piece.empty()) return;
    if (begin_ < piece.size()) Regrow(piece.size(), 0);
    begin_ -= piece.size();
    std::memcpy(buffer_.get() + begin_, piece.data(), piece.size());
}

void TwoEndedText::Append(std::string_view piece) {
    if (piece.empty()) return;
    if (capacity_ - end_ < piece.size()) Regrow(0, piece.size());
    std::memcpy(buffer_.get() + end_, piece.data(), piece.size());
    end_ += piece.size();
}

void TwoEndedText::Regrow(std::size_t front, std::size_t back) {
    const std::size_t size = Size();
    // Twice what is needed, so that the next regrowth on either side comes
    // only after at least half as many bytes again have been added there.
    const std::size_t capacity = std::max<std::size_t>(2 * (size + front + back), 64);
    const std::size_t slack = capacity - size - front - back;
    const std::size_t begin = front + slack / 2;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (size > 0) std::memcpy(buffer.get() + begin, buffer_.get() + begin_, size);
    buffer_ = std::move(buffer);
    capacity_ = capacity;
    begin_ = begin;
    end_ = begin + size;
}

}  // namespace ardelon
