// SPDX-License-Identifier: MIT
// A page body handed over to be decoded gives the same text as one that is
// read and copied, whether it is taken over as it is or decoded.
#include <gtest/gtest.h>

#include <string>

#include "album/PageText.h"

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageText copied = DecodePage(std::string_view(c.body), c.headers);
        const PageText taken = DecodePage(Text(c.body), c.headers);
        EXPECT_EQ(taken.text.bytes, c.utf8);
        EXPECT_EQ(copied.text.bytes, c.utf8);
        EXPECT_EQ(taken.encoding, copied.encoding);
    }
}

}  // namespace
}  // namespace ardelon
