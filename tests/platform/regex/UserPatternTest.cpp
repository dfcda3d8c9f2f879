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
        // A group that took no part gives no piece, nor does an empty match,
        // which moves on by one character.
        {R"re(a(b)?)re", "ab a", {"b"}},
        {R"re(x*)re", "yy", {}},
        {R"re(x*)re", "yxxy", {"xx"}},
        {R"re(.(?=(\d)?))re", "ab1", {"1"}},
        // Ill-formed UTF-8 ends the subject (here a lone continuation byte).
        {R"re(<(\d)>)re", "<1> \x80 <2>", {"1"}},
    };
    for (const PieceCase& c : cases) {
        std::string error;
        const std::optional<UserPattern> pattern = UserPattern::Compile(c.pattern, error);
        ASSERT_TRUE(pattern) << c.pattern << ": " << error;
        const PatternPieces run = pattern->Pieces(c.subject);
        EXPECT_EQ(run.pieces, c.pieces) << c.pattern;
        EXPECT_EQ(run.end, PatternRunEnd::Whole) << c.pattern;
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

TEST(UserPatternTest, RunawayPatternEndsAndSaysSo) {
    std::string error;
    const std::optional<UserPattern> pattern = UserPattern::Compile("(a+)+$", error);
    ASSERT_TRUE(pattern);
    const PatternPieces run = pattern->Pieces(std::string(40, 'a') + "b");
    EXPECT_TRUE(run.pieces.empty());
    EXPECT_EQ(run.end, PatternRunEnd::OutOfSteps);
}

TEST(UserPatternTest, ThePageAsAWholeHasABudgetNotEachMatch) {
    // Before each of 2000 matches, a run of a's makes (a|aa)*b try every way
    // of splitting it: each search stays well within its own bound, but all of
    // them together pass the page's budget. The run ends there, saying so, and
    // keeps the pieces before, in order.
    std::string page;
    for (int i = 1; i <= 2000; ++i) page += std::string(24, 'a') + "<" + std::to_string(i) + ">";
    std::string error;
    const std::optional<UserPattern> pattern = UserPattern::Compile(R"re((a|aa)*b|<(?<url>\d+)>)re", error);
    ASSERT_TRUE(pattern) << error;
    const PatternPieces run = pattern->Pieces(page);
    EXPECT_EQ(run.end, PatternRunEnd::OutOfSteps);
    ASSERT_FALSE(run.pieces.empty());
    ASSERT_LT(run.pieces.size(), 2000u);
    for (size_t k = 0; k < run.pieces.size(); ++k) EXPECT_EQ(run.pieces[k], std::to_string(k + 1));
}

TEST(UserPatternTest, StopEndsTheRun) {
    std::string error;
    const std::optional<UserPattern> pattern = UserPattern::Compile("<(\\d)>", error);
    ASSERT_TRUE(pattern) << error;
    int asked = 0;
    const PatternPieces run = pattern->Pieces("<1><2><3>", [&asked] { return ++asked == 3; });
    EXPECT_EQ(run.pieces, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(run.end, PatternRunEnd::Stopped);
}

}  // namespace
}  // namespace ardelon::platform
