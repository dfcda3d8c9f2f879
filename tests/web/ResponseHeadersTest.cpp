// SPDX-License-Identifier: MIT
// Reading the raw response headers, with the header texts that no HTTP
// client hands over (a status line without a code or without its CR LF).
#include <gtest/gtest.h>

#include <string>

#include "web/ResponseHeaders.h"

namespace ardelon {
namespace {

// The raw headers as the client gives them: UTF-16 units, low byte first.
ByteSet Raw(const std::u16string& text) {
    ByteSet bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

TEST(ResponseHeaders, StatusTextRunsFromByteTenToTheNextLineEnd) {
    struct Case {
        const char* why;
        std::u16string raw;
        std::string status;
        int lines;
    };
    const Case cases[] = {
        {"code and reason phrase", u"HTTP/1.1 200 OK\r\nA: 1\r\n", "200 OK", 2},
        {"no CR LF after the status", u"HTTP/1.1 200 OK", "", 1},
        {"neither code nor reason phrase", u"HTTP/1.1 \r\nA: 1\r\n", "", 2},
        {"a status line too short takes the next line", u"HTTP/1.1\r\nA: 1\r\n", "\nA: 1", 2},
        {"a bare LF is no line end", u"HTTP/1.1 200 OK\nA: 1\r\n", "200 OK\nA: 1", 1},
        {"nothing at all", u"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Text headers;
        Text status = "untouched";
        Text newCookies;
        Text location;
        int lines = 0;
        ProcessResponseHeaders(Raw(c.raw), {headers, status, newCookies, location, nullptr}, [&lines] { ++lines; });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lines, c.lines);
    }
}

// What code page 936 cannot hold arrives as "?", in the headers and in what
// is cut out of them; a header line with "Set-Cookie" but no colon after it
// is taken whole.
TEST(ResponseHeaders, UnmappableCharactersAndOddCookieLines) {
    Text headers;
    Text status;
    Text newCookies;
    Text location;
    ProcessResponseHeaders(
        Raw(u"HTTP/1.1 200 \xD83D\xDE00\r\nLocation: /\x4E2D\xD83D\xDE00\r\nX-Note: see set-cookie\r\n"),
        {headers, status, newCookies, location, nullptr}, nullptr);
    EXPECT_EQ(headers, "HTTP/1.1 200 ?\r\nLocation: /\xD6\xD0?\r\nX-Note: see Set-Cookie\r\n");
    EXPECT_EQ(status, "200 ?");
    EXPECT_EQ(location, "/\xD6\xD0?");
    EXPECT_EQ(newCookies, "X-Note: see Set-Cookie");
}

}  // namespace
}  // namespace ardelon
