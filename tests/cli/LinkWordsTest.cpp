// SPDX-License-Identifier: MIT
// LINK words as wget, curl and gallery-dl take them: no scheme means http://
// when the word begins with a host; any other word is refused before a
// request is made.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/LinkWords.h"

namespace ardelon {
namespace {

TEST(LinkWordsTest, WordsWithoutASchemeAreHttpAddressesWhenTheyBeginWithAHost) {
    struct Case {
        std::string word;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"example.org/album", "http://example.org/album"},
        {"www.example.com", "http://www.example.com"},
        {"localhost:8080/a", "http://localhost:8080/a"},
        {"127.0.0.1:8080/album?x=1", "http://127.0.0.1:8080/album?x=1"},
        {"[::1]:8080/a", "http://[::1]:8080/a"},
        // Named schemes stand as they are written.
        {"https://example.org/a", "https://example.org/a"},
        {"HTTP://EXAMPLE.ORG/", "HTTP://EXAMPLE.ORG/"},
        {"http://intranet/a", "http://intranet/a"},
        // No address: no request.
        {"trip", std::nullopt},
        {"", std::nullopt},
        {"ftp://example.org/a", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"mailto:a@example.org", std::nullopt},
        {"http:/example.org", std::nullopt},
        {"example.org:99999/a", std::nullopt},
        {"two words.org", std::nullopt},
        // Dots alone make no host: relative paths, as a shell completes them.
        {"../x", std::nullopt},
        {"./album", std::nullopt},
        {".hidden/a", std::nullopt},
        {"a..b/x", std::nullopt},
        {"example.org./a", "http://example.org./a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::string why;
        EXPECT_EQ(PageAddressOf(c.word, why), c.address);
        EXPECT_EQ(why.empty(), c.address.has_value()) << why;
    }
}

}  // namespace
}  // namespace ardelon
