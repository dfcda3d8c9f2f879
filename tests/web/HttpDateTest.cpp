// SPDX-License-Identifier: MIT
// HTTP dates read and written. Expected seconds since 1970 come from
// `date -u -d '...' +%s`, expected texts from Python's
// email.utils.formatdate(seconds, usegmt=True).
#include <gtest/gtest.h>

#include <vector>

#include "web/HttpDate.h"

namespace ardelon {
namespace {

// Checks both directions between HTTP date texts and seconds since 1970. Reading accepts three
// layouts and yields no value for malformed or impossible dates; writing produces one layout. The
// second test feeds each written text back to the reader, so the two must agree.
TEST(HttpDateTest, ReadsTheThreeForms) {
    struct Case {
        const char* text;
        // Optional, because zero is a real result here: it is the first second of 1970.
        std::optional<std::int64_t> seconds;
    };
    // Two-digit years split between 69 and 70: "01-Mar-69" is read as 2069 and "15-Jun-70" as
    // 1970. The day needs two digits in the comma form, but the form without a comma takes "Nov 6"
    // with one or two spaces. 29 February passes for 2000 and fails for 1900, which was no leap
    // year.
    const std::vector<Case> cases = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Sun Nov 6 08:49:37 1994", 784111777},
        {"Tue, 29 Feb 2000 23:59:59 GMT", 951868799},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Friday, 01-Mar-69 00:00:00 GMT", 3129321600},
        {"Monday, 15-Jun-70 10:00:00 GMT", 14292000},
        {"Sun, 20 Dec 2026 12:00:00 GMT", 1797768000},
        // Malformed or impossible.
        {"", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT+1", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sat, 29 Feb 1900 00:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
        {"Xyz, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun Nov  6 08:49:37 1994 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << "'" << c.text << "'";
}

TEST(HttpDateTest, WritesThePreferredForm) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Negative seconds must round down to the earlier day: -1 is 23:59:59 on 31 December 1969.
    const std::vector<Case> cases = {
        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},          {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {951868799, "Tue, 29 Feb 2000 23:59:59 GMT"},  {-1, "Wed, 31 Dec 1969 23:59:59 GMT"},
        {-31536000, "Wed, 01 Jan 1969 00:00:00 GMT"},  {1797768000, "Sun, 20 Dec 2026 12:00:00 GMT"},
        {4102444800, "Fri, 01 Jan 2100 00:00:00 GMT"}, {253402300799, "Fri, 31 Dec 9999 23:59:59 GMT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatHttpDate(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(ParseHttpDate(FormatHttpDate(c.seconds)), c.seconds) << c.seconds;
    }
}

}  // namespace
}  // namespace ardelon
