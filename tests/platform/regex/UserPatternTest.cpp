// SPDX-License-Identifier: MIT
#include "platform/regex/UserPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

struct PieceCase {
    std::string pattern;
    std::string subject;
    std::vector<std::string> pieces;
};

TEST(UserPatternTest, PiecesAreGroupUrlElseGroupOneElseTheMatch) {
    const std::vector<PieceCase> cases = {
        {R"re(src="(?<url>[^"]+)")re", R"re(<img src="a.jpg"><img src="b.png">)re", {"a.jpg", "b.png"}},
        // The named group wins over group 1.
        {R"re((img) src="(?<url>[^"]+)")re", R"re(<img src="a.jpg">)re", {"a.jpg"}},
        {R"re(href='([^']+)')re", "<a href='1.jpg'></a><a href='2.jpg'>", {"1.jpg", "2.jpg"}},
        {R"re(https?://\S+?\.jpg)re", "see http://h/1.jpg and https://h/2.jpg.", {"http://h/1.jpg", "https://h/2.jpg"}},
        // PCRE2's own syntax, not the script engines': possessive
        // quantifiers, \K, and case left as written.
        {R"re(data-src="\K[^"]++)re", R"re(<img data-src="x.jpg"><IMG DATA-SRC="y.jpg">)re", {"x.jpg"}},
        // UTF mode: "." is one character, not one byte.
        {R"re(图(.)\.jpg)re", "图一.jpg 图二.jpg", {"一", "二"}},
        // A group that took no part gives no piece; empty matches move on.
        {R"re(a(b)?)re", "ab a", {"b"}},
        {R"re(x*)re", "yy", {"", "", ""}},
    };
    for (const PieceCase& c : cases) {
        std::string error;
        const std::optional<UserPattern> pattern = UserPattern::Compile(c.pattern, error);
        ASSERT_TRUE(pattern) << c.pattern << ": " << error;
        EXPECT_EQ(pattern->Pieces(c.subject), c.pieces) << c.pattern;
    }
}

TEST(UserPatternTest, RejectedPatternsTellPcre2sMessageAndOffset) {
    // The messages as pcre2test (10.42) prints them for the same patterns.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"src=\"([^\"]+", "missing closing parenthesis at offset 11"},
        {"a{2,1}", "numbers out of order in {} quantifier at offset 5"},
        {"(?<url>a)(?<url>b)", "two named subpatterns have the same name (PCRE2_DUPNAMES not set) at offset 16"},
        {"[z-a]", "range out of order in character class at offset 3"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(UserPattern::Compile(text, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(UserPatternTest, RunawayPatternEndsInsteadOfHanging) {
    std::string error;
    const std::optional<UserPattern> pattern = UserPattern::Compile("(a+)+$", error);
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->Pieces(std::string(40, 'a') + "b").empty());
}

}  // namespace
}  // namespace ardelon::platform
