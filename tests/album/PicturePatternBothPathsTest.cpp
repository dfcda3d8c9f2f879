// SPDX-License-Identifier: MIT
// The picture pattern means the same on both paths: over a page's GBK text
// with the window's matcher, and over the same page decoded into UTF-8 with
// the terminal's. For pages whose characters all fit code page 936, both must
// find the same addresses, in the same order, the same number of times; a
// change to either matcher's options or to either decoder that makes them
// drift fails here.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "album/AlbumTexts.h"
#include "album/PageText.h"
#include "album/PicturePattern.h"
#include "match/PatternMatcher.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The window's addresses of `gbkPage`, in UTF-8 for the comparison.
std::vector<std::string> WindowAddresses(const Text& gbkPage) {
    PatternMatcher matcher;
    matcher.Create(texts::PicturePattern(), gbkPage);
    std::vector<std::string> addresses;
    for (int i = 1; i <= matcher.MatchCount(); ++i)
        addresses.push_back(platform::Cp936ToUtf8(matcher.SubMatchText(i, 1)));
    return addresses;
}

// The terminal's: the page decoded as it came (no declaration: GBK), then matched.
std::vector<std::string> TerminalAddresses(const Text& gbkPage) {
    const PageText page = DecodePage(gbkPage, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n");
    return Utf8PicturePattern().Pieces(page.Subject()).pieces;
}

// Pages of the picture pattern's edge cases, GBK bytes written out (from
// `printf '中文' | iconv -t CP936 | xxd`: 中文 D6D0 CEC4, full-width ？ A3BF),
// with the number of pictures the window's analysis finds on each.
struct HandCase {
    const char* page;
    int count;
};
const HandCase kHandCases[] = {
    {"<img class='detail_std detail_clickable' src='a.jpg' />\n"
     "<img class='detail_std detail_clickable' src='b.jpg' />",
     2},
    {"<IMG CLASS='DETAIL_STD DETAIL_CLICKABLE' SRC='Up.JPG' />", 1},     // letter case ignored
    {"<img class=\"detail_std detail_clickable\" src=\"a.jpg\" />", 0},  // double quotes
    {"<img class='detail_std detail_clickable' src='a.jpg'/>", 0},       // no space before the slash
    {"<img src='a.jpg' class='detail_std detail_clickable' />", 0},      // other attribute order
    {"<img class='detail_std detail_clickable' src='same.jpg' />"
     "<img class='detail_std detail_clickable' src='same.jpg' />",
     2},                                                               // repeats count
    {"<img class='detail_std detail_clickable' src='' />", 1},         // an empty address counts
    {"<img class='detail_std detail_clickable' src='a\n.jpg' />", 0},  // "." stops at a line feed
    {"<img class='detail_std detail_clickable' src='a\r.jpg' />", 1},  // but not at a carriage return
    {"<img class='detail_std detail_clickable' src='\xD6\xD0\xCE\xC4.jpg' />", 1},
    {"<img class='detail_std detail_clickable' src='\xA3\xBF\x80.jpg' />", 1},  // ？ and the euro sign
    {"<img class='detail_std detail_clickable' src='x' /> />' />", 1},          // lazy: the first end
    {"\xD6\xD0<img class='detail_std detail_clickable' src='a' />\xCE\xC4", 1},
};

TEST(PicturePatternBothPathsTest, ThePatternsEdgeCasesGiveTheSameAddressesOnBothPaths) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.page);
        const std::vector<std::string> window = WindowAddresses(c.page);
        EXPECT_EQ(static_cast<int>(window.size()), c.count);
        EXPECT_EQ(TerminalAddresses(c.page), window);
    }
}

// Pages put together from pieces of the pattern, its near misses and GBK
// characters (among them ones whose second byte is an ASCII letter or "\",
// 95 5C and 81 41), in a fixed pseudo-random order: the same pages every run.
TEST(PicturePatternBothPathsTest, GeneratedPagesGiveTheSameAddressesOnBothPaths) {
    const std::vector<std::string> pieces = {
        "<img class='detail_std detail_clickable' src='",
        "<IMG Class='Detail_Std Detail_Clickable' SRC='",
        "' />",
        "'/>",
        "\" />",
        "'",
        " ",
        "\n",
        "\r\n",
        "a.jpg",
        "http://h/p/",
        "?x=1&y=2",
        "\xD6\xD0\xCE\xC4",
        "\x95\x5C",
        "\x81\x41",
        "\xA3\xBF",
        "\x80",
        "<img class='detail_std detail_clickable' src='q.jpg' />",
    };
    std::mt19937 random(28);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 16);
    int found = 0;
    for (int k = 0; k < 600; ++k) {
        std::string page;
        for (int n = length(random); n > 0; --n) page += pieces[piece(random)];
        SCOPED_TRACE(page);
        const std::vector<std::string> window = WindowAddresses(page);
        found += window.empty() ? 0 : 1;
        EXPECT_EQ(TerminalAddresses(page), window);
    }
    // The pages exercise matches, not only misses.
    EXPECT_GT(found, 100);
}

}  // namespace
}  // namespace ardelon
