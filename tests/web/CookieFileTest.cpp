// SPDX-License-Identifier: MIT
// The Netscape cookies-file reader and the choice of the cookies that go with
// a request. The cookies of the selection table are those that `curl -b FILE
// URL` sends for the same file and URLs (checked once against a listening
// socket), with two differences curl has from RFC 6265 and browsers: curl
// cuts a cookie path's final "/" (so /shop/cart/ matches /shop/cart), and it
// orders cookies of equal path length by name length instead of file order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "web/CookieFile.h"

namespace ardelon {
namespace {

// --- reading --------------------------------------------------------------

TEST(CookieFileTest, ReadsTheFieldsOfEachKindOfLine) {
    const std::string text =
        "# Netscape HTTP Cookie File\n"
        "# https://curl.se/docs/http-cookies.html\n"
        "\n"
        ".Example.com\tTRUE\t/\tFALSE\t0\tsid\tabc\n"
        "#HttpOnly_shop.example.com\tFALSE\t/cart\tTRUE\t1767225600\ttoken\tx y\r\n"
        "   \t \n"
        "host.test\tfalse\t/\tfalse\t12\tempty\n";
    std::string error;
    const auto cookies = ParseCookieFile(text, error);
    ASSERT_TRUE(cookies) << error;
    ASSERT_EQ(cookies->size(), 3u);

    const FileCookie& sid = (*cookies)[0];
    EXPECT_EQ(sid.domain, "example.com");  // lower case, leading dot gone
    EXPECT_TRUE(sid.includeSubdomains);
    EXPECT_EQ(sid.path, "/");
    EXPECT_FALSE(sid.secure);
    EXPECT_EQ(sid.expires, 0);
    EXPECT_EQ(sid.name, "sid");
    EXPECT_EQ(sid.value, "abc");
    EXPECT_FALSE(sid.httpOnly);

    const FileCookie& token = (*cookies)[1];
    EXPECT_EQ(token.domain, "shop.example.com");
    EXPECT_FALSE(token.includeSubdomains);
    EXPECT_EQ(token.path, "/cart");
    EXPECT_TRUE(token.secure);
    EXPECT_EQ(token.expires, 1767225600);
    EXPECT_EQ(token.value, "x y");  // the CR of CR LF is not part of the value
    EXPECT_TRUE(token.httpOnly);

    const FileCookie& empty = (*cookies)[2];
    EXPECT_EQ(empty.name, "empty");  // six fields: a cookie without a value
    EXPECT_EQ(empty.value, "");
    EXPECT_EQ(empty.expires, 12);
}

TEST(CookieFileTest, ALaterLineForTheSameCookieReplacesTheEarlier) {
    const std::string text =
        "a.test\tFALSE\t/\tFALSE\t0\tsid\told\n"
        "a.test\tFALSE\t/\tFALSE\t0\tother\t1\n"
        "a.test\tFALSE\t/\tFALSE\t0\tsid\tnew\n"
        "a.test\tFALSE\t/x\tFALSE\t0\tsid\tpath-x\n";
    std::string error;
    const auto cookies = ParseCookieFile(text, error);
    ASSERT_TRUE(cookies) << error;
    ASSERT_EQ(cookies->size(), 3u);
    EXPECT_EQ((*cookies)[0].value, "new");  // in the place of the first
    EXPECT_EQ((*cookies)[1].name, "other");
    EXPECT_EQ((*cookies)[2].value, "path-x");  // another path: another cookie
}

TEST(CookieFileTest, EmptyOrCommentOnlyTextHasNoCookies) {
    for (const char* text : {"", "\n\n", "# only a comment\r\n", "#HttpOnly\tis\tnot\ta\tprefix\n"}) {
        std::string error;
        const auto cookies = ParseCookieFile(text, error);
        ASSERT_TRUE(cookies) << text << ": " << error;
        EXPECT_TRUE(cookies->empty()) << text;
    }
}

// Each malformed line gives no cookies and an error that names its line.
TEST(CookieFileTest, MalformedLinesAreNamedWithTheirNumber) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string good = "a.test\tFALSE\t/\tFALSE\t0\tn\tv\n";
    const std::vector<Case> cases = {
        {good + "a.test FALSE / FALSE 0 n v\n", "line 2: expected 7 TAB-separated fields, found 1"},
        {"# c\n\n" + good + "a.test\tFALSE\t/\tFALSE\t0\n", "line 4: expected 7 TAB-separated fields, found 5"},
        {"a.test\tFALSE\t/\tFALSE\t0\tn\tv\textra\n", "line 1: expected 7 TAB-separated fields, found 8"},
        {"a.test\tyes\t/\tFALSE\t0\tn\tv\n", "line 1: the second field must be TRUE or FALSE"},
        {"a.test\tFALSE\t/\t1\t0\tn\tv\n", "line 1: the fourth field must be TRUE or FALSE"},
        {"a.test\tFALSE\tcart\tFALSE\t0\tn\tv\n", "line 1: the path must begin with '/'"},
        {"a.test\tFALSE\t/\tFALSE\t-5\tn\tv\n", "line 1: the expiry time '-5' is not a whole number of seconds"},
        {"a.test\tFALSE\t/\tFALSE\t\tn\tv\n", "line 1: the expiry time '' is not a whole number of seconds"},
        {"\tFALSE\t/\tFALSE\t0\tn\tv\n", "line 1: the domain '' is not a host name"},
        {".\tTRUE\t/\tFALSE\t0\tn\tv\n", "line 1: the domain '.' is not a host name"},
        {"..a.test\tTRUE\t/\tFALSE\t0\tn\tv\n", "line 1: the domain '..a.test' is not a host name"},
        {"a..test\tFALSE\t/\tFALSE\t0\tn\tv\n", "line 1: the domain 'a..test' is not a host name"},
        {"a.test/x\tFALSE\t/\tFALSE\t0\tn\tv\n", "line 1: the domain 'a.test/x' is not a host name"},
        {"a.test\tFALSE\t/\tFALSE\t0\t\tv\n", "line 1: the cookie name is empty"},
        {"a.test\tFALSE\t/\tFALSE\t0\tn=x\tv\n", "line 1: the cookie name is empty or holds '='"},
        // A CR inside a value would end the Cookie header line and start another.
        {"a.test\tFALSE\t/\tFALSE\t0\tn\tv\rX-Evil: 1\n", "line 1: the cookie value holds ';' or a control character"},
        {"a.test\tFALSE\t/\tFALSE\t0\tn\tv; admin=1\n", "line 1: the cookie value holds ';'"},
        {"#HttpOnly_a.test\tFALSE\t/\tFALSE\n", "line 1: expected 7 TAB-separated fields, found 4"},
        // Name and value past 4096 bytes: no browser stores such a cookie.
        {good + "a.test\tFALSE\t/\tFALSE\t0\tn\t" + std::string(4096, 'v') + "\n",
         "line 2: the cookie's name and value are longer than 4096 bytes"},
        {"a.test\tFALSE\t/\tFALSE\t0\t" + std::string(4000, 'n') + "\t" + std::string(97, 'v') + "\n",
         "line 1: the cookie's name and value are longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCookieFile(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "text: " << c.text << "\nerror: " << error;
    }
}

TEST(CookieFileTest, ACookieOfNameAndValueUpTo4096BytesIsRead) {
    std::string error;
    const auto cookies = ParseCookieFile("a.test\tFALSE\t/\tFALSE\t0\tn\t" + std::string(4095, 'v') + "\n", error);
    ASSERT_TRUE(cookies) << error;
    ASSERT_EQ(cookies->size(), 1u);
    EXPECT_EQ((*cookies)[0].value.size(), 4095u);
}

TEST(CookieFileTest, ExpiryBeyondSixtyFourBitsIsTheFarFuture) {
    std::string error;
    const auto cookies = ParseCookieFile("a.test\tFALSE\t/\tFALSE\t99999999999999999999999\tn\tv\n", error);
    ASSERT_TRUE(cookies) << error;
    EXPECT_EQ(CookiesForUrl(*cookies, "http://a.test/", 2000000000), "n=v");
}

TEST(CookieFileTest, LoadNamesTheFileInEveryError) {
    test::TempDir dir;
    const auto missing = dir.path() / "missing.txt";
    const auto bad = dir.path() / "bad.txt";
    const auto good = dir.path() / "good.txt";
    std::ofstream(bad) << "# fine\nnot a cookie line\n";
    std::ofstream(good) << "a.test\tFALSE\t/\tFALSE\t0\tn\tv\n";

    std::string error;
    EXPECT_FALSE(LoadCookieFile(missing, error));
    EXPECT_EQ(error, "cookies file '" + missing.string() + "': cannot be read");
    EXPECT_FALSE(LoadCookieFile(dir.path(), error));  // a folder is not a file to read
    EXPECT_EQ(error, "cookies file '" + dir.path().string() + "': cannot be read");
    EXPECT_FALSE(LoadCookieFile(bad, error));
    EXPECT_EQ(error, "cookies file '" + bad.string() + "', line 2: expected 7 TAB-separated fields, found 1");

    const auto cookies = LoadCookieFile(good, error);
    ASSERT_TRUE(cookies) << error;
    ASSERT_EQ(cookies->size(), 1u);
    EXPECT_EQ((*cookies)[0].value, "v");
}

TEST(CookieFileTest, LoadRefusesAnEndlessFile) {
    std::string error;
    EXPECT_FALSE(LoadCookieFile("/dev/zero", error));
    EXPECT_EQ(error, "cookies file '/dev/zero': larger than 16 MiB");
}

// --- choosing -------------------------------------------------------------

// Seconds since 1970 used as "now" by the table below.
constexpr std::int64_t kNow = 1700000000;

const char* const kJar =
    "# Netscape HTTP Cookie File\n"
    "example.com\tFALSE\t/\tFALSE\t0\thostonly\t1\n"
    ".example.com\tTRUE\t/\tFALSE\t0\tdotted\t2\n"
    "flag.test\tTRUE\t/\tFALSE\t0\tflagged\t3\n"
    "example.com\tFALSE\t/shop\tFALSE\t0\tshop\t4\n"
    "example.com\tFALSE\t/shop/cart/\tFALSE\t0\tcart\t5\n"
    "example.com\tFALSE\t/\tTRUE\t0\tsecure\t6\n"
    "example.com\tFALSE\t/\tFALSE\t1699999999\texpired\t7\n"
    "example.com\tFALSE\t/\tFALSE\t1700000000\tnow\t8\n"
    "example.com\tFALSE\t/\tFALSE\t1700000001\tlater\t9\n"
    "#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\thttponly\t10\n";

TEST(CookieFileTest, ChoosesByHostPathSchemeAndExpiry) {
    struct Case {
        const char* url;
        const char* cookies;
    };
    const std::vector<Case> cases = {
        {"http://example.com/", "hostonly=1; dotted=2; later=9; httponly=10"},
        {"https://example.com/", "hostonly=1; dotted=2; secure=6; later=9; httponly=10"},
        {"HTTPS://EXAMPLE.COM/", "hostonly=1; dotted=2; secure=6; later=9; httponly=10"},
        {"http://user:pw@example.com:8080/a?b#c", "hostonly=1; dotted=2; later=9; httponly=10"},
        // A sub-domain gets only the cookies that include sub-domains.
        {"http://www.example.com/", "dotted=2"},
        {"http://a.b.example.com/x", "dotted=2"},
        {"http://badexample.com/", ""},
        {"http://example.com.evil.test/", ""},
        {"http://flag.test/", "flagged=3"},
        {"http://img.flag.test/", "flagged=3"},
        // Paths match as a whole or at a "/"; longer paths come first.
        {"http://example.com/shop", "shop=4; hostonly=1; dotted=2; later=9; httponly=10"},
        {"http://example.com/shop/list", "shop=4; hostonly=1; dotted=2; later=9; httponly=10"},
        {"http://example.com/shopping", "hostonly=1; dotted=2; later=9; httponly=10"},
        {"http://example.com/shop/cart", "shop=4; hostonly=1; dotted=2; later=9; httponly=10"},
        {"http://example.com/shop/cart/1.jpg", "cart=5; shop=4; hostonly=1; dotted=2; later=9; httponly=10"},
        {"http://example.com?shop", "hostonly=1; dotted=2; later=9; httponly=10"},
        // Other schemes and no scheme get nothing.
        {"ftp://example.com/", ""},
        {"example.com/", ""},
        {"", ""},
    };
    std::string error;
    const auto jar = ParseCookieFile(kJar, error);
    ASSERT_TRUE(jar) << error;
    for (const Case& c : cases) EXPECT_EQ(CookiesForUrl(*jar, c.url, kNow), c.cookies) << c.url;
}

// Which hosts one cookie line reaches by its domain and flag. The cookies
// are those `curl -b FILE URL` (7.88.1, with libpsl) sends for the same line
// and URL, read from a loopback listener, except where a row says otherwise.
TEST(CookieFileTest, DomainAndFlagDecideWhichHostsACookieReaches) {
    struct Case {
        const char* domain;
        const char* flag;
        const char* url;
        bool sent;
    };
    const std::vector<Case> cases = {
        // An IP address host gets only the cookies of exactly that address.
        {"127.0.0.1", "FALSE", "http://127.0.0.1:8080/", true},
        {"127.0.0.1", "TRUE", "http://127.0.0.1/", true},
        {".127.0.0.1", "TRUE", "http://127.0.0.1/", true},
        {".0.0.1", "TRUE", "http://127.0.0.1/", false},
        {"0.0.1", "TRUE", "http://127.0.0.1/", false},
        {".1", "TRUE", "http://127.0.0.1/", false},
        {"0.1", "TRUE", "http://user:pw@127.0.0.1/", false},
        // IPv6: the address without brackets, as curl -c writes it.
        {"::1", "FALSE", "http://[::1]:8080/", true},
        {"::1", "TRUE", "http://[::1]/", true},
        {"[::1]", "FALSE", "http://[::1]/", false},
        {"[::1]", "TRUE", "http://[::1]/", false},
        {":1", "TRUE", "http://[::1]/", false},
        {"1]", "TRUE", "http://[::1]/", false},
        // FALSE: the host alone, with or without a leading dot.
        {".x.localhost", "FALSE", "http://x.localhost/", true},
        {".x.localhost", "FALSE", "http://a.x.localhost/", false},
        {"x.localhost", "FALSE", "http://a.x.localhost/", false},
        {"x.localhost", "TRUE", "http://a.x.localhost/", true},
        {".x.localhost", "TRUE", "http://a.x.localhost/", true},
        // A public suffix: that host alone, whatever the flag.
        {".com", "TRUE", "http://com/", true},
        {".com", "TRUE", "http://example.com/", false},
        {"com", "TRUE", "http://example.com/", false},
        {".localhost", "TRUE", "http://localhost/", true},
        {".localhost", "TRUE", "http://x.localhost/", false},
        {".co.uk", "TRUE", "http://co.uk/", true},
        {".example.co.uk", "TRUE", "http://www.example.co.uk/", true},
        // curl 7.88.1 sends these two on: it checks the public suffixes of
        // Set-Cookie lines only, not of a file's lines (newer curl drops such
        // lines). What a user agent does with a cookie a host set for its
        // own public suffix: RFC 6265 section 5.3, step 5.
        {".co.uk", "TRUE", "http://www.example.co.uk/", false},
        {".github.io", "TRUE", "http://a.github.io/", false},
    };
    for (const Case& c : cases) {
        const std::string line = std::string(c.domain) + "\t" + c.flag + "\t/\tFALSE\t0\tn\t1\n";
        std::string error;
        const auto jar = ParseCookieFile(line, error);
        ASSERT_TRUE(jar) << line << error;
        EXPECT_EQ(CookiesForUrl(*jar, c.url, kNow), c.sent ? "n=1" : "") << c.domain << " " << c.flag << " " << c.url;
    }
}

// The list ends before the first cookie that would take it past 8182 bytes
// ("Cookie: " and the list within 8190), the longer paths first; what curl
// -b sends for the same files.
TEST(CookieFileTest, TheListEndsBeforeTheCookieThatWouldMakeItTooLong) {
    const std::string four = std::string(4000, 'x');
    const std::string first =
        "127.0.0.1\tFALSE\t/a/b/\tFALSE\t0\tn1\t" + four + "\n" + "127.0.0.1\tFALSE\t/a/\tFALSE\t0\tn2\t" + four + "\n";
    struct Case {
        std::string last;  // the line of path "/"
        std::string cookies;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1\tFALSE\t/\tFALSE\t0\tn3\t1\n", "n1=" + four + "; n2=" + four + "; n3=1"},
        {"127.0.0.1\tFALSE\t/\tFALSE\t0\tn3\t" + std::string(200, 'z') + "\n", "n1=" + four + "; n2=" + four},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto jar = ParseCookieFile(first + c.last, error);
        ASSERT_TRUE(jar) << error;
        const std::string list = CookiesForUrl(*jar, "http://127.0.0.1/a/b/c", kNow);
        EXPECT_EQ(list, c.cookies) << c.last.substr(0, 40);
        EXPECT_LE(list.size(), kMaxCookieListBytes);
    }
}

TEST(CookieFileTest, NoCookiesNoList) { EXPECT_EQ(CookiesForUrl({}, "http://example.com/", kNow), ""); }

}  // namespace
}  // namespace ardelon
