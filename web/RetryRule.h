// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ardelon {

// When a picture is fetched again (ardelon-get --retries) and how long to
// wait before that. Pure functions.

// ardelon-get --retries N: how many new attempts a picture gets at most,
// without the option and at most.
constexpr int kDefaultRetries = 2;
constexpr int kMaxRetries = 10;

// The longest pause between attempts that the program chooses itself, and the
// longest Retry-After it follows (a longer one is cut to this).
constexpr std::chrono::seconds kMaxRetryPause{30};
constexpr std::chrono::seconds kMaxRetryAfter{60};

// Whether an attempt calls for another: no response came (`status` 0), the
// server answered 429 or 500 and above, or the transfer broke off under a
// status below 400. A break because the picture reached the size cap
// (`stoppedAtSizeCap`) would only repeat, and any other status of 400 or
// above is the server's final word: neither is fetched again.
bool CallsForRetry(int status, bool transferComplete, bool stoppedAtSizeCap);

// The pause before retry number `retry` (1 for the first new attempt): 1 s,
// 2 s, 4 s, ... up to kMaxRetryPause; or what the answer's Retry-After header
// (`retryAfter`, its value) asks for, as delay seconds or as an HTTP date
// compared with `now` (seconds since 1970, UTC), between 0 and kMaxRetryAfter.
// A Retry-After that is neither counts as absent.
std::chrono::seconds RetryPause(int retry, std::optional<std::string_view> retryAfter, std::int64_t now);

}  // namespace ardelon
