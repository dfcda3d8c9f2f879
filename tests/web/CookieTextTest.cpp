// SPDX-License-Identifier: MIT
// Cutting header lines and merging cookie lists. The quote marker "#引号" is
// written as its GBK bytes (`printf '#引号' | iconv -t CP936 | xxd`).
#include "web/CookieText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ardelon {
namespace {

// Runs the helpers that cut text out of header lines and merge cookie lists against tables of
// inputs and expected results. Cutting between markers comes first, then the merge of an earlier
// cookie list with new items, then the smaller steps on single items, separated parts and string
// arrays. The merge is checked through both of its arguments as well as its return value.
// Double-byte text is spelled as byte escapes, and the two macros are joined to neighbouring
// literals.
#define QUOTE_MARKER "#\xD2\xFD\xBA\xC5"
// Keep this a literal of its own. A hex escape takes in every hex digit that follows, so in
// FW_SPACE "b=2" the break between the literals is what stops the "b" from becoming part of the
// last escape.
#define FW_SPACE "\xA1\xA1"

// An empty result has two meanings a caller can't tell apart: a marker was not found, or nothing
// stood between the two. The right marker is looked for only after the left one, so ";a:b;" gives
// "b" although a ";" comes first.
TEST(TextBetween, MarkersStartAndCase) {
    struct Case {
        const char* why;
        std::string text;
        std::string left;
        std::string right;
        std::optional<int> start;
        // Unset and false both compare case exactly; true loosens both markers, so "</b>" ends the
        // text at "</B>".
        std::optional<bool> ignoreCase;
        std::string expected;
    };
    const Case cases[] = {
        {"header line keeps the leading space", "Set-Cookie: sid=abc; path=/", "Set-Cookie:", ";", std::nullopt,
         std::nullopt, " sid=abc"},
        {"left marker missing", "Set-Cookie: sid=abc;", "Cookie2:", ";", std::nullopt, std::nullopt, ""},
        {"right marker missing", "Set-Cookie: sid=abc", "Set-Cookie:", ";", std::nullopt, std::nullopt, ""},
        {"empty right marker", "Set-Cookie: sid=abc;", "Set-Cookie:", "", std::nullopt, std::nullopt, ""},
        {"right marker before the left one is not used", ";a:b;", ":", ";", std::nullopt, std::nullopt, "b"},
        {"first right marker after the left one", "x=(1)(2)", "(", ")", std::nullopt, std::nullopt, "1"},
        {"markers side by side", "ab", "a", "b", std::nullopt, std::nullopt, ""},
        {"left marker at the very end", "abc:", ":", ";", std::nullopt, std::nullopt, ""},
        {"empty left marker starts at the text", "abc;d", "", ";", std::nullopt, std::nullopt, "abc"},
        {"quote marker in both markers", "<img src=\"a.jpg\">", "src=" QUOTE_MARKER, QUOTE_MARKER, std::nullopt,
         std::nullopt, "a.jpg"},
        {"quote marker needs a real quote", "<img src=a.jpg>", "src=" QUOTE_MARKER, ">", std::nullopt, std::nullopt,
         ""},
        {"start skips earlier markers", "a[1]b[2]", "[", "]", 4, std::nullopt, "2"},
        {"start beyond the end", "a[1]", "[", "]", 9, std::nullopt, ""},
        {"case matters by default", "set-cookie: a=1;", "Set-Cookie:", ";", std::nullopt, std::nullopt, ""},
        {"case matters when ignoreCase is false", "set-cookie: a=1;", "Set-Cookie:", ";", std::nullopt, false, ""},
        {"ignoreCase", "set-cookie: a=1;", "Set-Cookie:", ";", std::nullopt, true, " a=1"},
        {"ignoreCase applies to the right marker", "<b>x</B>", "<b>", "</b>", std::nullopt, true, "x"},
        {"double-byte text between", "[\xD6\xD0]", "[", "]", std::nullopt, std::nullopt, "\xD6\xD0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
    }
}

// New items lead and drop out only when the whole item repeats, so "a=1; a=2" stays. Earlier items
// follow and drop out by name, so there "a=1; a=2" shrinks to "a=1". A new "sid=deleted" is left
// out of the list yet still removes an earlier "sid=1".
TEST(MergeCookies, NewItemsFirstDeletedAndRepeatsDropped) {
    struct Case {
        const char* why;
        std::string cookies;
        std::string newCookies;
        std::string merged;
        // The second argument comes back with its spaces removed but keeps repeats and deleted
        // items: "a=1; a=1" turns into "a=1;a=1".
        std::string newCookiesAfter;
    };
    const Case cases[] = {
        {"new value replaces, deleted cookie goes", "sid=1; lang=en", "sid=2; tmp=deleted", "sid=2; lang=en",
         "sid=2;tmp=deleted"},
        {"nothing new", "a=1", "", "a=1", ""},
        {"first of two earlier items with one name", "a=1; a=2", "", "a=1", ""},
        {"both empty", "", "", "", ""},
        {"exact repeats among new items go", "", "a=1; a=1", "a=1", "a=1;a=1"},
        {"new items with one name both stay", "", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
        {"inner space removed", "b=x y", "", "b=xy", ""},
        {"full-width spaces removed", "a=1;" FW_SPACE "b=2", "c" FW_SPACE "=3", "c=3; a=1; b=2", "c=3"},
        {"deleting removes the earlier value too", "sid=1; a=2", "sid=deleted", "a=2", "sid=deleted"},
        {"new items come first, earlier ones keep their order", "a=1;b=2", "c=3", "c=3; a=1; b=2", "c=3"},
        {"same item old and new appears once", "a=1", "a=1", "a=1", "a=1"},
        {"names are case-sensitive", "A=1", "a=2", "a=2; A=1", "a=2"},
        {"short item compared whole against =deleted", "deleted", "", "deleted", ""},
        {"=deleted must be the end", "a=deleted1", "", "a=deleted1", ""},
        {"trailing separator gives no empty item", "a=1;", "", "a=1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The call writes to both arguments, so each row works on its own copies and the table
        // stays constant.
        Text cookies = c.cookies;
        Text newCookies = c.newCookies;
        EXPECT_EQ(MergeCookies(cookies, newCookies), c.merged);
        EXPECT_EQ(cookies, c.merged);
        EXPECT_EQ(newCookies, c.newCookiesAfter);
    }
}

// Without "=" the whole item is the name, and "=v" has an empty name. Trimming covers plain and
// full-width spaces but leaves a tab in place.
TEST(CookieName, PartBeforeFirstEqualsTrimmed) {
    struct Case {
        std::string item;
        std::string name;
    };
    const Case cases[] = {
        {"sid = 1", "sid"}, {"flag", "flag"}, {"=v", ""}, {"", ""}, {" a=b=c", "a"}, {FW_SPACE "x" FW_SPACE "=1", "x"},
        {"\tx=1", "\tx"},
    };
    for (const Case& c : cases) EXPECT_EQ(CookieName(c.item), c.name) << c.item;
}

// List items are reduced to their trimmed names, so "lang = en" answers to "lang". The name asked
// for is not cut, so "sid=1" finds nothing.
TEST(HasCookieName, MatchesNamesExactly) {
    const TextArray list{"sid=1", "lang = en", "flag"};
    struct Case {
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {"sid", true}, {"lang", true}, {"flag", true}, {"Sid", false}, {"en", false}, {"sid=1", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasCookieName(list, c.name), c.found) << c.name;
    EXPECT_FALSE(HasCookieName(TextArray{}, ""));
    // An empty name matches only an item that has one, such as "=1".
    EXPECT_TRUE(HasCookieName(TextArray{"=1"}, ""));
}

// A trailing separator adds no empty part, while a leading one does: "; x; " becomes "; x".
TEST(DropRepeatedParts, KeepsFirstOfEachPart) {
    struct Case {
        std::string text;
        std::string separator;
        std::string expected;
    };
    const Case cases[] = {
        {"x; y; x", "; ", "x; y"}, {"", "; ", ""},     {"x; x; x", "; ", "x"}, {"a;b;a;c", ";", "a;b;c"},
        {"X; x", "; ", "X; x"},    {"x; ", "; ", "x"}, {"; x; ", "; ", "; x"}, {"x", "; ", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(DropRepeatedParts(c.text, c.separator), c.expected) << c.text;
}

// Positions count from one and a miss is -1, so a test against zero would not notice a miss. Of
// equal entries the first counts.
TEST(IndexInTextArray, OneBasedExactMatch) {
    struct Case {
        TextArray list;
        std::string text;
        int index;
    };
    const Case cases[] = {
        {{}, "a", -1},      {{"a"}, "A", -1},  {{"a"}, "a", 1}, {{"a", "b", "b"}, "b", 2},
        {{"", "a"}, "", 1}, {{"ab"}, "a", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(IndexInTextArray(c.list, c.text), c.index) << c.text;
}

}  // namespace
}  // namespace ardelon
