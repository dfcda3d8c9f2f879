// SPDX-License-Identifier: MIT
// Where the pieces of an http or https URL lie.
#include "platform/http/UrlSplit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/CodePage.h"

namespace ardelon::platform {
namespace {

// Runs SplitHttpUrl over a table and compares each piece as written, with no lowercasing or
// decoding. In every row front, path and extra joined together give the URL back, while host is a
// part of front.
TEST(UrlSplit, PiecesAsWritten) {
    const struct {
        std::u16string url;
        bool secure;
        const char16_t* front;
        const char16_t* host;
        const char16_t* path;
        const char16_t* extra;
    } cases[] = {
        {u"http://example.com/a/b?x=1#f", false, u"http://example.com", u"example.com", u"/a/b", u"?x=1#f"},
        {u"HTTPS://Example.com", true, u"HTTPS://Example.com", u"Example.com", u"", u""},
        {u"http://h:8080/p", false, u"http://h:8080", u"h", u"/p", u""},
        {u"http://user:pw@h:1/p", false, u"http://user:pw@h:1", u"h", u"/p", u""},
        {u"http://a@b@h/p", false, u"http://a@b@h", u"h", u"/p", u""},
        {u"http://[::1]:81/p", false, u"http://[::1]:81", u"[::1]", u"/p", u""},
        {u"http://[::1/p", false, u"http://[::1", u"[::1", u"/p", u""},
        {u"http://h?q/with/slash", false, u"http://h", u"h", u"", u"?q/with/slash"},
        {u"http://h#frag?x", false, u"http://h", u"h", u"", u"#frag?x"},
        {u"http://例子.测试/图片", false, u"http://例子.测试", u"例子.测试", u"/图片", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.url));
        auto pieces = SplitHttpUrl(c.url);
        // Must be an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(pieces.has_value());
        EXPECT_EQ(pieces->secure, c.secure);
        EXPECT_EQ(pieces->front, c.front);
        EXPECT_EQ(pieces->host, c.host);
        EXPECT_EQ(pieces->path, c.path);
        EXPECT_EQ(pieces->extra, c.extra);
    }
}

TEST(UrlSplit, OnlyHttpAndHttpsWithAHost) {
    // Refused for a missing or different scheme, a single slash, or an empty host, even where a
    // port or user is given.
    for (const char16_t* url : {u"", u"example.com/a", u"ftp://h/", u"httpx://h/", u"http:/h", u"http:///p",
                                u"http://:80/p", u"http://user@/p", u"https://?q"}) {
        SCOPED_TRACE(Utf16ToUtf8(url));
        EXPECT_FALSE(SplitHttpUrl(url).has_value());
    }
}

}  // namespace
}  // namespace ardelon::platform
