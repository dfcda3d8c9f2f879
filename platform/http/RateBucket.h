// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ardelon::platform {

// A download rate shared by every transfer that takes from it: bytes accrue
// at the rate from nothing, up to a tenth of a second's worth while nobody
// takes them, and a transfer may take a piece while any are left. The last
// piece may take more than there is; the debt is paid back before anything
// more is taken, so over any stretch the bytes taken stay within the rate,
// give or take a piece and that tenth of a second.
class RateBucket {
public:
    using Clock = std::chrono::steady_clock;

    RateBucket(std::uint64_t bytesPerSecond, Clock::time_point now);

    // Takes `bytes` when any are available at `now`; false when none are.
    bool Take(std::size_t bytes, Clock::time_point now);
    // Whether a Take at `now` would succeed.
    bool Available(Clock::time_point now);
    // How long after `now` until bytes are available again; zero when they are.
    std::chrono::milliseconds UntilAvailable(Clock::time_point now);

private:
    void Refill(Clock::time_point now);

    double rate_;    // bytes per second
    double burst_;   // the most that can build up
    double tokens_;  // below zero: a debt
    Clock::time_point last_;
};

}  // namespace ardelon::platform
