// SPDX-License-Identifier: MIT
// The run's one multi handle and its share of connections under the page
// request and the picture reader: whoever drives the handle moves the
// other's transfers on, tells their ends to their owner, and keeps their
// bounds; either one lets them take one connection.
#include "platform/http/TransferLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/http/PictureReader.h"
#include "platform/http/TransferShare.h"
#include "platform/text/WideBytes.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::platform {
namespace {

using test::Reply;
using test::TestHttpServer;

// A page request for `path` with its response's head in, over `loop` (its own
// without one), sharing `share` (nothing without one).
std::unique_ptr<HttpRequest> PageRequest(const TestHttpServer& server, const std::string& path,
                                         const std::shared_ptr<TransferLoop>& loop,
                                         const std::shared_ptr<const TransferShare>& share = nullptr) {
    auto request = std::make_unique<HttpRequest>();
    EXPECT_TRUE(request->OpenSession(TextToWide("")));
    if (loop) {
        EXPECT_TRUE(request->UseLoop(loop));
    }
    if (share) {
        EXPECT_TRUE(request->UseShare(share));
    }
    EXPECT_TRUE(request->Connect(TextToWide("127.0.0.1"), server.Port()));
    EXPECT_TRUE(request->OpenRequest(TextToWide("GET"), TextToWide(path), false));
    EXPECT_TRUE(request->SendRequest({}));
    EXPECT_TRUE(request->ReceiveResponse());
    return request;
}

// The rest of the page's body, read as the page request reads it.
std::string ReadBody(HttpRequest& request) {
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

BodySink Into(std::string& bytes) {
    return [&bytes](const unsigned char* data, std::size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
}

// HTTP/1.1 transfers that follow each other on one thread take one
// connection to the server when they go through one multi handle (with no
// share between them) or share one, as one curl command line's addresses do
// (`curl http://127.0.0.1:PORT/album http://127.0.0.1:PORT/1.jpg` re-used it);
// each user apart opens its own.
TEST(TransferLoop, ThePageAndThePicturesThroughOneLoopOrShareTakeOneConnection) {
    enum class Together { Apart, OneLoop, Shared };
    struct Case {
        const char* why;
        Together together;
        std::vector<std::string> steps;  // "page:PATH" or "picture:PATH", in order
        int connections;
    };
    const std::vector<std::string> pageThenPictures = {"page:/album", "picture:/1.jpg", "picture:/2.jpg"};
    const std::vector<std::string> twoPages = {"page:/album", "page:/album"};
    const std::vector<std::string> pictureThenPage = {"picture:/1.jpg", "page:/album"};
    const Case cases[] = {
        {"the page, then the pictures, one loop", Together::OneLoop, pageThenPictures, 1},
        {"the page, then the pictures, shared", Together::Shared, pageThenPictures, 1},
        {"the page, then the pictures, apart", Together::Apart, pageThenPictures, 2},
        {"two pages of a walk, one loop", Together::OneLoop, twoPages, 1},
        {"two pages of a walk, shared", Together::Shared, twoPages, 1},
        {"two pages of a walk, apart", Together::Apart, twoPages, 2},
        {"a picture, then a page, one loop", Together::OneLoop, pictureThenPage, 1},
        {"a picture, then a page, shared", Together::Shared, pictureThenPage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TestHttpServer server;
        server.Route("/album", Reply::Page("<html>album</html>"));
        server.Route("/1.jpg", Reply::Page("picture 1", "image/jpeg"));
        server.Route("/2.jpg", Reply::Page("picture 2", "image/jpeg"));
        const std::shared_ptr<TransferLoop> loop =
            c.together == Together::OneLoop ? std::make_shared<TransferLoop>() : nullptr;
        const std::shared_ptr<const TransferShare> share =
            c.together == Together::Shared ? std::make_shared<TransferShare>() : nullptr;
        ReaderSettings settings;
        settings.http11 = true;
        settings.loop = loop;
        settings.share = share;
        PictureReader reader(kPictureBytesCap, settings);
        for (const std::string& step : c.steps) {
            const std::string path = step.substr(step.find(':') + 1);
            if (step.starts_with("page:")) {
                EXPECT_EQ(ReadBody(*PageRequest(server, path, loop, share)), "<html>album</html>");
                continue;
            }
            std::string bytes;
            const PictureFetch got = reader.Fetch(server.Url(path), Into(bytes));
            EXPECT_TRUE(got.complete) << got.error;
            EXPECT_EQ(bytes, "picture " + path.substr(1, 1));
        }
        EXPECT_EQ(server.ConnectionCount(), c.connections);
    }
}

// A picture whose transfer ends while the page request drives the loop is
// told to its reader, not lost to the page's wait: waiting for it afterwards
// gives it whole (the time limit ends the wait with an error, not a hang,
// should its end have gone astray).
TEST(TransferLoop, APictureEndedWhileThePageDrivesIsToldToItsReader) {
    TestHttpServer server;
    server.Route("/album", Reply::Page("<html>album</html>"));
    server.Route("/1.jpg", Reply::Page("picture 1", "image/jpeg"));
    const auto loop = std::make_shared<TransferLoop>();
    ReaderSettings settings;
    settings.http11 = true;
    settings.loop = loop;
    settings.timeLimit = std::chrono::seconds(60);
    PictureReader reader(kPictureBytesCap, settings);
    std::string bytes;
    const PictureReader::Ticket ticket = reader.Start({server.Url("/1.jpg"), {}}, Into(bytes));
    EXPECT_EQ(ReadBody(*PageRequest(server, "/album", loop)), "<html>album</html>");
    const PictureFetch got = reader.Wait(ticket);
    EXPECT_TRUE(got.complete) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(bytes, "picture 1");
}

// The page's stop check is asked while the pictures drive the loop: a page
// whose body stalls, stopped meanwhile, has ended by the time a picture has
// come, without its own request being waited on again; unstopped it stays.
TEST(TransferLoop, ThePagesStopCheckIsAskedWhileThePicturesDrive) {
    struct Case {
        bool stopped;
        TransferEnd end;
    };
    const Case cases[] = {{true, TransferEnd::Stopped}, {false, TransferEnd::Whole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopped);
        TestHttpServer server;
        Reply stalling = Reply::Page(std::string(100, 'x'));
        stalling.stallAfter = 5;
        server.Route("/album", stalling);
        server.Route("/1.jpg", Reply::Page("picture 1", "image/jpeg"));
        const auto loop = std::make_shared<TransferLoop>();
        ReaderSettings settings;
        settings.http11 = true;
        settings.loop = loop;
        PictureReader reader(kPictureBytesCap, settings);
        bool stop = false;
        auto page = std::make_unique<HttpRequest>();
        ASSERT_TRUE(page->OpenSession(TextToWide("")));
        ASSERT_TRUE(page->UseLoop(loop));
        ASSERT_TRUE(page->Connect(TextToWide("127.0.0.1"), server.Port()));
        ASSERT_TRUE(page->OpenRequest(TextToWide("GET"), TextToWide("/album"), false));
        page->SetStopCheck([&stop] { return stop; });
        ASSERT_TRUE(page->SendRequest({}));
        ASSERT_TRUE(page->ReceiveResponse());
        stop = c.stopped;
        std::string bytes;
        const PictureFetch got = reader.Fetch(server.Url("/1.jpg"), Into(bytes));
        EXPECT_TRUE(got.complete) << got.error;
        EXPECT_EQ(page->Report().end, c.end) << page->Report().detail;
    }
}

}  // namespace
}  // namespace ardelon::platform
