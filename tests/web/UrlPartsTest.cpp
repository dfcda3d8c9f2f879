// SPDX-License-Identifier: MIT
// Splitting a URL into the parts that cookie rules and folder names use.
#include <gtest/gtest.h>

#include <vector>

#include "web/UrlParts.h"

namespace ardelon {
namespace {

TEST(UrlPartsTest, SplitsSchemeHostPortPathAndQuery) {
    struct Case {
        const char* url;
        UrlParts parts;  // scheme, host, port, path, query
    };
    const std::vector<Case> cases = {
        {"http://example.com", {"http", "example.com", "", "/", ""}},
        {"HTTPS://WWW.Example.COM/Album/12", {"https", "www.example.com", "", "/Album/12", ""}},
        {"http://example.com:8080/a/b/?id=3#top", {"http", "example.com", "8080", "/a/b/", "id=3"}},
        {"http://example.com?id=3", {"http", "example.com", "", "/", "id=3"}},
        {"http://example.com#x?y", {"http", "example.com", "", "/", ""}},
        // Credentials never become part of the host; the last "@" ends them.
        {"http://user:p@ss@example.com/x", {"http", "example.com", "", "/x", ""}},
        {"http://[::1]:81/p", {"http", "[::1]", "81", "/p", ""}},
        {"http://[fe80::1]/p", {"http", "[fe80::1]", "", "/p", ""}},
        {"example.com/a", {"", "", "", "/", ""}},
        {"", {"", "", "", "/", ""}},
    };
    for (const Case& c : cases) {
        const UrlParts parts = SplitUrl(c.url);
        EXPECT_EQ(parts.scheme, c.parts.scheme) << c.url;
        EXPECT_EQ(parts.host, c.parts.host) << c.url;
        EXPECT_EQ(parts.port, c.parts.port) << c.url;
        EXPECT_EQ(parts.path, c.parts.path) << c.url;
        EXPECT_EQ(parts.query, c.parts.query) << c.url;
    }
}

}  // namespace
}  // namespace ardelon
