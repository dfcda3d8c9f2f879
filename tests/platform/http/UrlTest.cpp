// SPDX-License-Identifier: MIT
// One parser of http and https addresses: its pieces, what it refuses, the
// wire form and resolving a reference against a base.
#include "platform/http/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ardelon::platform {
namespace {

TEST(Url, PiecesAsWritten) {
    struct Case {
        std::string url;
        bool secure;
        const char* writtenHost;
        const char* host;  // lower case
        int port;
        bool explicitPort;
        const char* path;  // "/" also when none is written
        bool pathWritten;
        const char* query;  // nullptr: no "?"
        const char* fragment;
        bool user;
        bool password;
    };
    const Case cases[] = {
        {"http://example.com", false, "example.com", "example.com", 80, false, "/", false, nullptr, "", false, false},
        {"http://example.com/a/b?x=1#f", false, "example.com", "example.com", 80, false, "/a/b", true, "x=1", "f",
         false, false},
        {"HTTPS://Example.com", true, "Example.com", "example.com", 443, false, "/", false, nullptr, "", false, false},
        {"HTTPS://WWW.Example.COM/Album/12", true, "WWW.Example.COM", "www.example.com", 443, false, "/Album/12", true,
         nullptr, "", false, false},
        {"http://h:8080/p", false, "h", "h", 8080, true, "/p", true, nullptr, "", false, false},
        {"https://h:443/p", true, "h", "h", 443, true, "/p", true, nullptr, "", false, false},
        {"http://example.com:8080/a/b/?id=3#top", false, "example.com", "example.com", 8080, true, "/a/b/", true,
         "id=3", "top", false, false},
        {"http://user:pw@h:1/p", false, "h", "h", 1, true, "/p", true, nullptr, "", true, true},
        {"http://user@h/p", false, "h", "h", 80, false, "/p", true, nullptr, "", true, false},
        // Credentials never become part of the host; the last "@" ends them.
        {"http://a@b@h/p", false, "h", "h", 80, false, "/p", true, nullptr, "", true, false},
        {"http://user:p@ss@example.com/x", false, "example.com", "example.com", 80, false, "/x", true, nullptr, "",
         true, true},
        {"http://[::1]:81/p", false, "[::1]", "[::1]", 81, true, "/p", true, nullptr, "", false, false},
        {"http://[FE80::1]/p", false, "[FE80::1]", "[fe80::1]", 80, false, "/p", true, nullptr, "", false, false},
        // A query or fragment right after the host: no path is written.
        {"http://example.com?id=3", false, "example.com", "example.com", 80, false, "/", false, "id=3", "", false,
         false},
        {"http://h?q/with/slash", false, "h", "h", 80, false, "/", false, "q/with/slash", "", false, false},
        {"http://h#frag?x", false, "h", "h", 80, false, "/", false, nullptr, "frag?x", false, false},
        {"http://h/p?", false, "h", "h", 80, false, "/p", true, "", "", false, false},
        // Nothing decoded, no dot segment removed, spaces and non-ASCII as written.
        {"http://h/100%25/./a/../b c", false, "h", "h", 80, false, "/100%25/./a/../b c", true, nullptr, "", false,
         false},
        {"http://例子.测试/图片?图", false, "例子.测试", "例子.测试", 80, false, "/图片", true, "图", "", false, false},
        // Control characters, which the parser would refuse, go out encoded anyway.
        {"http://h/a\tb", false, "h", "h", 80, false, "/a%09b", true, nullptr, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<Url> url = Url::Parse(c.url);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->Secure(), c.secure);
        EXPECT_EQ(url->Scheme(), c.secure ? "https" : "http");
        EXPECT_EQ(url->WrittenHost(), c.writtenHost);
        EXPECT_EQ(url->Host(), c.host);
        EXPECT_EQ(url->Port(), c.port);
        EXPECT_EQ(url->HasExplicitPort(), c.explicitPort);
        EXPECT_EQ(url->Path(), c.path);
        EXPECT_EQ(url->PathWritten(), c.pathWritten);
        EXPECT_EQ(url->HasQuery(), c.query != nullptr);
        EXPECT_EQ(url->Query(), c.query ? c.query : "");
        EXPECT_EQ(url->Fragment(), c.fragment);
        EXPECT_EQ(url->HasUser(), c.user);
        EXPECT_EQ(url->HasPassword(), c.password);
    }
}

TEST(Url, OnlyAbsoluteHttpAndHttpsWithAHost) {
    for (const char* url :
         {"", "example.com/a", "/relative/x.jpg", "//h/p", "ftp://h/", "httpx://h/", "file:///etc/passwd",
          "javascript:alert(1)", "http:/h", "http:///p", "http://", "http://:80/p", "http://user@/p", "https://?q",
          "http://h:99999/", "http://h:0/", "http://h:x/", "http://[::1/p", "http://a b/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Url::Parse(url).has_value());
    }
}

// The host name in its ASCII form (from `python3 -c "print('中文'.encode('idna'))"`:
// xn--fiq228c), never percent-encoded; the user part, the port and the rest as
// EncodeForUrl makes them.
TEST(Url, WireFormGetsAnAsciiHostAndAnEncodedRest) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"http://\xe4\xb8\xad\xe6\x96\x87.localhost:8080/\xe4\xb8\xad.jpg",
         "http://xn--fiq228c.localhost:8080/%E4%B8%AD.jpg"},
        {"https://\xe4\xb8\xad\xe6\x96\x87.cn/a b?x=\xe4\xb8\xad", "https://xn--fiq228c.cn/a%20b?x=%E4%B8%AD"},
        {"http://us er@\xe4\xb8\xad\xe6\x96\x87.cn:81/p", "http://us%20er@xn--fiq228c.cn:81/p"},
        {"http://[::1]:8080/a b", "http://[::1]:8080/a%20b"},
        {"http://example.com", "http://example.com"},
        {"http://\xe4\xb8\xad\xe6\x96\x87.cn#\xe4\xb8\xad", "http://xn--fiq228c.cn#%E4%B8%AD"},
        {"HTTP://Example.COM?q", "http://Example.COM?q"},
        {"http://a@b:pw@h/p", "http://a%40b:pw@h/p"},
        {"http://h/\"<x>\"`{y}`/100%25", "http://h/%22%3Cx%3E%22%60%7By%7D%60/100%25"},
        // A port that is the scheme's own is left out, another scheme's
        // stays: what node's `new URL(address).href` gives for each.
        {"http://h:80/a.jpg", "http://h/a.jpg"},
        {"https://h:443/p?q", "https://h/p?q"},
        {"http://u:pw@h:080/p", "http://u:pw@h/p"},
        {"http://[::1]:80/p", "http://[::1]/p"},
        {"http://h:443/p", "http://h:443/p"},
        {"https://h:80/p", "https://h:80/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::optional<Url> url = Url::Parse(c.in);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->Wire(), c.out);
    }
}

// The examples of RFC 3986, 5.4, against its base. Expected values are what
// Python 3.11's urllib.parse.urljoin gives for each (run by hand, written in).
TEST(Url, ResolvesReferencesAsUrljoinDoes) {
    const std::optional<Url> base = Url::Parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base.has_value());
    struct Case {
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"//other.test:81/y", "http://other.test:81/y"},
        {"https://other.test/x?a=%20", "https://other.test/x?a=%20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::optional<Url> resolved = base->Resolve(c.reference);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->Wire(), c.resolved);
    }
}

// Where urljoin keeps what a browser changes: the browser drops the base's
// fragment for an empty reference, writes an empty path of a host as "/",
// drops spaces at the ends and line breaks inside, and sends the address
// percent-encoded. Another scheme gives no http address.
TEST(Url, ResolvesReferencesAsABrowserSendsThem) {
    const std::optional<Url> base = Url::Parse("http://a/b/c/d;p?q#f");
    ASSERT_TRUE(base.has_value());
    struct Case {
        const char* reference;
        const char* resolved;  // nullptr: none
    };
    const Case cases[] = {
        {"", "http://a/b/c/d;p?q"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"//g", "http://g/"},
        {" \tg\n ", "http://a/b/c/g"},
        {"x\r\ny.jpg", "http://a/b/c/xy.jpg"},
        {"my picture.jpg", "http://a/b/c/my%20picture.jpg"},
        {"/\xe4\xb8\xad.jpg?\xe4\xb8\xad", "http://a/%E4%B8%AD.jpg?%E4%B8%AD"},
        {"//\xe4\xb8\xad\xe6\x96\x87.cn/p", "http://xn--fiq228c.cn/p"},
        {"g:h", nullptr},
        {"ftp://h/x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"//[::1/p", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::optional<Url> resolved = base->Resolve(c.reference);
        ASSERT_EQ(resolved.has_value(), c.resolved != nullptr);
        if (resolved) {
            EXPECT_EQ(resolved->Wire(), c.resolved);
        }
    }
}

// A Referer keeps no user name, password or fragment of the address, and
// writes its path: the rules of the WHATWG Referrer Policy ("strip url for use
// as a referrer"). Expected values are what curl 7.88.1 sent as its automatic
// Referer after a redirect from each address (`curl -L --referer ';auto'
// URL`, run by hand against a loopback listener, written in).
TEST(Url, ReferrerKeepsNoCredentialsAndNoFragment) {
    struct Case {
        const char* address;
        const char* referrer;
    };
    const Case cases[] = {
        {"http://user:pw@127.0.0.1:8080/album/1?x=1#frag", "http://127.0.0.1:8080/album/1?x=1"},
        {"http://user@127.0.0.1:8080?q#f", "http://127.0.0.1:8080/?q"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://us%20er:p%40ss@127.0.0.1:8080/a%20b/%E4%B8%AD#x", "http://127.0.0.1:8080/a%20b/%E4%B8%AD"},
        // Every "@" of the user part goes with it.
        {"https://a@b:c@d@h/p", "https://h/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<Url> url = Url::Parse(c.address);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->Referrer(), c.referrer);
    }
}

// An address named in a message or a trace loses only its user part, up to
// the last "@" of the authority as Parse reads it: also an address Parse
// refuses, of another scheme or with no scheme (a proxy as HOST:PORT).
TEST(Url, WithoutCredentialsDropsTheUserPartOfAnyAddress) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"http://user:pw@h/p?q#f", "http://h/p?q#f"},
        {"HTTP://u@Example.COM:81", "HTTP://Example.COM:81"},
        {"http://a@b:c@d@h/x@y?m@n#o@p", "http://h/x@y?m@n#o@p"},
        {"http://u:pw@h:99999/", "http://h:99999/"},
        {"http://u:pw@h/\x1b]0;t\x07", "http://h/\x1b]0;t\x07"},
        {"ftp://u:pw@h/f", "ftp://h/f"},
        {"//u:pw@h/p", "//h/p"},
        {"u:pw@proxy.test:3128", "proxy.test:3128"},
        {"u:pw@h/p@q", "h/p@q"},
        // Nothing to drop: as written, byte for byte.
        {"http://h/a b/\xe4\xb8\xad?x=@", "http://h/a b/\xe4\xb8\xad?x=@"},
        {"http://h?u@v", "http://h?u@v"},
        {"http://h#u:p@v", "http://h#u:p@v"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WithoutCredentials(c.text), c.shown);
    }
}

}  // namespace
}  // namespace ardelon::platform
