// SPDX-License-Identifier: MIT
// The HTTP file reader of the download worker against a loopback server:
// what goes out, connection reuse, and bodies with and without a length.
#include "platform/PictureReader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/TestHttpServer.h"

namespace ardelon::platform {
namespace {

using test::Reply;
using test::TestHttpServer;

std::string Bytes(const PictureFetch& fetch) { return std::string(fetch.bytes.begin(), fetch.bytes.end()); }

bool HasToken(std::string value, const std::string& token) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value.find(token) != std::string::npos;
}

// A worker's pictures from one server take one connection: each request is
// HTTP/1.0 and asks to keep the connection, as the browser named in the user
// agent does, whichever version the server answers with.
TEST(PictureReader, PicturesFromOneServerShareOneConnection) {
    struct Case {
        const char* why;
        std::string statusLine;
        std::vector<std::string> headers;
    };
    const Case cases[] = {
        {"an HTTP/1.1 answer", "HTTP/1.1 200 OK", {}},
        {"an HTTP/1.0 answer that keeps the connection", "HTTP/1.0 200 OK", {"Connection: keep-alive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestHttpServer server;
        for (const char* name : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
            server.Route(name, Reply::Make(c.statusLine, c.headers, std::string("picture ") + name));
        }
        PictureReader reader;
        for (const char* name : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
            const PictureFetch fetch = reader.Fetch(server.Url(name));
            EXPECT_TRUE(fetch.complete) << fetch.error;
            EXPECT_EQ(fetch.status, 200);
            EXPECT_EQ(Bytes(fetch), std::string("picture ") + name);
        }
        EXPECT_EQ(server.ConnectionCount(), 1);
        for (const test::ReceivedRequest& request : server.Requests()) {
            EXPECT_EQ(request.version, "HTTP/1.0");
            EXPECT_TRUE(HasToken(request.Header("Connection"), "keep-alive")) << request.Header("Connection");
            EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
        }
    }
}

// A server that closes after every answer: each picture comes whole over a
// connection of its own, never over the one the server closed.
TEST(PictureReader, AServerThatClosesGetsANewConnectionPerPicture) {
    TestHttpServer server;
    Reply reply = Reply::Make("HTTP/1.0 200 OK", {}, "whole");
    reply.close = true;
    server.Route("/p.jpg", reply);
    PictureReader reader;
    for (int i = 0; i < 3; ++i) {
        const PictureFetch fetch = reader.Fetch(server.Url("/p.jpg"));
        EXPECT_TRUE(fetch.complete) << fetch.error;
        EXPECT_EQ(Bytes(fetch), "whole");
    }
    EXPECT_EQ(server.ConnectionCount(), 3);
}

// The body is kept as it came, whether its length was announced, not
// announced, or announced falsely; a false length claims no memory.
TEST(PictureReader, BodiesComeWholeWhateverTheirLengthSays) {
    std::string large;
    for (int i = 0; i < 3 * 1024 * 1024; ++i) large += static_cast<char>(i * 7 + i / 251);
    struct Case {
        const char* why;
        Reply reply;
        std::string kept;
        bool complete;
    };
    const Case cases[] = {
        {"a large body with its length", Reply::Make("HTTP/1.1 200 OK", {}, large), large, true},
        {"a chunked body", Reply::Chunked(large, 65536, "image/jpeg"), large, true},
        {"an empty body", Reply::Make("HTTP/1.1 200 OK", {}, ""), "", true},
        {"a terabyte announced, three bytes sent",
         Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nabc"), "abc", false},
    };
    TestHttpServer server;
    int n = 0;
    for (const Case& c : cases) server.Route("/" + std::to_string(++n) + ".jpg", c.reply);
    PictureReader reader;
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PictureFetch fetch = reader.Fetch(server.Url("/" + std::to_string(++n) + ".jpg"));
        EXPECT_EQ(fetch.complete, c.complete);
        EXPECT_TRUE(Bytes(fetch) == c.kept) << fetch.bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace ardelon::platform
