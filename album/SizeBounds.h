// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ardelon {

// The sizes of the pictures a run keeps (--min-size, --max-size), both
// included: a picture outside them is skipped, stored as no file, neither
// stored nor failed.
struct SizeBounds {
    std::optional<std::uint64_t> least;
    std::optional<std::uint64_t> most;

    bool Any() const { return least || most; }
    // Why an answer announcing `size` bytes is skipped; "" when it is not.
    std::string AnnouncedOutside(std::uint64_t size) const;
    // Why a picture of which `size` bytes have come is skipped before the
    // rest: "" unless they pass the most.
    std::string ComingOutside(std::uint64_t size) const;
    // Why a picture that came whole with `size` bytes is skipped; "" when it
    // is not.
    std::string WholeOutside(std::uint64_t size) const;
};

}  // namespace ardelon
