// SPDX-License-Identifier: MIT
// The request layer under the page request: cracking URLs, choosing a proxy
// from a named proxy list, and the announced body length.
#include "platform/http/HttpRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/text/WideBytes.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::platform {
namespace {

using test::Reply;
using test::TestHttpServer;

// Each URL goes from bytes to wide text, through CrackUrl, and its parts back to bytes, so host,
// path and extra are compared in the encoding the case was written in. The host keeps its letter
// case and the brackets of an IPv6 literal, while user name and password appear in no part.
TEST(CrackUrl, PartsAsWritten) {
    struct Case {
        std::string url;
        bool secure;
        // The port the URL names, otherwise the scheme's default: 80 for http, 443 for https.
        int port;
        std::string host;
        // Stays empty when the URL has no path; no "/" is filled in.
        std::string path;
        std::string extra;
    };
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
        ASSERT_TRUE(CrackUrl(TextToWide(c.url), parts));
        EXPECT_EQ(parts.secure, c.secure);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(WideToText(parts.host), c.host);
        EXPECT_EQ(WideToText(parts.path), c.path);
        EXPECT_EQ(WideToText(parts.extraInfo), c.extra);
    }
}

// Covers an empty string, schemes other than http and https, a missing scheme, a single slash, a
// missing host, a port above 65535 and a port that is not a number.
TEST(CrackUrl, RejectsWhatIsNoHttpUrl) {
    const std::string urls[] = {
        "",        "ftp://h.test/",        "file:///etc/passwd", "javascript:alert(1)", "h.test/p", "http:/h.test/",
        "http://", "http://h.test:99999/", "http://h.test:x/"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        CrackedUrl parts;
        EXPECT_FALSE(CrackUrl(TextToWide(url), parts));
    }
}

// A named proxy list: entries with a scheme serve only that scheme.
TEST(HttpRequest, ProxyListEntryForTheRequestsScheme) {
    // One server plays both origin and proxy, so a request arrives either way and only the form of
    // its target tells the routes apart.
    TestHttpServer server;
    server.Route("/p", Reply::Page("ok"));
    const std::string proxy = server.HostPort();
    struct Case {
        std::string list;
        bool viaProxy;
    };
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
        ASSERT_TRUE(request.OpenSession(TextToWide(c.list)));
        ASSERT_TRUE(request.Connect(TextToWide("127.0.0.1"), server.Port()));
        ASSERT_TRUE(request.OpenRequest(TextToWide("GET"), TextToWide("/p"), false));
        ASSERT_TRUE(request.SendRequest({}));
        ASSERT_TRUE(request.ReceiveResponse());
        // A client talking to a proxy puts the absolute URL in the request line, a direct one only
        // the path. With "https=" before the proxy, this plain http request finds no entry of its
        // own and goes direct, so "/p" is expected.
        EXPECT_EQ(server.LastRequest().target, c.viaProxy ? server.Url("/p") : "/p");
    }
}

// The announced body length, by which the page request sizes its buffer
// once: only a Content-Length announces one, and only after the response came.
TEST(HttpRequest, ContentLengthOnlyWhenAnnounced) {
    TestHttpServer server;
    server.Route("/length", Reply::Page(std::string(70000, 'x')));
    server.Route("/chunked", Reply::Chunked(std::string(70000, 'x'), 4096));
    server.Route("/empty", Reply::Make("HTTP/1.1 200 OK", {}, ""));
    struct Case {
        std::string path;
        bool announced;
        std::uint64_t length;
    };
    const Case cases[] = {{"/length", true, 70000}, {"/chunked", false, 0}, {"/empty", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request;
        // A value no case expects: the final comparison holds only if a query has overwritten it,
        // which for the chunked reply means that a failing query sets the length to 0.
        std::uint64_t length = 99;
        ASSERT_TRUE(request.OpenSession(TextToWide("")));
        ASSERT_TRUE(request.Connect(TextToWide("127.0.0.1"), server.Port()));
        ASSERT_TRUE(request.OpenRequest(TextToWide("GET"), TextToWide(c.path), false));
        EXPECT_FALSE(request.QueryContentLength(length));  // no response yet
        ASSERT_TRUE(request.SendRequest({}));
        ASSERT_TRUE(request.ReceiveResponse());
        // An empty body still announces a length of 0, so the return value, not the number, tells
        // it from a chunked reply.
        EXPECT_EQ(request.QueryContentLength(length), c.announced);
        EXPECT_EQ(length, c.length);
    }
}

}  // namespace
}  // namespace ardelon::platform
