// SPDX-License-Identifier: MIT
#include "album/PictureRange.h"

#include <charconv>
#include <climits>

namespace ardelon {
namespace {

// Turns the text of a place list into checked spans and answers whether a place falls in one of
// them. Parse cuts the text at commas, hands each part of an item to Number with the value a blank
// stands for, and gives up the whole list at the first bad item. A stored span therefore starts at
// 1 or later, ends no earlier than it starts and has a step of at least 1, which Holds needs for
// its remainder.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A number of digits (blanks around it allowed), at most INT_MAX: a larger
// one names no place an album has, so it stands for the last. Nothing for
// anything else; `missing` when the text is blank.
std::optional<int> Number(std::string_view text, int missing) {
    text = Trimmed(text);
    if (text.empty()) return missing;
    if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits that overflow long long leave value at 0, so the error code is tested as well as the
    // size, before the cast to int.
    if (error == std::errc::result_out_of_range || value > INT_MAX) return INT_MAX;
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<PictureRange> PictureRange::Parse(std::string_view text, std::string& error) {
    PictureRange range;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string_view item = text.substr(from, comma - from);
        // With no comma left this becomes size + 1, which ends the loop.
        from = comma + 1;
        if (Trimmed(item).empty()) continue;
        const std::string quoted = "'" + std::string(item) + "'";
        std::optional<int> first, last, step = 1;
        // The colon is looked for first, so "1-3:9" is read as a slice and refused, because its
        // start "1-3" is not all digits.
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            // Up to but not including the stop, as a slice counts.
            const std::string_view rest = item.substr(colon + 1);
            const std::size_t second = rest.find(':');
            first = Number(item.substr(0, colon), 1);
            const std::optional<int> stop = Number(rest.substr(0, second), INT_MAX);
            // INT_MAX means no end and is not lowered: "3:" runs from 3 to INT_MAX, while "2:10:3"
            // ends at 9.
            if (stop) last = *stop == INT_MAX ? INT_MAX : *stop - 1;
            if (second != std::string_view::npos) step = Number(rest.substr(second + 1), 1);
        } else if (const std::size_t dash = item.find('-'); dash != std::string_view::npos) {
            first = Number(item.substr(0, dash), 1);
            last = Number(item.substr(dash + 1), INT_MAX);
        } else {
            first = Number(item, 0);
            last = first;
        }
        if (!first || !last || !step) {
            error = quoted + " is not N, A-B or A:B:C";
            return std::nullopt;
        }
        if (*first == 0) {
            error = quoted + " names place 0; the first picture is 1";
            return std::nullopt;
        }
        if (*last < *first) {
            error = quoted + " takes no place";
            return std::nullopt;
        }
        if (*step == 0) {
            error = quoted + " steps by 0";
            return std::nullopt;
        }
        range.spans_.push_back({*first, *last, *step});
    }
    if (range.spans_.empty()) {
        error = "no place given";
        return std::nullopt;
    }
    return range;
}

bool PictureRange::Holds(int place) const {
    for (const Span& span : spans_) {
        // For "2:10:3" the span is 2 to 9 by 3: place 8 is taken (6 % 3 is 0), place 9 is not (7 %
        // 3 is 1).
        if (place >= span.first && place <= span.last && (place - span.first) % span.step == 0) return true;
    }
    return false;
}

}  // namespace ardelon
