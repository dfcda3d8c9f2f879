// SPDX-License-Identifier: MIT
// When a picture is fetched again and how long ardelon-get waits first.
// Expected seconds since 1970 come from `date -u -d '...' +%s`.
#include <gtest/gtest.h>

#include <vector>

#include "web/RetryRule.h"

namespace ardelon {
namespace {

TEST(RetryRuleTest, RetriesMissingAnswersServerTroubleAndBrokenTransfers) {
    struct Case {
        int status;
        bool complete;
        bool capped;
        bool retry;
    };
    const std::vector<Case> cases = {
        {0, false, false, true},    // no response at all
        {200, true, false, false},  // whole
        {200, false, false, true},  // broke off
        {206, false, false, true},  {304, true, false, false}, {500, true, false, true},
        {503, true, false, true},   {599, false, false, true}, {429, true, false, true},  // too many requests
        {404, true, false, false},  // the server's final word, kept as it came
        {404, false, false, false}, {403, true, false, false}, {400, true, false, false},
        {200, false, true, false},  // cut at the size cap: it would only be cut again
        {503, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallsForRetry(c.status, c.complete, c.capped), c.retry)
            << c.status << (c.complete ? " complete" : " broken") << (c.capped ? " capped" : "");
    }
}

TEST(RetryRuleTest, PauseDoublesUpToItsCap) {
    const std::vector<int> expected = {1, 2, 4, 8, 16, 30, 30, 30};
    for (size_t i = 0; i < expected.size(); ++i) {
        const int retry = static_cast<int>(i) + 1;
        EXPECT_EQ(RetryPause(retry, std::nullopt, 0).count(), expected[i]) << "retry " << retry;
    }
    EXPECT_EQ(RetryPause(1000, std::nullopt, 0), kMaxRetryPause);
    EXPECT_EQ(RetryPause(0, std::nullopt, 0).count(), 1);
}

TEST(RetryRuleTest, RetryAfterIsFollowedUpToSixtySeconds) {
    constexpr std::int64_t kNow = 1797768000;  // 2026-12-20 12:00:00 UTC
    struct Case {
        const char* retryAfter;
        int retry;
        int seconds;
    };
    const std::vector<Case> cases = {
        {"0", 3, 0},
        {"7", 1, 7},
        {" 45 ", 1, 45},
        {"60", 1, 60},
        {"61", 1, 60},
        {"86400", 1, 60},
        {"99999999999999999999999999", 1, 60},
        {"Sun, 20 Dec 2026 12:00:20 GMT", 1, 20},
        {"Sun, 20 Dec 2026 13:00:00 GMT", 1, 60},
        {"Sun, 20 Dec 2026 11:00:00 GMT", 4, 0},  // a moment already past: at once
        {"Sunday, 20-Dec-26 12:00:05 GMT", 1, 5},
        {"Sun Dec 20 12:00:09 2026", 1, 9},
        // Not a Retry-After: the program's own pause.
        {"", 3, 4},
        {"-5", 3, 4},
        {"1.5", 1, 1},
        {"soon", 2, 2},
        {"Sun, 20 Dec 2026 12:00:20 UTC", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RetryPause(c.retry, c.retryAfter, kNow).count(), c.seconds) << "'" << c.retryAfter << "'";
    }
}

}  // namespace
}  // namespace ardelon
