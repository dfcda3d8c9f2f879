// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon {

// The places of an album's pictures a run takes (--range), 1-based: a list
// of items joined by commas, each "N" (that place), "A-B" (A to B, both
// included; "-B" from the first, "A-" to the last) or "A:B:C" (from A up to
// but not including B, every C-th; each part may be left out: 1, the last,
// 1). Blanks around the numbers are allowed and empty items are passed over.
class PictureRange {
public:
    // The list `text`; nothing, with why in `error`, when an item is none of
    // the above, names place 0, runs backwards ("5-3", "5:5") or steps by 0,
    // or when no item is left.
    static std::optional<PictureRange> Parse(std::string_view text, std::string& error);

    // Whether the list takes the picture at `place` (1-based).
    bool Holds(int place) const;

private:
    struct Span {
        int first = 1;
        int last = 0;  // included
        int step = 1;
    };
    std::vector<Span> spans_;
};

}  // namespace ardelon
