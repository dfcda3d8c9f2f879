// SPDX-License-Identifier: MIT
// GBK bytes below come from iconv, e.g. `printf '图片' | iconv -t CP936 | xxd`:
// 中 D6 D0, 文 CE C4, 图片 CD BC C6 AC, #引号 23 D2 FD BA C5.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "match/PatternMatcher.h"

namespace ardelon {
namespace {

// Each test runs Create on a matcher and then reads the run back through counts, texts, byte
// positions and replacements. All reads refer to the latest Create, so tests assert its result
// before trusting what follows. Match and sub-match indices count from 1, positions from 0. Tables
// cover the options and the positions, where one row is one fresh matcher. The remaining tests use
// small hand-made subjects, except two that build subjects of 10 MB and about 50 MB to reach the
// engine's limits.
const Text kPicturePattern = "<img class='detail_std detail_clickable' src='(.*?)' />";
// The optional [^\w]? takes an opening quote, so the group starts at the name itself. For
// charset="gb2312" it takes the quote, and the group reads gb2312 and stops at the closing quote.
// The hyphen in [-\w] keeps a name such as big5-hkscs whole.
const Text kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

// Builds an element that kPicturePattern matches with the address as group 1. This holds while the
// address has no line feed, which . does not cross, and no "' />", where the lazy group would end
// early.
Text Picture(const Text& address) { return "<img class='detail_std detail_clickable' src='" + address + "' />"; }

TEST(PatternMatcherTest, FreshMatcherReadsAsEmpty) {
    PatternMatcher matcher;
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.PatternText(), "");
    // Without a run there is no subject to copy, so the result is empty and not the replacement
    // text.
    EXPECT_EQ(matcher.Replace(Text("x")), "");
    EXPECT_EQ(matcher.MatchText(1), "");
    EXPECT_EQ(matcher.SubMatchText(1, 1), "");
}

TEST(PatternMatcherTest, PicturePatternWithOptionsOmitted) {
    PatternMatcher matcher;
    // The first element counts although its tag is in capitals, because case is ignored by
    // default. The 4.jpg element has to stand last: (.*?) would run past its "'/>" to the next "'
    // />" on the same line and make a fourth match.
    const Text subject = "<IMG CLASS='detail_std detail_clickable' SRC='http://p/1.jpg' />\n" +
                         Picture("http://p/2.jpg") + Picture("http://p/2.jpg") +
                         // Other quoting or spacing does not count.
                         "<img class=\"detail_std detail_clickable\" src=\"http://p/3.jpg\" />" +
                         "<img class='detail_std detail_clickable' src='http://p/4.jpg'/>";
    ASSERT_TRUE(matcher.Create(kPicturePattern, subject));
    ASSERT_EQ(matcher.MatchCount(), 3);
    EXPECT_EQ(matcher.SubMatchText(1, 1), "http://p/1.jpg");
    EXPECT_EQ(matcher.SubMatchText(2, 1), "http://p/2.jpg");
    // The same address twice gives two matches; the matcher does not merge duplicates.
    EXPECT_EQ(matcher.SubMatchText(3, 1), "http://p/2.jpg");
    EXPECT_EQ(matcher.SubMatchCount(), 1);
    EXPECT_EQ(matcher.PatternText(), kPicturePattern);
}

// A std::nullopt here stands for an omitted option, so a row can tell "omitted" from "given as
// false".
struct OptionCase {
    const char* name;
    std::optional<bool> caseSensitive;
    std::optional<bool> multiline;
    std::optional<bool> global;
    int expectedCount;
};

// "^ab$" over three lines, one of them in capitals.
const OptionCase kOptionCases[] = {
    {"all omitted: either case, every line, all matches", std::nullopt, std::nullopt, std::nullopt, 3},
    {"given as their defaults", false, true, true, 3},
    {"case sensitive", true, std::nullopt, std::nullopt, 2},
    {"single line: ^ and $ only at the ends", std::nullopt, false, std::nullopt, 0},
    {"first match only", std::nullopt, std::nullopt, false, 1},
};

TEST(PatternMatcherTest, OptionsAndTheirDefaults) {
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.name);
        PatternMatcher matcher;
        // AB and both ab fill a line of their own and x does not, which makes 3. Respecting case
        // drops AB and leaves 2. With ^ and $ only at the ends, the text between them would have
        // to be the whole subject, so nothing matches.
        ASSERT_TRUE(matcher.Create("^ab$", "AB\nab\nx\nab", c.caseSensitive, c.multiline, c.global));
        EXPECT_EQ(matcher.MatchCount(), c.expectedCount);
    }
    PatternMatcher matcher;
    // The table passes std::nullopt explicitly, while this call leaves the arguments out. AB can
    // be match 1 only if case is ignored and $ also holds before a line feed.
    ASSERT_TRUE(matcher.Create("^ab$", "AB\nab"));
    EXPECT_EQ(matcher.MatchText(1), "AB");
}

TEST(PatternMatcherTest, NoMatchIsASuccessfulRun) {
    PatternMatcher matcher;
    // True means that the pattern was accepted and run, not that something was found. Callers have
    // to look at MatchCount for that.
    EXPECT_TRUE(matcher.Create(kPicturePattern, "<p>no pictures</p>"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    // The pattern has one group, yet without a match the sub-match count is 0.
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.MatchText(1), "");
    EXPECT_TRUE(matcher.Create("a", ""));
    EXPECT_EQ(matcher.MatchCount(), 0);
}

TEST(PatternMatcherTest, RejectedPatternFailsAndDropsTheEarlierRun) {
    PatternMatcher matcher;
    // Three matches with a group come first, so that anything left over from this run would show
    // in the reads after the rejected pattern.
    ASSERT_TRUE(matcher.Create("(a)", "aaa"));
    ASSERT_EQ(matcher.MatchCount(), 3);

    EXPECT_FALSE(matcher.Create("(a", "aaa"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.MatchText(1), "");
    EXPECT_EQ(matcher.SubMatchText(1, 1), "");
    EXPECT_EQ(matcher.Replace(Text("x")), "");
    EXPECT_EQ(matcher.PatternText(), "(a");  // the pattern is still held
}

TEST(PatternMatcherTest, SecondCreateReplacesTheMatches) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create("(\\d)", "1 2 3"));
    ASSERT_EQ(matcher.MatchCount(), 3);
    ASSERT_TRUE(matcher.Create("x(\\d)", "x7"));
    EXPECT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.MatchText(1), "x7");
    EXPECT_EQ(matcher.SubMatchText(1, 1), "7");
    // Index 2 was valid in the first run, where it read "2". Empty text shows that the second run
    // replaced the matches instead of overwriting only the first.
    EXPECT_EQ(matcher.MatchText(2), "");
    EXPECT_EQ(matcher.PatternText(), "x(\\d)");
}

TEST(PatternMatcherTest, QuoteMarkerStandsForADoubleQuote) {
    // The marker is five bytes, "#" and two double-byte characters. A hex escape takes in every
    // hex digit that follows it, so these literals work only because "(" and "q" are not hex
    // digits; an address starting with a to f would need a split literal.
    const Text pattern = "src=\x23\xD2\xFD\xBA\xC5(.*?)\x23\xD2\xFD\xBA\xC5";
    const Text quoted = "<a src=\"p.jpg\">";
    const Text literal = "<a src=\x23\xD2\xFD\xBA\xC5q.jpg\x23\xD2\xFD\xBA\xC5>";

    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create(pattern, quoted, std::nullopt, std::nullopt, std::nullopt, true));
    ASSERT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.SubMatchText(1, 1), "p.jpg");
    // PatternText gives the pattern after the marker was replaced, not the text passed to Create.
    EXPECT_EQ(matcher.PatternText(), "src=\"(.*?)\"");

    // Omitted or false: the marker is matched as written.
    ASSERT_TRUE(matcher.Create(pattern, quoted));
    // The pattern still asks for the five marker bytes, but the subject has a plain double quote
    // in their place.
    EXPECT_EQ(matcher.MatchCount(), 0);
    ASSERT_TRUE(matcher.Create(pattern, literal, std::nullopt, std::nullopt, std::nullopt, false));
    ASSERT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.SubMatchText(1, 1), "q.jpg");
}

TEST(PatternMatcherTest, IndicesOutsideTheRunGiveEmptyTexts) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create("(\\w)(\\w)", "ab cd"));
    ASSERT_EQ(matcher.MatchCount(), 2);
    ASSERT_EQ(matcher.SubMatchCount(), 2);
    // Two matches make 3 the first index past the end. INT_MIN is there because taking 1 from it
    // before a range check would overflow.
    for (int index : {0, -1, 3, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(matcher.MatchText(index), "");
        EXPECT_EQ(matcher.SubMatchText(index, 1), "");
    }
    // Sub-match 0 is not the whole match here, unlike group 0 in many regex interfaces; it reads
    // as empty.
    for (int sub : {0, -1, 3}) {
        SCOPED_TRACE(sub);
        EXPECT_EQ(matcher.SubMatchText(1, sub), "");
    }
    EXPECT_EQ(matcher.MatchText(2), "cd");
    EXPECT_EQ(matcher.SubMatchText(2, 2), "d");
}

TEST(PatternMatcherTest, GroupThatTookNoPartIsEmpty) {
    PatternMatcher matcher;
    // Groups keep their numbers when an alternative is not taken: group 1 is empty and "b" stays
    // in group 2, and the count is still 2.
    ASSERT_TRUE(matcher.Create("(a)|(b)", "b"));
    EXPECT_EQ(matcher.SubMatchCount(), 2);
    EXPECT_EQ(matcher.SubMatchText(1, 1), "");
    EXPECT_EQ(matcher.SubMatchText(1, 2), "b");
}

// Texts go through UTF-16: a double-byte character is one character to the
// pattern and comes back as its two bytes.
TEST(PatternMatcherTest, DoubleByteTextsCrossIntact) {
    PatternMatcher matcher;
    // The group's single . has to take both CE and C4. Matching byte by byte would give CE alone.
    ASSERT_TRUE(matcher.Create("\xCD\xBC\xC6\xAC(.)", "\xD6\xD0\xCD\xBC\xC6\xAC\xCE\xC4"));
    ASSERT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.MatchText(1), "\xCD\xBC\xC6\xAC\xCE\xC4");
    EXPECT_EQ(matcher.SubMatchText(1, 1), "\xCE\xC4");

    ASSERT_TRUE(matcher.Create("^.$", "\xD6\xD0"));
    EXPECT_EQ(matcher.MatchCount(), 1);
}

// A picture element that misses the pattern only at its end ("'/>" for
// "' />"), before 10 MB without a line feed: that one attempt runs out of
// steps and is skipped, and the matches before and after it stay.
TEST(PatternMatcherTest, AnAttemptThatRunsOutOfStepsLosesNoOtherMatch) {
    const Text pattern = "<img class='detail_std detail_clickable' src='(.*?)' />";
    auto element = [](const Text& address) {
        return "<img class='detail_std detail_clickable' src='" + address + "' />";
    };
    // The line feed after the filler keeps the bad element from matching: without it, (.*?) could
    // reach the "' />" of 3.jpg and swallow that element.
    const Text subject = element("1.jpg") + "\n" + element("2.jpg") + " " +
                         "<img class='detail_std detail_clickable' src='bad.jpg'/>" + Text(10 * 1024 * 1024, 'x') +
                         "\n" + element("3.jpg") + "\n";
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create(pattern, subject));
    ASSERT_EQ(matcher.MatchCount(), 3);
    EXPECT_EQ(matcher.SubMatchText(1, 1), "1.jpg");
    EXPECT_EQ(matcher.SubMatchText(2, 1), "2.jpg");
    EXPECT_EQ(matcher.SubMatchText(3, 1), "3.jpg");
}

struct PositionCase {
    const char* name;
    Text pattern;
    std::optional<bool> caseSensitive;
    Text subject;
    int matchIndex;
    int subIndex;  // 0 reads the whole match
    Text expectedText;
    int expectedPosition;
};

// A double-byte character is one UTF-16 unit but two bytes, so the two indices drift apart. In the
// row mixed with ASCII, <b> starts at unit 4 and at byte 2 + 1 + 2 + 2 = 7. In the sub-match row,
// val starts at 2 + 1 + 4 = 7, after the character, the space and "key=".
const PositionCase kPositionCases[] = {
    {"single-byte subject: the UTF-16 index", "b+", std::nullopt, "aabbb", 1, 0, "bbb", 2},
    {"after one double-byte character", "<b>", std::nullopt, "\xD6\xD0<b>", 1, 0, "<b>", 2},
    {"after two double-byte characters", "<b>", std::nullopt, "\xD6\xD0\xCE\xC4<b>", 1, 0, "<b>", 4},
    {"after three, mixed with ASCII", "<b>", std::nullopt, "\xD6\xD0x\xCE\xC4\xD6\xD0<b>", 1, 0, "<b>", 7},
    {"second match", "<(b)>", std::nullopt, "<b>\xD6\xD0<b>", 2, 0, "<b>", 5},
    {"sub-match searched from its match", "key=(\\w+)", std::nullopt, "\xD6\xD0 key=val", 1, 1, "val", 7},
    // The search ignores case when the matcher does, so it can stop at an
    // earlier text that differs only in case ("a" before "A" here).
    {"search ignoring case", "A", std::nullopt, "\xD6\xD0\xD6\xD0xyaA", 2, 0, "A", 6},
    {"search with case", "A", true, "\xD6\xD0\xD6\xD0xyaA", 1, 0, "A", 7},
    // 0x80 is one byte, the euro sign U+20AC: the match right after it is at byte 1.
    {"after the one-byte euro sign", "a", std::nullopt,
     "\x80"
     "abc",
     1, 0, "a", 1},
    {"after euro signs and a double-byte character", "<b>", std::nullopt, "\x80\x80\xD6\xD0<b>", 1, 0, "<b>", 4},
    {"after the private-use byte FF", "b", std::nullopt,
     "\xFF"
     "b",
     1, 0, "b", 1},
};

TEST(PatternMatcherTest, PositionCountsBytesOfTheSubject) {
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(c.name);
        PatternMatcher matcher;
        ASSERT_TRUE(matcher.Create(c.pattern, c.subject, c.caseSensitive));
        // No row expects -100, so a read that leaves the position unset fails.
        int position = -100;
        // The choice is made here because SubMatchText gives an empty text for sub-match 0.
        const Text text = c.subIndex == 0 ? matcher.MatchText(c.matchIndex, &position)
                                          : matcher.SubMatchText(c.matchIndex, c.subIndex, &position);
        EXPECT_EQ(text, c.expectedText);
        EXPECT_EQ(position, c.expectedPosition);
    }
}

TEST(PatternMatcherTest, ReplaceUsesTheRunsOptions) {
    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create("\\d", "a1B2"));
    // Without an argument the matches are deleted.
    EXPECT_EQ(matcher.Replace(), "aB");
    // The expected text is split before B, which would otherwise be read as another digit of the
    // \xC4 escape.
    EXPECT_EQ(matcher.Replace(Text("\xCE\xC4")),
              "a\xCE\xC4"
              "B\xCE\xC4");

    ASSERT_TRUE(matcher.Create("(\\w+)=(\\w+)", "k=v;X=y"));
    EXPECT_EQ(matcher.Replace(Text("$2=$1")), "v=k;y=X");

    ASSERT_TRUE(matcher.Create("b", "abAB", std::nullopt, std::nullopt, false));
    // Only the first b is replaced. The later B would match too, as case is ignored, but the run
    // was limited to one match.
    EXPECT_EQ(matcher.Replace(Text("-")), "a-AB");
}

TEST(PatternMatcherTest, CharsetPatternReadsTheDeclaredCharacterSet) {
    struct Case {
        Text page;
        Text expected;  // empty: no declaration seen
    };
    const Case cases[] = {
        {"<head><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", "UTF-8"},
        {"<meta charset=\"gb2312\" />", "gb2312"},
        {"<meta charset=big5-hkscs>", "big5-hkscs"},
        {"<meta\ncontent=\"text/html; charset=utf-8\">", ""},  // the tag spans a line break
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        PatternMatcher matcher;
        ASSERT_TRUE(matcher.Create(kCharsetPattern, c.page));
        // A page without a match gives an empty sub-match, so the one comparison also covers the
        // row that expects none. There .+? cannot cross the line feed after "<meta".
        EXPECT_EQ(matcher.SubMatchText(1, 1), c.expected);
    }
}

// A page of about 50 MB: every picture must be found, and the run must not
// run out of stack, also over an unclosed element followed by megabytes
// without a line break.
TEST(PatternMatcherTest, LargePageFindsEveryPicture) {
    const Text filler = "<div class='row'>\xCD\xBC\xC6\xAC \xD6\xD0\xCE\xC4 filler text</div>\n";
    Text page;
    // 45 MB, one more row and the 5 MB tail fit in 52 MB, so the page does not grow by copying.
    page.reserve(52 * 1024 * 1024);
    int pictures = 0;
    while (page.size() < 45 * 1024 * 1024) {
        page += filler;
        // Numbering starts at 1, so picture n is also match n, and the final value of the counter
        // is the expected match count.
        page += Picture("http://p.example/" + std::to_string(++pictures) + ".jpg");
        page += '\n';
    }
    // This opening has no "' />" and no line feed after it, so (.*?) scans the whole tail in vain.
    // It must neither add a match nor cost the earlier ones.
    page += "<img class='detail_std detail_clickable' src='";
    page.append(5 * 1024 * 1024, 'x');

    PatternMatcher matcher;
    ASSERT_TRUE(matcher.Create(kPicturePattern, page));
    ASSERT_EQ(matcher.MatchCount(), pictures);
    EXPECT_EQ(matcher.SubMatchText(1, 1), "http://p.example/1.jpg");
    EXPECT_EQ(matcher.SubMatchText(pictures, 1), "http://p.example/" + std::to_string(pictures) + ".jpg");
}

}  // namespace
}  // namespace ardelon
