// SPDX-License-Identifier: MIT
// The run's share of connections between the page request and the picture
// reader, counted at the loopback server.
#include "platform/http/TransferShare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/http/PictureReader.h"
#include "platform/text/WideBytes.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::platform {
namespace {

using test::Reply;
using test::TestHttpServer;

// One page request for `path`, read to its end, as the page request reads it.
std::string FetchPage(const TestHttpServer& server, const std::string& path,
                      const std::shared_ptr<const TransferShare>& share) {
    HttpRequest request;
    EXPECT_TRUE(request.OpenSession(TextToWide("")));
    if (share) {
        EXPECT_TRUE(request.UseShare(share));
    }
    EXPECT_TRUE(request.Connect(TextToWide("127.0.0.1"), server.Port()));
    EXPECT_TRUE(request.OpenRequest(TextToWide("GET"), TextToWide(path), false));
    EXPECT_TRUE(request.SendRequest({}));
    EXPECT_TRUE(request.ReceiveResponse());
    std::string body;
    std::size_t available = 0;
    while (request.QueryDataAvailable(available) && available > 0) {
        std::vector<unsigned char> buffer(available);
        std::size_t read = 0;
        if (!request.ReadData(buffer.data(), buffer.size(), read) || read == 0) break;
        body.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read));
    }
    return body;
}

// Transfers that follow each other on one thread take one connection to the
// server when they share, as one curl command line's addresses do (`curl
// http://127.0.0.1:PORT/album http://127.0.0.1:PORT/1.jpg` re-used the
// connection); each user apart opens its own.
TEST(TransferShare, ThePageAndThePicturesAfterItTakeOneConnection) {
    struct Case {
        const char* why;
        bool shared;
        std::vector<std::string> steps;  // "page:PATH" or "picture:PATH", in order
        int connections;
    };
    const Case cases[] = {
        {"the page, then the pictures, shared", true, {"page:/album", "picture:/1.jpg", "picture:/2.jpg"}, 1},
        {"the page, then the pictures, apart", false, {"page:/album", "picture:/1.jpg", "picture:/2.jpg"}, 2},
        {"two pages of a walk, shared", true, {"page:/album", "page:/album"}, 1},
        {"two pages of a walk, apart", false, {"page:/album", "page:/album"}, 2},
        {"a picture, then a page, shared", true, {"picture:/1.jpg", "page:/album"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestHttpServer server;
        server.Route("/album", Reply::Page("<html>album</html>"));
        server.Route("/1.jpg", Reply::Page("picture 1", "image/jpeg"));
        server.Route("/2.jpg", Reply::Page("picture 2", "image/jpeg"));
        const std::shared_ptr<const TransferShare> share = c.shared ? std::make_shared<TransferShare>() : nullptr;
        ReaderSettings settings;
        settings.http11 = true;
        settings.share = share;
        PictureReader reader(kPictureBytesCap, settings);
        for (const std::string& step : c.steps) {
            const std::string path = step.substr(step.find(':') + 1);
            if (step.starts_with("page:")) {
                EXPECT_EQ(FetchPage(server, path, share), "<html>album</html>");
                continue;
            }
            std::string bytes;
            const PictureFetch got =
                reader.Fetch(server.Url(path), [&bytes](const unsigned char* data, std::size_t size) {
                    bytes.append(reinterpret_cast<const char*>(data), size);
                    return true;
                });
            EXPECT_TRUE(got.complete) << got.error;
            EXPECT_EQ(bytes, "picture " + path.substr(1, 1));
        }
        EXPECT_EQ(server.ConnectionCount(), c.connections);
    }
}

}  // namespace
}  // namespace ardelon::platform
