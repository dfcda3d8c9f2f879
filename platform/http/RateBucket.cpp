// SPDX-License-Identifier: MIT
#include "platform/http/RateBucket.h"

#include <algorithm>
#include <cmath>

namespace ardelon::platform {

// Keeps a byte balance that passing time raises and Take lowers. No timer runs: each query first
// calls Refill, which credits the time since last_. The cap is at least one byte, however low the
// rate.
RateBucket::RateBucket(std::uint64_t bytesPerSecond, Clock::time_point now)
    : rate_(static_cast<double>(std::max<std::uint64_t>(bytesPerSecond, 1))),
      burst_(std::max(rate_ / 10, 1.0)),
      tokens_(0),
      last_(now) {}

void RateBucket::Refill(Clock::time_point now) {
    // A time at or before last_ changes nothing, so no stretch is credited twice.
    if (now <= last_) return;
    const double seconds = std::chrono::duration<double>(now - last_).count();
    tokens_ = std::min(burst_, tokens_ + seconds * rate_);
    last_ = now;
}

bool RateBucket::Take(std::size_t bytes, Clock::time_point now) {
    if (!Available(now)) return false;
    tokens_ -= static_cast<double>(bytes);
    return true;
}

bool RateBucket::Available(Clock::time_point now) {
    Refill(now);
    return tokens_ > 0;
}

// A debt of 500 bytes at 1000 bytes per second gives 501 ms.
std::chrono::milliseconds RateBucket::UntilAvailable(Clock::time_point now) {
    if (Available(now)) return std::chrono::milliseconds(0);
    // Up to and a little past the moment the debt is paid.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(-tokens_ / rate_ * 1000)) + 1);
}

}  // namespace ardelon::platform
