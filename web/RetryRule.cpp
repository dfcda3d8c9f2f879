// SPDX-License-Identifier: MIT
#include "web/RetryRule.h"

#include <algorithm>

#include "platform/http/HeaderText.h"
#include "web/HttpDate.h"

namespace ardelon {

bool CallsForRetry(int status, bool transferComplete, bool stoppedAtSizeCap) {
    // Tested first, so the cap wins even over a status that would otherwise be retried.
    if (stoppedAtSizeCap) return false;
    if (status == 0 || status == 429 || status >= 500) return true;
    return status < 400 && !transferComplete;
}

std::chrono::seconds RetryPause(int retry, std::optional<std::string_view> retryAfter, std::int64_t now) {
    if (retryAfter) {
        const std::string_view value = platform::TrimBlanks(*retryAfter);
        std::optional<std::int64_t> wait;
        // At most 18 digits reach std::stoll, which 64 bits can hold, so it cannot throw for
        // range.
        if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
            // More digits than a 64-bit number holds still mean "long".
            wait = value.size() > 18 ? kMaxRetryAfter.count() : std::stoll(std::string(value));
        } else if (const auto date = ParseHttpDate(value)) {
            // A date already past gives 0, an immediate retry.
            wait = std::max<std::int64_t>(*date - now, 0);
        }
        if (wait) return std::chrono::seconds(std::min<std::int64_t>(*wait, kMaxRetryAfter.count()));
    }
    // Retry 5 waits 16 s; retry 6 would wait 32 s and is cut to 30. The clamp keeps the shift
    // within 0 to 15, whatever `retry` is.
    const int doublings = std::clamp(retry, 1, 16) - 1;
    return std::min(std::chrono::seconds(std::int64_t{1} << doublings), kMaxRetryPause);
}

}  // namespace ardelon
