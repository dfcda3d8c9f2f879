// SPDX-License-Identifier: MIT
// The proxy that a named proxy list gives each scheme.
#include "platform/http/ProxyList.h"

#include <gtest/gtest.h>

namespace ardelon::platform {
namespace {

// An entry for the request's own scheme wins over a shared one wherever it stands: "any:3" before
// "http=a:1" still gives http a:1. Among equals the first counts, and an empty string means no
// proxy.
TEST(ProxyList, EachSchemeGetsItsEntryOrTheSharedOne) {
    const struct {
        const char* list;
        const char* forHttp;
        const char* forHttps;
    } cases[] = {
        {"", "", ""},
        {"proxy", "http://proxy:80", "http://proxy:80"},
        {"proxy:3128", "http://proxy:3128", "http://proxy:3128"},
        {"http://proxy:3128/", "http://proxy:3128", "http://proxy:3128"},
        {"HTTP://proxy//", "http://proxy:80", "http://proxy:80"},
        {"http=a:1;https=b:2", "http://a:1", "http://b:2"},
        {"https=b:2 any:3", "http://any:3", "http://b:2"},
        {"any:3\thttp=a:1", "http://a:1", "http://any:3"},
        {"HTTPS=b:2", "", "http://b:2"},
        {"ftp=f:21", "", ""},
        {"first:1;second:2", "http://first:1", "http://first:1"},
        {"http=a:1;http=c:9", "http://a:1", ""},
        {";; http=;  ", "", ""},
        {"[::1]", "http://[::1]:80", "http://[::1]:80"},
        {"[::1]:8080", "http://[::1]:8080", "http://[::1]:8080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ProxyFor(c.list, false), c.forHttp);
        EXPECT_EQ(ProxyFor(c.list, true), c.forHttps);
    }
}

}  // namespace
}  // namespace ardelon::platform
