// SPDX-License-Identifier: MIT
// The shared download rate, on a clock the test moves by hand.
#include "platform/http/RateBucket.h"

#include <gtest/gtest.h>

namespace ardelon::platform {
namespace {

using std::chrono::milliseconds;

// At 1000 bytes a second nothing is there at first; a piece larger than
// what has come is let through and paid back before the next one.
TEST(RateBucketTest, APieceIsTakenWhileAnyAreLeftAndItsDebtIsWaitedOut) {
    const RateBucket::Clock::time_point start{};
    RateBucket bucket(1000, start);
    EXPECT_FALSE(bucket.Take(1, start));
    EXPECT_EQ(bucket.UntilAvailable(start), milliseconds(1));
    EXPECT_TRUE(bucket.Take(4000, start + milliseconds(50)));  // 50 there: 3950 owed
    EXPECT_FALSE(bucket.Take(1, start + milliseconds(50)));
    EXPECT_FALSE(bucket.Available(start + milliseconds(3950)));
    EXPECT_GE(bucket.UntilAvailable(start + milliseconds(3950)), milliseconds(50));
    EXPECT_LE(bucket.UntilAvailable(start + milliseconds(3950)), milliseconds(52));
    EXPECT_TRUE(bucket.Take(1, start + milliseconds(4050)));
}

// Idle time builds up no more than a tenth of a second's worth: over any
// stretch the bytes taken stay within the rate and that much.
TEST(RateBucketTest, IdleTimeBuildsUpATenthOfASecondAtMost) {
    const RateBucket::Clock::time_point start{};
    RateBucket bucket(1000, start);
    const auto later = start + std::chrono::seconds(60);
    EXPECT_TRUE(bucket.Take(101, later));  // 100 there
    EXPECT_FALSE(bucket.Available(later));
    EXPECT_TRUE(bucket.Available(later + milliseconds(2)));
}

// Many pieces at a steady pull: the total over ten seconds is the rate's.
TEST(RateBucketTest, SteadyPullGetsTheRate) {
    const RateBucket::Clock::time_point start{};
    RateBucket bucket(10000, start);
    std::uint64_t taken = 0;
    for (int ms = 0; ms <= 10000; ++ms) {
        if (bucket.Take(512, start + milliseconds(ms))) taken += 512;
    }
    EXPECT_GE(taken, 10000u * 10);
    EXPECT_LE(taken, 10000u * 10 + 512);
}

}  // namespace
}  // namespace ardelon::platform
