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
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCookieFile(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "text: " << c.text << "\nerror: " << error;
    }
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

TEST(CookieFileTest, NoCookiesNoList) { EXPECT_EQ(CookiesForUrl({}, "http://example.com/", kNow), ""); }

}  // namespace
}  // namespace ardelon
