// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon {

// The addresses of an album's pictures, in order, held end to end in one
// buffer with the end of each: an album of a hundred thousand pictures costs
// its addresses' bytes and one number each, not a string apiece.
class AddressList {
public:
    void Add(std::string_view address) {
        bytes_ += address;
        ends_.push_back(bytes_.size());
    }
    std::size_t Count() const { return ends_.size(); }
    // Address k, counted from 0; valid while the list is neither changed nor gone.
    std::string_view At(std::size_t k) const {
        const std::size_t from = k == 0 ? 0 : ends_[k - 1];
        return std::string_view(bytes_).substr(from, ends_[k] - from);
    }
    // Gives back the room left over from growing.
    void Fit() {
        bytes_.shrink_to_fit();
        ends_.shrink_to_fit();
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

}  // namespace ardelon
