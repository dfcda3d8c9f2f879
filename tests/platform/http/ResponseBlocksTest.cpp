// SPDX-License-Identifier: MIT
// The header lines of one transfer, line by line, as libcurl hands them over.
#include "platform/http/ResponseBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

using Line = ResponseBlocks::Line;

// Feeds every line with CR LF; the verdicts in order.
std::vector<Line> Feed(ResponseBlocks& blocks, const std::vector<std::string>& lines) {
    std::vector<Line> verdicts;
    // An empty string in the list becomes a bare CR LF, the line that ends a header block.
    for (const std::string& line : lines) verdicts.push_back(blocks.Take(line + "\r\n"));
    return verdicts;
}

struct Case {
    const char* why;
    // Whether redirects are followed. If not, a 301 with a Location is final at the end of its
    // block and is not counted.
    bool follow;
    std::vector<std::string> lines;
    Line last;  // the verdict on the last line
    bool finalComplete;
    int status;
    // The status line and header lines with their line ends, but without the empty line that
    // closes the block.
    const char* block;
    // Counted when the redirect's own block ends, so it is already 1 before the next response has
    // begun.
    int redirects;
};

TEST(ResponseBlocks, FollowsResponsesThroughOneTransfer) {
    // clang-format off
    const Case cases[] = {
        {"one response", true, {"HTTP/1.1 200 OK", "A: 1", ""}, Line::Taken, true, 200,
         "HTTP/1.1 200 OK\r\nA: 1\r\n", 0},
        {"still in its block", true, {"HTTP/1.1 200 OK", "A: 1"}, Line::Taken, false, 200,
         "HTTP/1.1 200 OK\r\nA: 1\r\n", 0},
        {"a 1xx is dropped", true, {"HTTP/1.1 100 Continue", "", "HTTP/1.1 200 OK", ""}, Line::Taken, true, 200,
         "HTTP/1.1 200 OK\r\n", 0},
        {"a followed redirect gives way to the next response", true,
         {"HTTP/1.1 301 Moved", "Location: /b", "", "HTTP/1.1 200 OK", ""}, Line::Taken, true, 200,
         "HTTP/1.1 200 OK\r\n", 1},
        {"a redirect being followed is not final", true, {"HTTP/1.1 302 Found", "location:  /b ", ""}, Line::Taken,
         false, 302, "HTTP/1.1 302 Found\r\nlocation:  /b \r\n", 1},
        {"a redirect without Location is final", true, {"HTTP/1.1 302 Found", ""}, Line::Taken, true, 302,
         "HTTP/1.1 302 Found\r\n", 0},
        {"redirects switched off", false, {"HTTP/1.1 301 Moved", "Location: /b", ""}, Line::Taken, true, 301,
         "HTTP/1.1 301 Moved\r\nLocation: /b\r\n", 0},
        {"lines before any status line are not kept", true, {"A: 1", "", "HTTP/1.1 204 No Content", ""},
         Line::Taken, true, 204, "HTTP/1.1 204 No Content\r\n", 0},
        {"a status line starts a response", true, {"HTTP/1.1 200 OK"}, Line::NewResponse, false, 200,
         "HTTP/1.1 200 OK\r\n", 0},
        {"after the final block every line is a trailer", true, {"HTTP/1.1 200 OK", "", "HTTP/1.1 200 OK"},
         Line::Trailer, true, 200, "HTTP/1.1 200 OK\r\n", 0},
        {"a status line without a code", true, {"HTTP/1.1", ""}, Line::Taken, true, 0, "HTTP/1.1\r\n", 0},
        {"a coding that is not undone is refused at the block's end", true,
         {"HTTP/1.1 200 OK", "Transfer-Encoding: gzip, chunked", ""}, Line::CodingRefused, false, 200,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // State carries over from line to line, so each case needs its own object; the cap is far
        // above what the cases feed.
        ResponseBlocks blocks(64 * 1024, c.follow);
        EXPECT_EQ(Feed(blocks, c.lines).back(), c.last);
        EXPECT_EQ(blocks.FinalComplete(), c.finalComplete);
        EXPECT_EQ(blocks.Status(), c.status);
        EXPECT_EQ(blocks.Block(), c.block);
        EXPECT_EQ(blocks.Redirects(), c.redirects);
    }
}

TEST(ResponseBlocks, KeepsLocationAndCodingsOfTheCurrentBlockOnly) {
    ResponseBlocks blocks(64 * 1024, true);
    // The header name matches in any case, and the tab and trailing space around the value are
    // trimmed.
    Feed(blocks, {"HTTP/1.1 301 Moved", "LOCATION:\t/next ", "Transfer-Encoding: chunked", ""});
    EXPECT_EQ(blocks.Location(), "/next");
    EXPECT_TRUE(blocks.Chunked());
    EXPECT_TRUE(blocks.Provisional());
    // The status line alone must clear what the redirect left; otherwise its Location and codings
    // would be taken for those of the new response.
    EXPECT_EQ(Feed(blocks, {"HTTP/1.1 200 OK"}).back(), Line::NewResponse);
    EXPECT_EQ(blocks.Location(), "");
    EXPECT_FALSE(blocks.Chunked());
    EXPECT_EQ(blocks.RefusedCoding(), "");
}

TEST(ResponseBlocks, ARedirectNotFollowedAfterAllIsFinal) {
    ResponseBlocks blocks(64 * 1024, true);
    Feed(blocks, {"HTTP/1.1 302 Found", "Location: ftp://x/", ""});
    ASSERT_FALSE(blocks.FinalComplete());
    // The block ended as provisional because a Location was to be followed. This call makes it
    // final without a further line, and from then on what arrives counts as a trailer.
    blocks.RedirectNotFollowed();
    EXPECT_TRUE(blocks.FinalComplete());
    EXPECT_EQ(blocks.Take("X: trailer\r\n"), Line::Trailer);
}

TEST(ResponseBlocks, TheCapCountsEveryLineOfTheTransferWithItsLineEnd) {
    // "HTTP/1.1 200 OK\r\n" is 17 bytes, "A: 1\r\n" 6, "\r\n" 2: 25 in all.
    ResponseBlocks exact(25, true);
    EXPECT_EQ(Feed(exact, {"HTTP/1.1 200 OK", "A: 1", ""}).back(), Line::Taken);
    // The cap was met exactly, so one more byte exceeds it. The size verdict comes before the
    // trailer verdict, although the final block is already complete.
    EXPECT_EQ(exact.Take("T"), Line::HeadersTooLarge);

    // The first two lines come to 23 bytes and fit; the closing CR LF makes 25 and goes over, so
    // even the empty line can be refused.
    ResponseBlocks smaller(24, true);
    EXPECT_EQ(Feed(smaller, {"HTTP/1.1 200 OK", "A: 1", ""}).back(), Line::HeadersTooLarge);
}

}  // namespace
}  // namespace ardelon::platform
