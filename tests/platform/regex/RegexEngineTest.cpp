// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/regex/RegexEngine.h"

namespace ardelon::platform {
namespace {

using Spans = std::vector<std::pair<size_t, size_t>>;

constexpr RegexOptions kPlain{};
constexpr RegexOptions kGlobal{false, false, true};
constexpr RegexOptions kIgnoreCase{true, false, false};
constexpr RegexOptions kMultilineGlobal{false, true, true};

Spans WholeMatches(const RegexMatches& matches) {
    Spans spans;
    for (size_t i = 0; i < matches.Count(); ++i) {
        const RegexMatches::Span span = matches.Group(i, 0);
        spans.emplace_back(span.start, span.end);
    }
    return spans;
}

struct FindCase {
    const char* name;
    std::u16string pattern;
    RegexOptions options;
    std::u16string subject;
    Spans expected;
};

// clang-format off
const FindCase kFindCases[] = {
    {"lazy quantifier stops at the first end", u"<(.*?)>", kGlobal, u"<a><b>", {{0, 3}, {3, 6}}},
    {"greedy quantifier runs to the last end", u"<(.*)>", kGlobal, u"<a><b>", {{0, 6}}},
    {"without global only the first match", u"a", kPlain, u"aaa", {{0, 1}}},
    {"empty matches advance", u"a*", kGlobal, u"baaa", {{0, 0}, {1, 4}, {4, 4}}},
    {"empty matches step over a surrogate pair", u"", kGlobal, u"\xD83D\xDE00", {{0, 0}, {2, 2}}},
    {"dot matches carriage return but not line feed", u"a.c", kGlobal, u"a\nc a\rc", {{4, 7}}},
    {"dollar without multi-line only at the very end", u"a$", kPlain, u"a\n", {}},
    {"dollar at the end", u"a$", kPlain, u"ba", {{1, 2}}},
    {"caret and dollar at line feeds in multi-line", u"^b$", kMultilineGlobal, u"a\nb\nc", {{2, 3}}},
    {"word class is ASCII only", u"\\w+", kGlobal, u"ab\x00E9" u"cd", {{0, 2}, {3, 5}}},
    {"letter case counts by default", u"A", kPlain, u"a", {}},
    {"ignore case for ASCII", u"<img", kIgnoreCase, u"<IMG", {{0, 4}}},
    {"ignore case beyond ASCII", u"\x03A9", kIgnoreCase, u"\x03C9", {{0, 1}}},
    {"\\u names a UTF-16 unit", u"\\u4E2D", kPlain, u"x\x4E2D", {{1, 2}}},
    {"offsets count UTF-16 units", u"b", kPlain, u"\x4E2D\x6587" u"b", {{2, 3}}},
};
// clang-format on

TEST(RegexEngineTest, FindsMatchesWithScriptPatternMeaning) {
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.name);
        Regex regex(c.pattern, c.options);
        ASSERT_TRUE(regex.Valid());
        const std::optional<RegexMatches> matches = regex.FindAll(c.subject);
        ASSERT_TRUE(matches.has_value());
        EXPECT_EQ(WholeMatches(*matches), c.expected);
    }
}

TEST(RegexEngineTest, GroupThatTookNoPartHasNoSpan) {
    Regex regex(u"(a)|(b)", kPlain);
    EXPECT_EQ(regex.CaptureCount(), 2);
    const std::optional<RegexMatches> matches = regex.FindAll(u"xb");
    ASSERT_TRUE(matches.has_value());
    ASSERT_EQ(matches->Count(), 1u);
    EXPECT_EQ(matches->GroupCount(), 2);
    EXPECT_FALSE(matches->Group(0, 1).Matched());
    EXPECT_EQ(matches->Group(0, 2).start, 1u);
    EXPECT_EQ(matches->Group(0, 2).end, 2u);
    EXPECT_FALSE(matches->Group(0, 3).Matched());  // no such group
    EXPECT_FALSE(matches->Group(1, 0).Matched());  // no such match
}

TEST(RegexEngineTest, RejectedPatternFailsWithoutThrowing) {
    const std::u16string patterns[] = {u"(", u"[a", u"a{2,1}", u"\\C", u"\xD800"};
    for (const std::u16string& pattern : patterns) {
        Regex regex(pattern, kGlobal);
        EXPECT_FALSE(regex.Valid());
        EXPECT_EQ(regex.CaptureCount(), 0);
        EXPECT_FALSE(regex.FindAll(u"a(").has_value());
        EXPECT_FALSE(regex.Replace(u"a(", u"x").has_value());
    }
}

TEST(RegexEngineTest, InvalidUtf16SubjectFails) {
    Regex regex(u"a", kGlobal);
    EXPECT_FALSE(regex
                     .FindAll(u"a\xD800"
                              u"a")
                     .has_value());
}

// A repeated group backtracks once per repetition; the engine's default
// 32 KiB JIT stack gives up after some thousands of them.
TEST(RegexEngineTest, LongRepetitionDoesNotRunOutOfStack) {
    std::u16string subject;
    for (int i = 0; i < 100000; ++i) subject += u"ab";
    Regex regex(u"(?:a|b)*", kPlain);
    const std::optional<RegexMatches> matches = regex.FindAll(subject);
    ASSERT_TRUE(matches.has_value());
    ASSERT_EQ(matches->Count(), 1u);
    EXPECT_EQ(matches->Group(0, 0).end, subject.size());
}

// Nested quantifiers over a subject that finally fails backtrack
// exponentially; the run must give up instead of hanging.
TEST(RegexEngineTest, RunawayBacktrackingFails) {
    Regex regex(u"(a+)+$", kPlain);
    EXPECT_FALSE(regex.FindAll(std::u16string(40, u'a') + u"!").has_value());
}

// A global run searches once per match. A pattern that backtracks heavily
// before each short match stays under the step limit in every search, so only
// the budget of the whole run, which grows with the subject, stops it.
TEST(RegexEngineTest, GlobalRunThatBacktracksBeforeEveryMatchFails) {
    std::u16string subject;
    for (int i = 0; i < 132; ++i) subject += std::u16string(30, u'a') + u"!";
    Regex regex(u"(a|aa)*c|.", kGlobal);
    EXPECT_FALSE(regex.FindAll(subject).has_value());
    EXPECT_FALSE(regex.Replace(subject, u"x").has_value());
}

// The run's budget leaves room for one search that needs nearly all of the
// step limit, and for many matches that each take some backtracking.
TEST(RegexEngineTest, RunBudgetKeepsOrdinaryRunsWhole) {
    Regex regex(u"(a|aa)*c|!", kGlobal);
    const std::optional<RegexMatches> one = regex.FindAll(std::u16string(32, u'a') + u"!");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(WholeMatches(*one), (Spans{{32, 33}}));

    std::u16string blocks;
    for (int i = 0; i < 1000; ++i) blocks += std::u16string(12, u'a') + u"!";
    const std::optional<RegexMatches> many = regex.FindAll(blocks);
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(many->Count(), 1000u);

    const std::optional<RegexMatches> each = Regex(u".", kGlobal).FindAll(std::u16string(100000, u'x'));
    ASSERT_TRUE(each.has_value());
    EXPECT_EQ(each->Count(), 100000u);
}

// Calls of a group make the JIT's steps dearer the deeper they nest, so such
// patterns run on the interpreter: a recursion without progress fails at once
// instead of running for hours, and one with progress still matches.
TEST(RegexEngineTest, RecursionStaysWithinTheLimits) {
    EXPECT_FALSE(Regex(u"(|(?1))x", kGlobal).FindAll(u"yx").has_value());

    const Regex parentheses(u"\\((?:[^()]|(?R))*\\)", kGlobal);
    const std::optional<RegexMatches> balanced = parentheses.FindAll(u"a(b(c)d)e(f)");
    ASSERT_TRUE(balanced.has_value());
    EXPECT_EQ(WholeMatches(*balanced), (Spans{{1, 8}, {9, 12}}));
}

struct ReplaceCase {
    const char* name;
    std::u16string pattern;
    RegexOptions options;
    std::u16string subject;
    std::u16string replacement;
    std::u16string expected;
};

const ReplaceCase kReplaceCases[] = {
    {"group references and dollar", u"(\\w+)@(\\w+)", kGlobal, u"x@y z@w", u"$2.$1$$", u"y.x$ w.z$"},
    {"whole match, before and after", u"b", kGlobal, u"abc", u"[$`|$&|$']", u"a[a|b|c]c"},
    {"two digits only when that group exists", u"(a)", kGlobal, u"a", u"$12", u"a2"},
    {"two-digit group", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", kGlobal, u"abcdefghijkl", u"$12$1", u"la"},
    {"unknown references kept", u"(a)", kGlobal, u"a", u"$0$5$x$", u"$0$5$x$"},
    {"group that took no part is empty", u"(a)|(b)", kGlobal, u"b", u"[$1]", u"[]"},
    {"without global only the first", u"a", kPlain, u"aaa", u"x", u"xaa"},
    {"empty matches", u"x*", kGlobal, u"ab", u"-", u"-a-b-"},
    {"empty replacement deletes", u"\\d", kGlobal, u"a1b2", u"", u"ab"},
    {"no match leaves the subject", u"z", kGlobal, u"abc", u"x", u"abc"},
};

TEST(RegexEngineTest, ReplacesWithReferences) {
    for (const ReplaceCase& c : kReplaceCases) {
        SCOPED_TRACE(c.name);
        Regex regex(c.pattern, c.options);
        const std::optional<std::u16string> replaced = regex.Replace(c.subject, c.replacement);
        ASSERT_TRUE(replaced.has_value());
        EXPECT_EQ(*replaced, c.expected);
    }
}

}  // namespace
}  // namespace ardelon::platform
