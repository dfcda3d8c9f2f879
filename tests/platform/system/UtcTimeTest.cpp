// SPDX-License-Identifier: MIT
// RFC 3339 times in UTC; the expected texts are `date -u -d @N +%Y-%m-%dT%H:%M:%SZ`.
#include "platform/system/UtcTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

TEST(UtcTime, Rfc3339Texts) {
    struct Case {
        std::int64_t seconds;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, "1970-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {1700000000, "2023-11-14T22:13:20Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
        {-50000000000, "0385-07-25T07:06:40Z"},  // four digits for the year
        {-62167219200, "0000-01-01T00:00:00Z"},
        {-62167219201, ""},  // a year RFC 3339 cannot write
        {253402300800, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Rfc3339Utc(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace ardelon::platform
