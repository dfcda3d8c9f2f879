// SPDX-License-Identifier: MIT
// The public suffixes, by the rules of the Public Suffix List
// (publicsuffix.org): plain entries, the wildcard "*.ck" with its exception
// "!www.ck", the private section, and the implicit rule "*" for a top-level
// label the list does not know.
#include <gtest/gtest.h>

#include <vector>

#include "platform/http/PublicSuffix.h"

namespace ardelon::platform {
namespace {

TEST(PublicSuffixTest, FollowsTheRulesOfTheList) {
    struct Case {
        const char* domain;
        bool suffix;
    };
    const std::vector<Case> cases = {
        {"com", true},          {"co.uk", true},        {"github.io", true},    {"localhost", true},
        {"example.ck", true},   {"www.ck", false},      {"example.com", false}, {"www.example.co.uk", false},
        {"a.github.io", false}, {"x.localhost", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPublicSuffix(c.domain), c.suffix) << c.domain;
}

}  // namespace
}  // namespace ardelon::platform
