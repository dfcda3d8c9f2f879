// SPDX-License-Identifier: MIT
// The request layer under the page request: cracking URLs, and choosing a
// proxy from a named proxy list.
#include "platform/HttpRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestHttpServer.h"
#include "web/WideText.h"

namespace ardelon::platform {
namespace {

using test::Reply;
using test::TestHttpServer;

// Covers two steps below a page request: splitting a URL into its parts, and deciding whether a
// request goes through a proxy. The URL tests convert the text to wide characters, crack it, and
// convert the parts back for comparison. The proxy test sends real requests to a local server and
// reads from the recorded request which way each one came.
TEST(CrackUrl, PartsAsWritten) {
    struct Case {
        std::string url;
        bool secure;
        int port;
        std::string host;
        std::string path;
        std::string extra;
    };
    // The port falls back to 80 or 443 by scheme. The host keeps its letter case and its IPv6
    // brackets, while user name and password are left out. The extra part starts at whichever of
    // "?" and "#" comes first, so "#f?x" stays in one piece.
    const Case cases[] = {
        {"http://example.com", false, 80, "example.com", "", ""},
        {"https://example.com/p?q=1", true, 443, "example.com", "/p", "?q=1"},
        {"HTTP://Example.COM:8080/a/b#frag", false, 8080, "Example.COM", "/a/b", "#frag"},
        {"http://user:pw@host.test/p", false, 80, "host.test", "/p", ""},
        {"http://[::1]:81/x", false, 81, "[::1]", "/x", ""},
        {"http://h.test?x=1", false, 80, "h.test", "", "?x=1"},
        {"https://h.test#f?x", true, 443, "h.test", "", "#f?x"},
        // "中文.test/页" in GBK
        {"http://\xd6\xd0\xce\xc4.test/\xd2\xb3", false, 80, "\xd6\xd0\xce\xc4.test", "/\xd2\xb3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CrackedUrl parts;
        // The parts are compared only after a successful crack, so a failure here ends the test.
        ASSERT_TRUE(CrackUrl(TextToWide(c.url), parts));
        EXPECT_EQ(parts.secure, c.secure);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(WideToText(parts.host), c.host);
        EXPECT_EQ(WideToText(parts.path), c.path);
        EXPECT_EQ(WideToText(parts.extraInfo), c.extra);
    }
}

// Both slashes and a host are required, and a port must be a number no higher than 65535, which
// rules out 99999.
TEST(CrackUrl, RejectsWhatIsNoHttpUrl) {
    const std::string urls[] = {"",
                                "ftp://h.test/",
                                "file:///etc/passwd",
                                "javascript:alert(1)",
                                "h.test/p",
                                "http:/h.test/",
                                "http://",
                                "http://h.test:99999/",
                                "http://h.test:x/"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        CrackedUrl parts;
        EXPECT_FALSE(CrackUrl(TextToWide(url), parts));
    }
}

// A named proxy list: entries with a scheme serve only that scheme.
TEST(HttpRequest, ProxyListEntryForTheRequestsScheme) {
    TestHttpServer server;
    server.Route("/p", Reply::Page("ok"));
    const std::string proxy = server.HostPort();
    struct Case {
        std::string list;
        bool viaProxy;
    };
    // An entry for another scheme is passed over, not used as a fallback: with only "https=" the
    // plain request goes direct, and in the mixed list the second entry serves it.
    const Case cases[] = {
        {"", false},
        {proxy, true},
        {"http=" + proxy, true},
        {"https=" + proxy, false},
        {"https=127.0.0.1:9; http=" + proxy, true},
        {"http://" + proxy, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        HttpRequest request;
        // These calls build on one another in this order, so the first failure stops the test.
        ASSERT_TRUE(request.OpenSession(TextToWide(c.list)));
        ASSERT_TRUE(request.Connect(TextToWide("127.0.0.1"), server.Port()));
        ASSERT_TRUE(request.OpenRequest(TextToWide("GET"), TextToWide("/p"), false));
        ASSERT_TRUE(request.SendRequest({}));
        ASSERT_TRUE(request.ReceiveResponse());
        // One server plays both proxy and target, so the reply is the same either way. The request
        // line tells them apart: a proxy is sent the full URL, a direct server only the path.
        EXPECT_EQ(server.LastRequest().target, c.viaProxy ? server.Url("/p") : "/p");
    }
}

}  // namespace
}  // namespace ardelon::platform
