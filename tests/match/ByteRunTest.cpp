// SPDX-License-Identifier: MIT
// The run over a subject's bytes against the run over its UTF-16 units: for
// every pattern that qualifies, both must give the same results. GBK bytes:
// 图片 CD BC C6 AC; B0 69, B0 6D, B0 67, B0 73, B0 6B are double-byte
// characters whose trail bytes read as "i", "m", "g", "s", "k".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/BytePattern.h"
#include "match/MatchRun.h"
#include "platform/regex/RegexEngine.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

const Text kPicturePattern = "<img class='detail_std detail_clickable' src='(.*?)' />";

Text Picture(const Text& address) { return "<img class='detail_std detail_clickable' src='" + address + "' />"; }

struct RuleCase {
    const char* pattern;
    bool qualifies;
    const char* why;
};

const RuleCase kRuleCases[] = {
    {"<img class='detail_std detail_clickable' src='(.*?)' />", true, "the picture pattern"},
    {"<meta.+?charset=[^\\w]?([-\\w]+)", false, "\".+?\" ends where a letter, maybe a trail byte, follows"},
    {"src='(.*?)'", false, "starts with a letter at an unknown place"},
    {"'([^']*)'", true, "a class of low characters between low ones"},
    {"'([^a']*)'", false, "a negated class with a letter takes trail bytes apart"},
    {"<(\\w+)>", true, "ASCII after a known place"},
    {"^(.*)$", true, "anchors are places between characters"},
    {"\\d+-\\d+", true, "digits are low"},
    {"=\"(\\S+)\"", true, "\\S between low characters"},
    {"=(\\W+)=", false, "\\W takes trail bytes apart"},
    {"<x.*", false, "the end lies after \".*\": unknown"},
    {"<x.*$", true, "the end is known again at \"$\""},
    {"'.'", false, "one byte is not one character"},
    {"'.?'", false, "nor is at most one"},
    {"'.{2,}'", false, "nor a count of two or more"},
    {"'.+?'", true, "one or more is the same count of either"},
    {"'\\?'", false, "\"?\" also stands for bytes that form no character"},
    {"'[?x]'", false, "so does a class holding it"},
    {"<(a|b)>", false, "alternation"},
    {"<(ab)+>", false, "a repeated group"},
    {"<(?=a)", false, "a look-ahead"},
    {"<(a)\\1>", false, "a back reference"},
    {"<\xCD\xBC>", false, "a double-byte literal"},
    {"<a*+>", false, "a possessive quantifier"},
    {"<[a-z]{2,3}>", true, "a range repeated a fixed number of times"},
    {"", false, "the empty pattern has no known end"},
    {"<(", false, "an unbalanced group"},
};

TEST(BytePatternTest, RuleDecidesWhichPatternsRunOverBytes) {
    for (const RuleCase& c : kRuleCases) {
        EXPECT_EQ(RunsOverBytes(c.pattern), c.qualifies) << c.pattern << ": " << c.why;
    }
}

// The rule rests on the decoding: a byte sequence never decodes to an ASCII
// character but "?" and its own ASCII bytes, and no character it decodes to
// is a letter's other case beyond ASCII (as the Kelvin sign is k's, or the
// long s is s's, to the engine that ignores case over all of Unicode).
TEST(BytePatternTest, DecodingMakesNoOtherAsciiCharacter) {
    const platform::Regex letter(u"[a-z]", {.ignoreCase = true});
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const Text bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string units = platform::Cp936ToUtf16(bytes);
            ASSERT_FALSE(units.empty());
            const char16_t first = units[0];
            EXPECT_TRUE(first >= 0x80 || first == u'?') << std::hex << lead << " " << trail;
            if (first >= 0x80) {
                const auto found = letter.FindAll(std::u16string(1, first));
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(found->Count(), 0u) << std::hex << lead << " " << trail << ": U+" << unsigned(first);
            }
            // A second unit is the trail byte on its own.
            if (units.size() == 2 && trail < 0x80) {
                EXPECT_EQ(units[1], trail);
            }
            EXPECT_LE(units.size(), 2u);
        }
    }
}

// Everything a caller of the matcher can read from a run.
struct Readings {
    bool produced;
    int count;
    int groups;
    std::vector<Text> texts;
    std::vector<int> positions;
    std::optional<Text> replaced;
    Text pattern;
    bool operator==(const Readings&) const = default;
};

Readings Read(MatchRun& run) {
    Readings r{run.Produced(), run.Count(), run.GroupCount(), {}, {}, std::nullopt, run.Pattern()};
    for (int i = 0; i <= r.count + 1; ++i) {
        for (int g = -1; g <= r.groups + 1; ++g) {
            int position = -7;
            r.texts.push_back(run.Read(i, g, &position));
            r.positions.push_back(position);
            r.texts.push_back(run.Read(i, g, nullptr));
        }
    }
    r.replaced = run.Replace("[$1|$&]");
    return r;
}

const char* const kPatterns[] = {
    "<img class='detail_std detail_clickable' src='(.*?)' />",
    "'([^']*)'",
    "<(\\w+)>",
    "^(.*)$",
    "^(\\S+) +=(.*?)$",
    "=\"(\\S+)\"",
    "'(.+?)'",
    "<(\\w*)(\\d*)>",
    "<x.*$",
    "\\d+",
};

// GBK subjects whose double-byte characters hide ASCII-looking trail bytes
// next to the pattern's own letters, and bytes that form no character.
const Text kSubjects[] = {
    "",
    Picture("http://p/\xCD\xBC\xC6\xAC.jpg") + "\n" + Picture("a\xB0i\xB0m\xB0g b") + "\r\n",
    // The first element's "img" is one double-byte character and "mg".
    "<\xB0img class='detail_std detail_clickable' src='x' />" + Picture("2"),
    // A lead byte before "<" and before "'" is a character that failed.
    "\x81" + Picture("\xB0'\xB0") + "\x81'\xB0",
    "<IMG CLASS='DETAIL_STD DETAIL_CLICKABLE' SRC='\xB0s\xB0k' />" + Picture("x\n\xB0s"),
    // 0x80 is one character, 0xFF one, A2 A0 forms none; a lead byte at the end.
    "<ab>\x80<a\xB0k>\xFF<s\xA2\xA0>\n<\xB0s1>'\xCD\xBC'\n x =\"\xB0i\xCD\"\n<x\xB0m\n<x\xB0",
    "key =\xCD\xBC\xC6\xAC\n\xD6\xD0 = 1\n =\n\n'\n'<9>\xA1\xA1<_>",
    "\xB0"
    "1\xB0"
    "2'\xB0"
    "3 45'\x81"
    "6",
    // Trail bytes that spell the pattern's letters right after a lead byte.
    "\xB0src='\xB0"
    "a' \xB0<img\xB0>\xB0"
    "a'\xB0"
    "b'\n<\xB0"
    "a\xB0"
    "b>",
};

TEST(ByteRunTest, BothRunsGiveTheSameResults) {
    for (const char* pattern : kPatterns) {
        ASSERT_TRUE(RunsOverBytes(pattern)) << pattern;
        for (const Text& subject : kSubjects) {
            for (int options = 0; options < 8; ++options) {
                const platform::RegexOptions o{(options & 1) != 0, (options & 2) != 0, (options & 4) != 0};
                auto shared = std::make_shared<const Text>(subject);
                const std::unique_ptr<MatchRun> bytes = RunOverBytes(pattern, shared, o);
                const std::unique_ptr<MatchRun> units = RunOverUnits(pattern, subject, o);
                ASSERT_NE(bytes, nullptr) << pattern;
                EXPECT_TRUE(Read(*bytes) == Read(*units))
                    << pattern << " over " << testing::PrintToString(subject) << " options " << options;
            }
        }
    }
}

// A page of thousands of pictures among Chinese text, with trail bytes
// that read as the pattern's letters, the same both ways.
TEST(ByteRunTest, LargePageGivesTheSameResults) {
    Text page;
    for (int i = 0; i < 5000; ++i) {
        page += "<p>\xCD\xBC\xB0i\xB0m\xB0g " + std::to_string(i) + "</p>";
        page += Picture("http://p/" + std::to_string(i) + "\xCD\xBC.jpg");
        if (i % 7 == 0) page += "\n";
        if (i % 11 == 0) page += "\x81";
    }
    auto shared = std::make_shared<const Text>(page);
    const platform::RegexOptions defaults{true, true, true};
    const std::unique_ptr<MatchRun> bytes = RunOverBytes(kPicturePattern, shared, defaults);
    const std::unique_ptr<MatchRun> units = RunOverUnits(kPicturePattern, page, defaults);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->Count(), 5000);
    ASSERT_EQ(units->Count(), 5000);
    for (int i = 1; i <= 5000; i += 499) {
        int bytePosition = 0;
        int unitPosition = 0;
        EXPECT_EQ(bytes->Read(i, 1, &bytePosition), units->Read(i, 1, &unitPosition));
        EXPECT_EQ(bytePosition, unitPosition);
    }
}

}  // namespace
}  // namespace ardelon
