// SPDX-License-Identifier: MIT
// The page request against the loopback test server: what goes over the wire,
// what comes back in each output, and the numbered failures. Expected GBK
// bytes are written as hex escapes taken from `printf '...' | iconv -t CP936 | xxd`.
#include "web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/PendingEvents.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// The numbered failure texts as GBK bytes.
#define TEXT_701 "701 \xbd\xe2\xce\xf6URL\xb5\xd8\xd6\xb7\xca\xa7\xb0\xdc!"
// Reported when a caller's extra header line has no colon to end its name; the server has received
// no request by then.
#define TEXT_710 "710 \xc9\xe8\xd6\xc3\xd0\xad\xd2\xe9\xcd\xb7\xca\xa7\xb0\xdc!"
// Reported when the exchange itself fails, as when a TLS handshake reaches a server that only
// speaks plain HTTP.
#define TEXT_711 "711 \xb7\xa2\xcb\xcd\xc7\xeb\xc7\xf3\xca\xa7\xb0\xdc!"
// "获取到" in GBK.
#define GBK_WORD "\xbb\xf1\xc8\xa1\xb5\xbd"
// "获取到" in UTF-8.
#define UTF8_WORD "\xe8\x8e\xb7\xe5\x8f\x96\xe5\x88\xb0"

// The default lines, without their CR LF, declared in the order in which they go out. The tests
// compare that order as well as the text, so a changed or moved default has to be changed in the
// expected lists below too.
const std::string kUserAgent = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const std::string kAccept = "Accept: text/html, application/xhtml+xml, */*";
const std::string kAcceptEncoding = "Accept-Encoding: gbk, GB2312";
const std::string kAcceptLanguage = "Accept-Language: zh-cn";
// A default for requests without a body as well, so a plain GET carries it.
const std::string kContentType = "Content-Type: application/x-www-form-urlencoded";
const std::string kCacheControl = "Cache-Control: no-cache";

// Every output of one call, filled beforehand so that an untouched one shows.
struct Outputs {
    // Starts empty, unlike its neighbours, because the routine appends to it: a marker text would
    // stay in front of the cookies and spoil the comparisons.
    Text newCookies;
    Text responseHeaders = "untouched";
    Text location = "untouched";
    Text statusText = "untouched";
    ByteSet responseBody = {'u'};

    // The options point into this object, so it has to outlive the call and stay where it is.
    // `cookies` is not set here, since a supplied cookie text changes what is sent; tests that
    // need it set it themselves.
    WebRequestOptions Options() {
        WebRequestOptions options;
        options.newCookies = &newCookies;
        options.responseHeaders = &responseHeaders;
        options.location = &location;
        options.statusText = &statusText;
        options.responseBody = &responseBody;
        return options;
    }
    // The raw bytes as a string, so that they can be compared with a page or with a literal.
    std::string Body() const { return std::string(responseBody.begin(), responseBody.end()); }
    // Only `statusText` changed, as on every numbered failure.
    void ExpectOnlyStatusChanged() const {
        // `statusText` is not looked at here; the caller compares it with the failure text it
        // expects.
        EXPECT_EQ(newCookies, "");
        EXPECT_EQ(responseHeaders, "untouched");
        EXPECT_EQ(location, "untouched");
        EXPECT_EQ(Body(), "u");
    }
};

// The header lines of a request after its request line and Host line.
std::vector<std::string> HeaderLinesAfterHost(const ReceivedRequest& request) {
    // Turns the head into separate lines, so that a test can compare names, spelling, values and
    // order in one step.
    std::vector<std::string> lines;
    std::string head = request.Head();
    // Steps over the request line and its CR LF. For "GET / HTTP/1.1\r\nHost: a\r\n" the find
    // gives 14, so the first header line starts at 16.
    std::size_t start = head.find("\r\n") + 2;
    while (start < head.size()) {
        // Relies on each line of the head ending in CR LF. Without one, `end` would be npos and
        // `end + 2` would wrap round to 1, sending the loop back into the request line.
        std::size_t end = head.find("\r\n", start);
        lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
    // The Host value holds the server's port, which the expected lists cannot know beforehand.
    // Only a leading Host line is dropped; one further down stays in the list and fails the
    // comparison.
    if (!lines.empty() && lines.front().rfind("Host: ", 0) == 0) lines.erase(lines.begin());
    return lines;
}

class WebRequestTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so routes and the request count start afresh.
    // The exact counts expected below depend on that.
    TestHttpServer server;
};

// Compares the raw bytes of the request, so an added line, another order or a different spelling
// of a name fails, not just a wrong value.
TEST_F(WebRequestTest, AllOptionsOmittedSendsExactlyTheDefaultHeaderBlock) {
    server.Route("/album", Reply::Page("<p>ok</p>"));
    Text page = WebRequest(server.Url("/album"));
    EXPECT_EQ(page, "<p>ok</p>");
    ASSERT_EQ(server.RequestCount(), 1u);
    // Nothing of libcurl's own: no Accept: */*, no Expect, no Pragma.
    EXPECT_EQ(server.LastRequest().raw,
              "GET /album HTTP/1.1\r\n"
              "Host: " +
                  server.HostPort() + "\r\n" + kUserAgent + "\r\n" + kAccept + "\r\n" + kAcceptEncoding + "\r\n" +
                  kAcceptLanguage + "\r\n" + kContentType + "\r\n" + kCacheControl + "\r\n\r\n");
}

// Two rules meet here. A default is left out if its search text occurs anywhere in the caller's
// lines, even inside another name or a value; what is left is then merged by name without regard
// to case. So "content-type: text/plain" misses the first rule but falls under the second, and
// keeps its spelling and place while taking the default's value.
TEST_F(WebRequestTest, CallerLinesSuppressOrReplaceDefaults) {
    // `expected` is the complete list after the Host line, in sending order: the caller's lines
    // come first, then the defaults that remain, then the cookies.
    struct Case {
        const char* why;
        std::optional<Text> extraHeaders;
        std::optional<Text> cookies;
        std::vector<std::string> expected;
    };
    // Lines of one name are merged the way add-and-replace merges them: one
    // line stays, where the name first appeared, with the value of the last.
    const Case cases[] = {
        {"user-agent in lower case suppresses the default",
         "user-agent: X",
         std::nullopt,
         {"user-agent: X", kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"content-type in lower case does not, and the default then replaces its value",
         "content-type: text/plain",
         std::nullopt,
         {"content-type: application/x-www-form-urlencoded", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage,
          kCacheControl}},
        {"Content-Type exactly suppresses the default",
         "Content-Type: text/plain",
         std::nullopt,
         {"Content-Type: text/plain", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl}},
        {"\"Accept: \" inside X-Accept suppresses Accept",
         "X-Accept: 1",
         std::nullopt,
         {"X-Accept: 1", kUserAgent, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"a search text inside a value counts too",
         "X-Note: accept-language: en",
         std::nullopt,
         {"X-Note: accept-language: en", kUserAgent, kAccept, kAcceptEncoding, kContentType, kCacheControl}},
        {"cookies go last",
         std::nullopt,
         "sid=1; lang=en",
         {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl,
          "Cookie: sid=1; lang=en"}},
        {"a caller's Cookie line suppresses the cookies",
         "Cookie: a=1",
         "b=2",
         {"Cookie: a=1", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"cookies supplied empty send no Cookie line",
         std::nullopt,
         "",
         {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"a final CR LF of the caller's lines leaves an empty line, which is skipped",
         "Accept: text/plain\r\n",
         std::nullopt,
         {"Accept: text/plain", kUserAgent, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"a later line of a name replaces an earlier one",
         "X-Twice: 1\r\nx-twice: 2",
         std::nullopt,
         {"X-Twice: 2", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"the caller's own Pragma goes out",
         "Pragma: no-cache",
         std::nullopt,
         {"Pragma: no-cache", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
        {"a line with an empty value removes its name",
         "X-Gone: 1\r\nX-Gone:",
         std::nullopt,
         {kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kContentType, kCacheControl}},
    };
    server.Route("/", Reply::Page("ok"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Outputs out;
        WebRequestOptions options = out.Options();
        options.extraHeaders = c.extraHeaders;
        // The call writes merged cookies back through the pointer, so it gets a local copy and the
        // constant table stays as it is.
        Text cookies = c.cookies.value_or(Text());
        // Keeps "not supplied" apart from "supplied but empty": with no value the pointer is left
        // unset, while an empty text is passed on and must still produce no Cookie line.
        if (c.cookies) options.cookies = &cookies;
        EXPECT_EQ(WebRequest(server.Url("/"), options), "ok");
        EXPECT_EQ(HeaderLinesAfterHost(server.LastRequest()), c.expected);
    }
}

// Values 1, 2 and 3 choose POST, HEAD and PUT; an omitted method, 0 and numbers outside that range
// (4 and -1 here) give GET. The verb does not decide whether the body goes out, so the GET with
// "q=1" carries it too.
TEST_F(WebRequestTest, MethodPicksTheVerbAndTheBodyIsSentForEveryVerb) {
    struct Case {
        std::optional<int> method;
        std::optional<Text> postData;
        std::string verb;
        std::string page;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "GET", "answer"},
        {0, "q=1", "GET", "answer"},
        {1, "a=1&b=" GBK_WORD, "POST", "answer"},
        {1, std::nullopt, "POST", "answer"},
        {2, std::nullopt, "HEAD", ""},
        {3, "put body", "PUT", "answer"},
        {4, std::nullopt, "GET", "answer"},
        {-1, std::nullopt, "GET", "answer"},
    };
    server.Route("/m", Reply::Page("answer"));
    for (const Case& c : cases) {
        // The 99 only labels an omitted method in the trace; it is never passed to the call.
        SCOPED_TRACE(c.verb + " " + std::to_string(c.method.value_or(99)));
        Outputs out;
        WebRequestOptions options = out.Options();
        options.method = c.method;
        options.postData = c.postData;
        // For HEAD the page is empty although the route has a body, while the status is still "200
        // OK".
        EXPECT_EQ(WebRequest(server.Url("/m"), options), c.page);
        EXPECT_EQ(out.statusText, "200 OK");
        ReceivedRequest request = server.LastRequest();
        EXPECT_EQ(request.method, c.verb);
        EXPECT_EQ(request.body, c.postData.value_or(Text()));
        // The length counts bytes, not characters: "a=1&b=" and the three GBK characters make 6 +
        // 6 = 12. Without post data the test leaves open whether the line is sent.
        if (c.postData) {
            EXPECT_EQ(request.Header("Content-Length"), std::to_string(c.postData->size()));
        }
        EXPECT_EQ(request.HeaderCount("Content-Type"), 1u);
        EXPECT_EQ(request.HeaderCount("Expect"), 0u);
    }
}

TEST_F(WebRequestTest, LargeBodyIsSentWithoutExpectAndReceivedWhole) {
    // The route sends the body back, so one call checks a large transfer in both directions.
    server.Route("/big", [](const ReceivedRequest& request) { return Reply::Page(request.body); });
    // At 3 MiB the body is well past the size at which libcurl would by itself announce it with
    // "Expect: 100-continue" and wait for an answer.
    Text body(3 * 1024 * 1024, 'x');
    // Marks every 997th byte with a varying letter, 'a' at 0, 'j' at 997 (997 % 26 is 9), 's' at
    // 1994. A lost or displaced block would go unnoticed in a run of plain 'x'.
    for (std::size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('a' + i % 26);
    Outputs out;
    WebRequestOptions options = out.Options();
    options.method = 1;
    options.postData = body;
    EXPECT_EQ(WebRequest(server.Url("/big"), options), body);
    EXPECT_EQ(out.Body(), body);
    EXPECT_EQ(server.LastRequest().HeaderCount("Expect"), 0u);
}

TEST_F(WebRequestTest, ObjectNameFollowsThePathRule) {
    struct Case {
        std::string suffix;
        std::string target;
    };
    // A query straight after the host is dropped with the missing path, so "?x=1" asks for "/".
    // Dot segments go out as written, though libcurl folds them by default. GBK bytes are turned
    // into UTF-8 before they are escaped, which is why 6 bytes become 9 escapes.
    const Case cases[] = {
        {"", "/"},
        {"?x=1", "/"},
        {"/", "/"},
        {"/p?q=1", "/p?q=1"},
        {"/a/../b/./c", "/a/../b/./c"},
        // A fragment is never sent, deliberately: no server expects one and
        // no browser sends one, though the object name handed over has it.
        {"/p?q=1#part", "/p?q=1"},
        {"/p#frag", "/p"},
        {"/#frag", "/"},
        {"/p?q=1#a#b", "/p?q=1"},
        {"/" GBK_WORD ".html", "/%E8%8E%B7%E5%8F%96%E5%88%B0.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        Outputs out;
        // The URL is joined by hand because a suffix may be empty or begin with "?" instead of a
        // slash.
        WebRequest("http://" + server.HostPort() + c.suffix, out.Options());
        EXPECT_EQ(server.LastRequest().target, c.target);
        // No route is set in this test, so 404 is the normal answer and shows that the request
        // completed.
        EXPECT_EQ(out.statusText, "404 Not Found");
    }
}

TEST_F(WebRequestTest, HttpsUrlIsSentSecure) {
    // The plain server sees a TLS handshake, not a request line.
    Outputs out;
    EXPECT_EQ(WebRequest("https://" + server.HostPort() + "/p?q=1", out.Options()), "");
    EXPECT_EQ(out.statusText, TEXT_711);
    out.ExpectOnlyStatusChanged();
    // The count must be 1: the secure request reached the server, and no second attempt in plain
    // HTTP followed the failure.
    ASSERT_EQ(server.RequestCount(), 1u);
    ReceivedRequest hello = server.LastRequest();
    EXPECT_EQ(hello.method, "");
    ASSERT_GE(hello.raw.size(), 2u);
    // A TLS record starts with its type, 0x16 for a handshake, and then the major version byte
    // 0x03.
    EXPECT_EQ(hello.raw.substr(0, 2), "\x16\x03");
}

// An empty password counts as a missing one. In the cases without both values the request still
// goes out and is answered, just without an Authorization line.
TEST_F(WebRequestTest, ServerCredentialsOnlyWithUserAndPassword) {
    struct Case {
        std::optional<Text> user;
        std::optional<Text> password;
        std::string authorization;
    };
    // `printf 'user:secret' | base64`
    const Case cases[] = {
        {"user", "secret", "Basic dXNlcjpzZWNyZXQ="},
        {"user", std::nullopt, ""},
        {"user", "", ""},
        {std::nullopt, "secret", ""},
    };
    server.Route("/", Reply::Page("ok"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authorization);
        WebRequestOptions options;
        options.user = c.user;
        options.password = c.password;
        EXPECT_EQ(WebRequest(server.Url("/"), options), "ok");
        EXPECT_EQ(server.LastRequest().Header("Authorization"), c.authorization);
    }
}

TEST_F(WebRequestTest, EnvironmentProxyIsIgnored) {
    server.Route("/", Reply::Page("direct"));
    // Both spellings are set because programs and libraries differ in which one they read. A
    // request that went through this address would not bring back "direct".
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
    Text page = WebRequest(server.Url("/"));
    // Removed before the checks, so that the variables do not reach later tests in the same
    // process.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    EXPECT_EQ(page, "direct");
    // A proxy would be sent the full URL as the target; the bare path shows that the server was
    // addressed directly.
    EXPECT_EQ(server.LastRequest().target, "/");
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndOnlyTheFinalHeadersKept) {
    server.Route("/start", Reply::Redirect("/next", "HTTP/1.1 302 Found", "moved"));
    server.Route("/next", Reply::Make("HTTP/1.1 200 OK", {"X-Final: yes"}, "final"));
    Outputs out;
    EXPECT_EQ(WebRequest(server.Url("/start"), out.Options()), "final");
    EXPECT_EQ(out.statusText, "200 OK");
    // The 302 response leaves nothing behind here. The text keeps a CR LF after its last line but
    // not the empty line that ends the head; the length 5 is that of "final".
    EXPECT_EQ(out.responseHeaders, "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 5\r\n");
    // The Location line belonged to the response that was followed, so the output is not written
    // at all, not even cleared.
    EXPECT_EQ(out.location, "untouched");
    EXPECT_EQ(out.Body(), "final");
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.LastRequest().target, "/next");
}

TEST_F(WebRequestTest, NoRedirectHandsBackTheRedirectResponse) {
    server.Route("/start", Reply::Redirect("/next", "HTTP/1.1 302 Found", "this moved"));
    Outputs out;
    WebRequestOptions options = out.Options();
    options.noRedirect = true;
    EXPECT_EQ(WebRequest(server.Url("/start"), options), "this moved");
    EXPECT_EQ(out.statusText, "302 Found");
    // With the redirect not followed, the 302 is the final response and its Location value is
    // handed over as the server wrote it, not resolved to a full URL.
    EXPECT_EQ(out.location, "/next");
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(WebRequestTest, SetCookieLinesGiveNewCookiesAndOneSpelling) {
    server.Route("/c", Reply::Make("HTTP/1.1 200 OK", {"Set-Cookie: sid=abc; path=/", "set-cookie: lang=cn"}, "ok"));
    Outputs out;
    EXPECT_EQ(WebRequest(server.Url("/c"), out.Options()), "ok");
    // Just the name and value of each cookie are taken, joined by "; "; attributes such as
    // "path=/" are dropped.
    EXPECT_EQ(out.newCookies, "sid=abc; lang=cn");
    // The header text keeps the attributes, but the name of the second line is changed from
    // "set-cookie" to "Set-Cookie".
    EXPECT_EQ(out.responseHeaders,
              "HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/\r\nSet-Cookie: lang=cn\r\nContent-Length: 2\r\n");
}

TEST_F(WebRequestTest, NewCookiesOfTheCallerAreNeverCut) {
    struct Case {
        std::vector<std::string> headers;
        std::string before;
        std::string after;
    };
    // Without Set-Cookie lines the caller's text must come back at full length, with no trailing
    // characters trimmed as if they were a separator. In the last case the "; " before the new
    // cookie is the caller's own.
    const Case cases[] = {
        {{}, "", ""},
        {{}, "keep=1; x=2", "keep=1; x=2"},
        // The routine appends to what the caller put there.
        {{"Set-Cookie: sid=abc"}, "keep=1; ", "keep=1; sid=abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Setting the route again replaces the reply of the previous case.
        server.Route("/c", Reply::Make("HTTP/1.1 200 OK", c.headers, "ok"));
        Outputs out;
        out.newCookies = c.before;
        WebRequest(server.Url("/c"), out.Options());
        EXPECT_EQ(out.newCookies, c.after);
    }
}

TEST_F(WebRequestTest, SuppliedCookiesAreMergedEvenWhenEmpty) {
    server.Route("/c", Reply::Make("HTTP/1.1 200 OK", {"Set-Cookie: sid=new; path=/"}, "ok"));
    struct Case {
        std::optional<Text> cookies;
        std::string sent;
        std::string merged;
    };
    // The old cookies are sent first and merged afterwards: `sid` takes its new value in place and
    // `theme` stays. A supplied empty text is filled as well, so the caller can pass the same
    // variable to the next request.
    const Case cases[] = {
        {"sid=old; theme=dark", "sid=old; theme=dark", "sid=new; theme=dark"},
        {"", "", "sid=new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.cookies);
        Outputs out;
        Text cookies = *c.cookies;
        WebRequestOptions options = out.Options();
        options.cookies = &cookies;
        EXPECT_EQ(WebRequest(server.Url("/c"), options), "ok");
        EXPECT_EQ(server.LastRequest().Header("Cookie"), c.sent);
        EXPECT_EQ(cookies, c.merged);
        // Holds only what this response set; the untouched `theme` cookie appears in the merged
        // text alone.
        EXPECT_EQ(out.newCookies, "sid=new");
    }
}

TEST_F(WebRequestTest, LocationTakesTheLastLocationLine) {
    // The name is matched whole and without regard to case, so X-Location does not count and the
    // last of the two real lines wins. With status 200 there is no redirect to follow, so the
    // value is reported without `noRedirect`.
    server.Route("/l", Reply::Raw("HTTP/1.1 200 OK\r\nlocation: /first\r\nX-Location: /no\r\n"
                                  "LOCATION: /second\r\nContent-Length: 0\r\n\r\n"));
    Outputs out;
    WebRequest(server.Url("/l"), out.Options());
    EXPECT_EQ(out.location, "/second");
}

TEST_F(WebRequestTest, RawHeadersAreThoseOfTheFinalResponseWithCrLfLines) {
    struct Case {
        const char* why;
        std::string raw;
        std::string headers;
        std::string page;
    };
    // The replies are raw, so the status line, line ends and body framing are exactly those
    // written here. The second and third cases cover a server with bare LF and one that marks the
    // end of the body by closing the connection.
    const Case cases[] = {
        {"an interim 100 response is left out",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", "ok"},
        {"bare LF line ends become CR LF", "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nok",
         "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n", "ok"},
        {"HTTP/1.0 and a body that ends with the connection", "HTTP/1.0 203 Partial Info\r\n\r\nto the end",
         "HTTP/1.0 203 Partial Info\r\n", "to the end"},
        {"chunk trailers are no headers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-Trailer: t\r\n\r\n",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.Route("/h", Reply::Raw(c.raw));
        Outputs out;
        EXPECT_EQ(WebRequest(server.Url("/h"), out.Options()), c.page);
        EXPECT_EQ(out.responseHeaders, c.headers);
    }
}

TEST_F(WebRequestTest, ChunkedBodyArrivesWhole) {
    std::string body;
    // Counting numbers, 23890 bytes in all, so that a lost, repeated or swapped piece changes the
    // text.
    for (int i = 0; i < 5000; ++i) body += std::to_string(i) + ",";
    server.Route("/chunked", Reply::Chunked(body, 777));
    Outputs out;
    EXPECT_EQ(WebRequest(server.Url("/chunked"), out.Options()), body);
    EXPECT_EQ(out.Body(), body);
}

TEST_F(WebRequestTest, DeclaredCharsetDecidesTheRedecoding) {
    struct Case {
        const char* why;
        std::string body;
        std::string page;
    };
    // As long as the part of the page that is searched, so the declaration behind it begins just
    // outside.
    const std::string padding(1024, ' ');
    // The byte 0xff is not valid GBK and works as a probe: it survives where the page is left
    // alone and becomes "?" where it is re-decoded. That separates lower-case "gbk" from "GBK",
    // since the valid word after it looks the same either way.
    const Case cases[] = {
        {"utf-8 is re-decoded", "<meta charset=utf-8>" UTF8_WORD, "<meta charset=utf-8>" GBK_WORD},
        {"a quote before the name",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset='utf-8'\">" UTF8_WORD,
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset='utf-8'\">" GBK_WORD},
        {"a character GBK lacks becomes ?", "<meta charset=utf-8>\xf0\x9f\x98\x80!", "<meta charset=utf-8>?!"},
        {"gbk is kept as it came", "<meta charset=gbk>\xff" GBK_WORD, "<meta charset=gbk>\xff" GBK_WORD},
        {"gb2312 is kept as it came", "<meta charset=gb2312>\xff", "<meta charset=gb2312>\xff"},
        {"GBK in capitals is re-decoded", "<meta charset=GBK>\xff" GBK_WORD, "<meta charset=GBK>?" GBK_WORD},
        {"no declaration", "<p>" UTF8_WORD "</p>", "<p>" UTF8_WORD "</p>"},
        {"a declaration past the first 1024 bytes is not seen", padding + "<meta charset=utf-8>" UTF8_WORD,
         padding + "<meta charset=utf-8>" UTF8_WORD},
        {"a tag across a line break is not seen", "<meta\r\ncharset=utf-8>" UTF8_WORD,
         "<meta\r\ncharset=utf-8>" UTF8_WORD},
        {"an unknown character set leaves the page", "<meta charset=x-none>" UTF8_WORD,
         "<meta charset=x-none>" UTF8_WORD},
        {"the first declaration counts", "<meta charset=utf-8><meta charset=gbk>" UTF8_WORD,
         "<meta charset=utf-8><meta charset=gbk>" GBK_WORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.Route("/page", Reply::Page(c.body));
        Outputs out;
        EXPECT_EQ(WebRequest(server.Url("/page"), out.Options()), c.page);
        // Re-decoding changes only the returned page; `responseBody` keeps the bytes as they came,
        // in each case.
        EXPECT_EQ(out.Body(), c.body);
    }
}

TEST_F(WebRequestTest, LargeUtf8PageIsRedecodedWhole) {
    std::string body = "<html><head><meta charset=\"utf-8\"></head><body>";
    std::string expected = body;
    // 9 bytes go in and 6 come out per round, about 9 MB and 6 MB in total. With three-byte
    // characters, a conversion done in blocks would sooner or later cut through one, and that
    // would show here.
    for (int i = 0; i < 1000000; ++i) {
        body += UTF8_WORD;
        expected += GBK_WORD;
    }
    server.Route("/big", Reply::Page(body));
    EXPECT_EQ(WebRequest(server.Url("/big")), expected);
}

TEST_F(WebRequestTest, UrlsThatCannotBeCrackedGive701) {
    // In order: nothing at all, another scheme, no scheme, an empty host twice, a scheme without
    // "//", and an IPv6 bracket that is not closed.
    const std::string urls[] = {
        "", "ftp://127.0.0.1/file", "127.0.0.1/page", "http://", "http:///path", "mailto:a@b.c", "http://[::1/"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        Outputs out;
        EXPECT_EQ(WebRequest(url, out.Options()), "");
        EXPECT_EQ(out.statusText, TEXT_701);
        out.ExpectOnlyStatusChanged();
    }
}

TEST_F(WebRequestTest, HeaderLineWithoutNameGives710) {
    Outputs out;
    WebRequestOptions options = out.Options();
    options.extraHeaders = "no colon here";
    EXPECT_EQ(WebRequest(server.Url("/"), options), "");
    EXPECT_EQ(out.statusText, TEXT_710);
    out.ExpectOnlyStatusChanged();
    // The header lines are checked before anything is sent, so a bad one costs no request.
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Pending events: after each header line, after the character-set step (twice)
// and on leaving; on a failure as the failure table says.
TEST_F(WebRequestTest, PendingEventsAtTheNamedPoints) {
    int calls = 0;
    // The handler holds a reference to the local counter, so it has to be uninstalled before the
    // test returns.
    platform::InstallPendingEventsHandler([&calls] { ++calls; });
    server.Route("/e", Reply::Make("HTTP/1.1 200 OK", {"A: 1", "B: 2"}, "ok"));
    WebRequest(server.Url("/e"));
    const int afterSuccess = calls;
    WebRequest("");
    const int afterUrlFailure = calls - afterSuccess;
    platform::InstallPendingEventsHandler(nullptr);
    // The status line counts as a header line: with "A: 1", "B: 2" and the Content-Length added to
    // the reply that makes four. The other three are the two calls after the character-set step
    // and the one on leaving.
    EXPECT_EQ(afterSuccess, 4 + 3);  // four header lines
    EXPECT_EQ(afterUrlFailure, 1);
}

// A page that keeps the request waiting: each turn of the wait keeps the
// window alive, on the thread that installed the handler only, and the wait
// adds no point at which pending events are processed.
TEST_F(WebRequestTest, AWaitKeepsTheWindowAliveButProcessesNoPendingEvents) {
    Reply drip;
    // The length is given by hand and must match the three one-byte pieces sent below.
    drip.headers = {"A: 1", "B: 2", "Content-Length: 3"};
    drip.stream = [](const Reply::Send& send, const Reply::Pause& pause) {
        for (const char* piece : {"o", "k", "!"}) {
            // Stops as soon as sending or pausing reports false, so the stream does not go on once
            // the other side is gone.
            if (!send(piece) || !pause(std::chrono::milliseconds(150))) return;
        }
    };
    server.Route("/drip", drip);
    int pending = 0;
    int alive = 0;
    platform::InstallPendingEventsHandler([&pending] { ++pending; });
    platform::InstallKeepWindowAliveHandler([&alive] { ++alive; });
    EXPECT_EQ(WebRequest(server.Url("/drip")), "ok!");
    // Taken before the second request, so that calls made by the other thread show up as a
    // difference.
    const int pendingHere = pending;
    const int aliveHere = alive;
    // Both handlers are still installed during this request; that is what makes the unchanged
    // counters below meaningful. It is joined before they are read.
    std::thread([this] { EXPECT_EQ(WebRequest(server.Url("/drip")), "ok!"); }).join();
    platform::InstallKeepWindowAliveHandler(nullptr);
    platform::InstallPendingEventsHandler(nullptr);
    EXPECT_EQ(pendingHere, 4 + 3);  // four header lines, as without a wait
    // The number of turns depends on timing, so only their presence is checked.
    EXPECT_GT(aliveHere, 0);
    EXPECT_EQ(pending, pendingHere) << "a handler ran on another thread";
    EXPECT_EQ(alive, aliveHere) << "a handler ran on another thread";
}

TEST_F(WebRequestTest, NestedRequestInsideEventsDoesNotDisturbTheOuterOne) {
    server.Route("/outer", Reply::Make("HTTP/1.1 200 OK", {"Set-Cookie: outer=1"}, "outer page"));
    server.Route("/inner", Reply::Make("HTTP/1.1 201 Created", {"Set-Cookie: inner=1"}, "inner page"));
    bool nested = false;
    Text innerPage;
    Outputs inner;
    platform::InstallPendingEventsHandler([&] {
        if (nested) return;
        // Set before the inner request starts, because that request processes events too and would
        // otherwise nest again without end.
        nested = true;
        // Runs while the outer call is still at work, at the first point where it processes
        // events. Separate outputs for the two calls let any mixing of status, cookies or page
        // show.
        innerPage = WebRequest(server.Url("/inner"), inner.Options());
    });
    Outputs outer;
    Text outerPage = WebRequest(server.Url("/outer"), outer.Options());
    platform::InstallPendingEventsHandler(nullptr);
    EXPECT_EQ(outerPage, "outer page");
    EXPECT_EQ(outer.statusText, "200 OK");
    EXPECT_EQ(outer.newCookies, "outer=1");
    EXPECT_EQ(innerPage, "inner page");
    EXPECT_EQ(inner.statusText, "201 Created");
    EXPECT_EQ(inner.newCookies, "inner=1");
}

TEST_F(WebRequestTest, RequestsOnSeveralThreadsStayApart) {
    server.Route("/t", [](const ReceivedRequest& request) { return Reply::Page("echo " + request.target); });
    std::vector<std::thread> threads;
    // One slot per thread, so no two threads write to the same element; the totals are checked on
    // the main thread after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                // Each call has a target of its own, such as "/t?2-3", so an answer that reached
                // the wrong thread would not match.
                std::string target = "/t?" + std::to_string(t) + "-" + std::to_string(i);
                if (WebRequest(server.Url(target)) != "echo " + target) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    // Four threads with five requests each: none was dropped or sent twice.
    EXPECT_EQ(server.RequestCount(), 20u);
}

}  // namespace
}  // namespace ardelon
