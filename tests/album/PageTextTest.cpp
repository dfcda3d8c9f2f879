// SPDX-License-Identifier: MIT
// A page body handed over to be decoded gives the same text as one that is
// read and copied, whether it is taken over as it is or decoded; a pattern
// runs over a decoded text without checking it again, and over any other
// text only after a check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "album/PageText.h"
#include "album/PicturePattern.h"

namespace ardelon {
namespace {

// The UTF-8 texts from Python: body.decode(codec) up to the first zero
// character, the byte order mark dropped.
TEST(PageTextTest, ATakenBodyDecodesAsACopiedOne) {
    struct Case {
        const char* what;
        std::string body;
        std::string headers;
        std::string utf8;
    };
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    const std::string utf8 = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
    const Case cases[] = {
        {"ASCII in GBK", "<img src='a.jpg' />", plain, "<img src='a.jpg' />"},
        {"ASCII up to a zero byte", std::string("ab\0cd", 5), plain, "ab"},
        {"Chinese in GBK", "\xD6\xD0\xCE\xC4", plain, "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
        {"UTF-8 as declared", "\xE4\xB8\xAD", utf8, "\xE4\xB8\xAD"},
        {"UTF-8 with its byte order mark",
         "\xEF\xBB\xBF"
         "ab",
         plain, "ab"},
        {"ill-formed UTF-8", "a\xFF", utf8, "a\xEF\xBF\xBD"},
        {"UTF-8 cut inside a character",
         "a\xE4\xB8"
         "b",
         utf8,
         "a\xEF\xBF\xBD"
         "b"},
        {"a GBK lead byte before a space", "a\x81 b", plain, "a\xEF\xBF\xBD b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageText copied = DecodePage(std::string_view(c.body), c.headers);
        const PageText taken = DecodePage(Text(c.body), c.headers);
        EXPECT_EQ(taken.text.bytes, c.utf8);
        EXPECT_EQ(copied.text.bytes, c.utf8);
        EXPECT_EQ(taken.encoding, copied.encoding);
        // Python's decoding is well-formed, and the text says so.
        EXPECT_TRUE(taken.Subject().wellFormed);
        EXPECT_TRUE(copied.Subject().wellFormed);
    }
}

// Bytes put into a page text by hand were never decoded: the pattern reads
// them only up to their first ill-formed byte, as it reads any text.
TEST(PageTextTest, ATextNotDecodedIsCheckedBeforeThePatternRuns) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> pieces;
    };
    const std::string img = "<img class='detail_std detail_clickable' src='";
    const Case cases[] = {
        {"well-formed", img + "a.jpg' />", {"a.jpg"}},
        {"an ill-formed byte inside the address", img + "a\xFF.jpg' />", {}},
        {"an ill-formed byte after the first address", img + "a.jpg' />\xC0" + img + "b.jpg' />", {"a.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageText page;
        page.text.bytes = c.bytes;
        EXPECT_FALSE(page.Subject().wellFormed);
        EXPECT_EQ(Utf8PicturePattern().Pieces(page.Subject()).pieces, c.pieces);
    }
}

}  // namespace
}  // namespace ardelon
