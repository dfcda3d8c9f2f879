// SPDX-License-Identifier: MIT
// The page request against servers that misbehave, on loopback. Each row says
// what the server does and what the request gives back: the status text (the
// code and reason of a status line, or a numbered error text), the page, the
// raw body, and how many picture elements the analysis then finds in the page.
// Error texts are GBK bytes from `printf '...' | iconv -t CP936 | xxd`.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "album/AlbumTexts.h"
#include "match/PatternMatcher.h"
#include "platform/runtime/PendingEvents.h"
#include "tests/faults/PeakMemory.h"
#include "tests/support/AlbumPages.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SelfSignedTlsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"
#include "web/WebRequest.h"

namespace ardelon::test {
namespace {

const std::string k711 = "711 \xb7\xa2\xcb\xcd\xc7\xeb\xc7\xf3\xca\xa7\xb0\xdc!";  // 发送请求失败
const std::string k712 = "712 \xb7\xfe\xce\xf1\xc6\xf7\xce\xb4\xcf\xec\xd3\xa6!";  // 服务器未响应

// A page of two picture elements, and its first element alone: what a page
// cut after the first element still holds.
const std::string kFirst = PictureElement("http://pictures.invalid/1.jpg");
const std::string kTwo = kFirst + PictureElement("http://pictures.invalid/2.jpg");

Reply Cut(Reply reply, std::size_t bytes) {
    reply.closeAfter = bytes;
    return reply;
}
Reply Reset(Reply reply) {
    reply.reset = true;
    return reply;
}
Reply StallAfter(Reply reply, std::size_t bytes) {
    reply.stallAfter = bytes;
    return reply;
}
std::string HexLength(std::size_t n) {
    char text[20];
    std::snprintf(text, sizeof text, "%zx", n);
    return text;
}

// Header lines adding up to more than 300 KB.
std::vector<std::string> HugeHeaderBlock() {
    std::vector<std::string> lines;
    for (int i = 0; i < 320; ++i) lines.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f'));
    return lines;
}

// Binary bytes where HTML was expected: with zero bytes, or with each zero
// byte made 0xFF.
std::string Garbage(bool zeros) {
    std::string bytes = PictureBytes(42, 64 * 1024);
    if (!zeros) {
        for (char& b : bytes) {
            if (b == '\0') b = '\xff';
        }
    }
    return bytes;
}

int PictureCount(const Text& page) {
    PatternMatcher matcher;
    matcher.Create(texts::PicturePattern(), page);
    return matcher.MatchCount();
}

enum class Where {
    Server,         // the row's reply, at /fault on the test server
    Refused,        // a loopback port where nobody listens
    SelfSignedTls,  // a TLS server with a certificate nobody vouches for
};

struct PageFault {
    const char* what = "";
    Reply reply = {};
    std::string status = {};
    std::string page = {};
    std::optional<std::string> body = std::nullopt;  // nothing: the body output is not touched
    int pictures = 0;
    std::optional<std::string> location = std::nullopt;  // nothing: not touched
    std::optional<std::size_t> requests = std::nullopt;  // requests the server saw
    Where where = Where::Server;
    platform::TransferEnd end = platform::TransferEnd::Whole;  // how the transfer report says it ended
    std::string detail = {};                                   // part of the report's detail
};

using End = platform::TransferEnd;

// A chunked page of `first` whose trailer lines then go on and on: as fast
// as they go, or one every `pause`.
Reply EndlessTrailers(std::string first, std::chrono::milliseconds pause) {
    Reply reply;
    reply.headers = {"Transfer-Encoding: chunked"};
    reply.stream = [first, pause](const Reply::Send& send, const Reply::Pause& wait) {
        if (!send(HexLength(first.size()) + "\r\n" + first + "\r\n0\r\n")) return;
        const std::string lines = [] {
            std::string many;
            for (int i = 0; i < 100; ++i) many += "X-Trailer: " + std::string(100, 't') + "\r\n";
            return many;
        }();
        while (send(pause.count() > 0 ? "X-Trailer: t\r\n" : lines)) {
            if (pause.count() > 0 && !wait(pause)) return;
        }
    };
    return reply;
}

TEST(PageFaults, EachFaultGivesItsStatusAndWhatArrived) {
    const std::string chunkOne = HexLength(kFirst.size()) + "\r\n" + kFirst + "\r\n";
    const std::string zeroPage = kFirst + std::string(1, '\0') + kTwo;
    // A lead byte without a trail byte at the start, right before an
    // element's "<" and at the very end, and 0xFF, which GBK does not use.
    const std::string badGbk = "\x81" + kFirst + "\xff\x80\x81" + kFirst + "\xfe";
    const std::string garbage = Garbage(true);
    const PageFault faults[] = {
        {.what = "connection refused", .status = k711, .where = Where::Refused, .end = End::BrokenBeforeBody},
        {.what = "a self-signed certificate",
         .status = k711,
         .where = Where::SelfSignedTls,
         .end = End::BrokenBeforeBody},
        {.what = "reset before the status line",
         .reply = Reset(Reply::Raw("")),
         .status = k712,
         .end = End::BrokenBeforeBody},
        {.what = "closed before the status line",
         .reply = Reply::Raw(""),
         .status = k712,
         .end = End::BrokenBeforeBody},
        {.what = "reset right after the header lines",
         .reply = Reset(Cut(Reply::Page(kTwo), 0)),
         .status = "200 OK",
         .body = "",
         .end = End::Cut,
         .detail = "after 0 bytes of the " + std::to_string(kTwo.size()) + " announced"},
        {.what = "reset in the middle of the body",
         .reply = Reset(Cut(Reply::Page(kTwo), kFirst.size())),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::Cut},
        {.what = "a body shorter than its Content-Length",
         .reply = Cut(Reply::Page(kTwo), kFirst.size()),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::Cut,
         .detail =
             "after " + std::to_string(kFirst.size()) + " bytes of the " + std::to_string(kTwo.size()) + " announced"},
        {.what = "a Content-Length of a terabyte, then a close",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n" + kFirst),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::Cut,
         .detail = "of the 1099511627776 announced"},
        {.what = "a chunked body cut short",
         .reply = Cut(Reply::Chunked(kTwo, kFirst.size()), chunkOne.size()),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::BrokenChunking},
        {.what = "a chunk size of 2^72",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000000\r\n" + kTwo),
         .status = "200 OK",
         .body = "",
         .end = End::BrokenBeforeBody},
        {.what = "a chunk size that is no number",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + kTwo),
         .status = "200 OK",
         .body = "",
         .end = End::BrokenBeforeBody},
        {.what = "a chunk size that is no number after a good chunk",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkOne + "zz\r\n" + kTwo),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::BrokenChunking},
        {.what = "gzip named before chunked",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunkOne + "0\r\n\r\n"),
         .status = k712,
         .end = End::CodingRefused,
         .detail = "\"gzip\""},
        {.what = "deflate alone",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\n\r\n" + kTwo),
         .status = k712,
         .end = End::CodingRefused,
         .detail = "\"deflate\""},
        {.what = "gzip as the Content-Encoding is left as it is",
         .reply = Reply::Make("HTTP/1.1 200 OK", {"Content-Encoding: gzip"}, kTwo),
         .status = "200 OK",
         .page = kTwo,
         .body = kTwo,
         .pictures = 2},
        {.what = "a trailer line that looks like a status line keeps the page",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkOne +
                             "0\r\nHTTP/1.1 404 Not Found\r\n\r\n"),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::BrokenChunking},
        {.what = "trailer lines without end",
         .reply = EndlessTrailers(kFirst, std::chrono::milliseconds(0)),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::HeadersTooLarge,
         .detail = "trailer lines passed 256 KiB"},
        {.what = "a drip of trailer lines past the time-out",
         .reply = EndlessTrailers(kFirst, std::chrono::milliseconds(200)),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::Stalled,
         .detail = "trailer lines went on past the time-out of 2 s"},
        {.what = "a stall before the status line",
         .reply = Reply::Stall(),
         .status = k712,
         .end = End::BrokenBeforeBody,
         .detail = "no response within the time-out of 2 s"},
        {.what = "half a status line, then a stall",
         .reply = StallAfter(Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"), 11),
         .status = k712,
         .end = End::BrokenBeforeBody},
        {.what = "a stall in the middle of the body",
         .reply = StallAfter(Reply::Page(kTwo), kFirst.size()),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1,
         .end = End::Stalled,
         .detail = "nothing arrived for 2 s"},
        {.what = "a status line that is not HTTP",
         .reply = Reply::Raw("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n\r\n" + kTwo),
         .status = k712,
         .end = End::BrokenBeforeBody},
        {.what = "a status line without a status code",
         .reply = Reply::Raw("HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok"),
         .status = k712,
         .end = End::BrokenBeforeBody},
        {.what = "a header line that is no header",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nno colon at all\r\nContent-Length: " + std::to_string(kTwo.size()) +
                             "\r\n\r\n" + kTwo),
         .status = k712,
         .end = End::BrokenBeforeBody},
        {.what = "binary bytes in a header value",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nX-Binary: \x01\x02\xfe\xff\r\nContent-Length: " +
                             std::to_string(kTwo.size()) + "\r\n\r\n" + kTwo),
         .status = "200 OK",
         .page = kTwo,
         .body = kTwo,
         .pictures = 2},
        {.what = "a header block over 300 KB",
         .reply = Reply::Make("HTTP/1.1 200 OK", HugeHeaderBlock(), kTwo),
         .status = k712,
         .end = End::HeadersTooLarge,
         .detail = "header lines passed 256 KiB"},
        // A redirect that is not followed leaves its own status and
        // Location; its body was skipped on the way, as the body of every
        // redirect that is followed is.
        {.what = "a redirect loop",
         .reply = Reply::Redirect("/fault", "HTTP/1.1 302 Found", "again"),
         .status = "302 Found",
         .body = "",
         .location = "/fault",
         .requests = 21,
         .end = End::RedirectLoop,
         .detail = "more than 20 redirects"},
        {.what = "a redirect to file:",
         .reply = Reply::Redirect("file:///etc/passwd", "HTTP/1.1 302 Found", "moved"),
         .status = "302 Found",
         .body = "",
         .location = "file:///etc/passwd",
         .requests = 1,
         .end = End::RedirectRefused,
         .detail = "redirect to file: not followed"},
        {.what = "a redirect to ftp:",
         .reply = Reply::Redirect("ftp://127.0.0.1/album", "HTTP/1.1 301 Moved Permanently", "moved"),
         .status = "301 Moved Permanently",
         .body = "",
         .location = "ftp://127.0.0.1/album",
         .requests = 1,
         .end = End::RedirectRefused,
         .detail = "redirect to ftp: not followed"},
        {.what = "a redirect to an unknown scheme",
         .reply = Reply::Redirect("ardelon-x://127.0.0.1/album", "HTTP/1.1 307 Temporary Redirect", "moved"),
         .status = "307 Temporary Redirect",
         .body = "",
         .location = "ardelon-x://127.0.0.1/album",
         .requests = 1,
         .end = End::RedirectRefused,
         .detail = "redirect to ardelon-x: not followed"},
        {.what = "404 with a body",
         .reply = Reply::Make("HTTP/1.1 404 Not Found", {}, kTwo),
         .status = "404 Not Found",
         .page = kTwo,
         .body = kTwo,
         .pictures = 2},
        {.what = "404 without a body",
         .reply = Reply::Make("HTTP/1.1 404 Not Found", {}),
         .status = "404 Not Found",
         .body = ""},
        {.what = "500 with a body",
         .reply = Reply::Make("HTTP/1.1 500 Internal Server Error", {}, "broken"),
         .status = "500 Internal Server Error",
         .page = "broken",
         .body = "broken"},
        {.what = "500 without a body, then closed",
         .reply = Reply::Raw("HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n"),
         .status = "500 Internal Server Error",
         .body = ""},
        {.what = "an empty body", .reply = Reply::Page(""), .status = "200 OK", .body = ""},
        {.what = "a zero byte in the page",
         .reply = Reply::Page(zeroPage),
         .status = "200 OK",
         .page = kFirst,
         .body = zeroPage,
         .pictures = 1},
        {.what = "invalid GBK sequences in the page",
         .reply = Reply::Page(badGbk),
         .status = "200 OK",
         .page = badGbk,
         .body = badGbk,
         .pictures = 2},
        {.what = "binary garbage where HTML was expected",
         .reply = Reply::Page(garbage, "application/octet-stream"),
         .status = "200 OK",
         .page = garbage.substr(0, garbage.find('\0')),
         .body = garbage},
        {.what = "binary garbage without zero bytes",
         .reply = Reply::Page(Garbage(false)),
         .status = "200 OK",
         .page = Garbage(false),
         .body = Garbage(false)},
    };

    TestHttpServer server;
    server.Route("/healthy", Reply::Page(kTwo));
    SelfSignedTlsServer tls;
    ASSERT_TRUE(tls.Running()) << "openssl could not start a TLS server";
    int events = 0;
    platform::InstallPendingEventsHandler([&events] { ++events; });

    for (const PageFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        TestHttpServer faulty;  // its own server, so a stall ends with the row
        faulty.Route("/fault", fault.reply);
        std::string url = faulty.Url("/fault");
        if (fault.where == Where::SelfSignedTls) url = tls.Url("/fault");
        if (fault.where == Where::Refused) {
            TestHttpServer gone;
            url = gone.Url("/fault");
        }

        Text status = "untouched";
        Text headers = "untouched";
        Text location = "untouched";
        ByteSet body = {'u'};
        WebRequestOptions options;
        options.statusText = &status;
        options.responseHeaders = &headers;
        options.location = &location;
        options.responseBody = &body;
        platform::TransferReport report{End::Whole, "untouched"};
        options.transfer = &report;
        // The same time-out as the default 30 seconds, shortened so that the
        // stalls end soon.
        options.timeoutSeconds = 2;
        events = 0;
        const Text page = WebRequest(url, options);

        EXPECT_EQ(status, fault.status);
        EXPECT_EQ(page, fault.page);
        EXPECT_EQ(std::string(body.begin(), body.end()), fault.body.value_or("u"));
        EXPECT_EQ(location, fault.location.value_or("untouched"));
        // A numbered failure leaves the headers alone; a response hands back
        // its own, status line first.
        if (fault.status.front() == '7') {
            EXPECT_EQ(headers, "untouched");
        } else {
            EXPECT_EQ(headers.substr(0, headers.find("\r\n")), "HTTP/1.1 " + fault.status);
        }
        EXPECT_EQ(PictureCount(page), fault.pictures);
        EXPECT_EQ(report.end, fault.end) << report.detail;
        if (fault.end == End::Whole) {
            EXPECT_EQ(report.detail, "");
        } else {
            EXPECT_NE(report.detail.find(fault.detail), std::string::npos) << report.detail;
        }
        if (fault.requests) {
            EXPECT_EQ(faulty.RequestCount(), *fault.requests);
        }
        // The window got to handle its events on the way out, and the next
        // page comes whole: nothing of the fault stays behind.
        EXPECT_GT(events, 0);
        EXPECT_EQ(WebRequest(server.Url("/healthy")), kTwo);
    }
    platform::InstallPendingEventsHandler(nullptr);
}

// A link with a user name and password in it: the page request takes no
// credentials from the link, so nothing of them goes out or comes back.
TEST(PageFaults, CredentialsInTheLinkGoNowhere) {
    TestHttpServer server;
    server.Route("/album", Reply::Page(kTwo));
    Text status;
    Text headers;
    WebRequestOptions options;
    options.statusText = &status;
    options.responseHeaders = &headers;
    const Text page = WebRequest("http://user:secret@" + server.HostPort() + "/album", options);
    EXPECT_EQ(page, kTwo);
    EXPECT_EQ(status, "200 OK");
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.LastRequest().raw.find("secret"), std::string::npos);
    EXPECT_EQ(server.LastRequest().Header("Authorization"), "");
    EXPECT_EQ(headers.find("secret"), std::string::npos);
}

// The page cap: 32 MiB of body, whatever the server sends.
constexpr std::size_t kPageCap = 32u << 20;

// GBK text around the elements: 中文 and a line break, over and over.
const std::string kFiller = "\xd6\xd0\xce\xc4 <p>\r\n";

// Filler up to `size` bytes in all, then `element` ending there.
void FillUpTo(std::string& page, std::size_t size, const std::string& element) {
    while (page.size() + kFiller.size() + element.size() <= size) page += kFiller;
    page.append(size - element.size() - page.size(), ' ');
    page += element;
}

// Three pictures served beside the page, and their elements.
std::vector<std::string> ServePictures(TestHttpServer& server) {
    std::vector<std::string> elements;
    for (int i = 1; i <= 3; ++i) {
        const std::string path = "/p/" + std::to_string(i) + ".jpg";
        server.Route(path, Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(i)));
        elements.push_back(PictureElement(server.Url(path)));
    }
    return elements;
}

// The first two lines of ardelon-get's output: 获取到：, then the count.
std::string FoundLine(int count) {
    return "\xe8\x8e\xb7\xe5\x8f\x96\xe5\x88\xb0\xef\xbc\x9a\n" + std::to_string(count) + "\xe5\xbc\xa0\xe5\x9b\xbe.";
}
std::string FirstTwoLines(const std::string& out) { return out.substr(0, out.find('\n', out.find('\n') + 1)); }

// A page of exactly the cap, analysed by ardelon-get: the count takes in the
// elements at the start, in the middle and at the very end, and the peak
// memory of the whole analysis stays well under 512 MiB.
TEST(PageFaults, APageAtTheCapIsAnalysedWhole) {
    TestHttpServer server;
    const std::vector<std::string> elements = ServePictures(server);
    std::string page;
    page.reserve(kPageCap);
    page += elements[0];
    FillUpTo(page, kPageCap / 2, elements[1]);
    FillUpTo(page, kPageCap, elements[2]);
    ASSERT_EQ(page.size(), kPageCap);
    server.Route("/album", Reply::Page(std::move(page)));

    TempDir folder;
    const ProgramRun run = RunProgram(ARDELON_GET_PATH, {server.Url("/album"), folder.str()});
    const std::size_t peak = PeakChildMemory();

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(FirstTwoLines(run.out), FoundLine(3));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(ReadFileBytes(folder.path() / (std::to_string(i) + ".jpg")) == PictureBytes(i)) << i;
    EXPECT_LT(peak, MemoryBound(256u << 20)) << peak;
}

// An endless page: the request ends at the cap as a failed read, keeping and
// analysing the bytes up to it (an element that ends at the cap counts, one
// right after it does not), and memory stays within that of a page at the cap.
TEST(PageFaults, AnEndlessPageEndsAtTheCap) {
    TestHttpServer server;
    const std::vector<std::string> elements = ServePictures(server);
    std::string head = elements[0];
    FillUpTo(head, kPageCap, elements[1]);
    head += elements[2];
    Reply endless;  // no length: the body goes on until the connection ends
    endless.headers = {"Content-Type: text/html"};
    endless.stream = [&head](const Reply::Send& send, const Reply::Pause&) {
        if (!send(head)) return;
        std::string more;
        while (more.size() < (1u << 20)) more += kFiller;
        while (send(more)) {
        }
    };
    server.Route("/album", endless);

    Text status;
    platform::TransferReport report;
    WebRequestOptions options;
    options.statusText = &status;
    options.transfer = &report;
    const Text page = WebRequest(server.Url("/album"), options);
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(report.end, End::TooLarge);
    EXPECT_NE(report.detail.find("32 MiB"), std::string::npos) << report.detail;
    EXPECT_EQ(page.size(), kPageCap);
    EXPECT_TRUE(page == head.substr(0, kPageCap));
    EXPECT_EQ(PictureCount(page), 2);

    TempDir folder;
    const ProgramRun run = RunProgram(ARDELON_GET_PATH, {server.Url("/album"), folder.str()});
    const std::size_t peak = PeakChildMemory();
    EXPECT_EQ(FirstTwoLines(run.out), FoundLine(2)) << run.err;
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(ReadFileBytes(folder.path() / (std::to_string(i) + ".jpg")) == PictureBytes(i)) << i;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "3.jpg"));
    EXPECT_LT(peak, MemoryBound(256u << 20)) << peak;
}

// 50 MB of markup read by --pictures, with the folder named after the page's
// title: the request keeps the 32 MiB up to the cap and ends incomplete (4),
// the pictures in them are saved, and reading their markup, which holds
// millions of elements, keeps the peak memory to a few times the cap: the
// page, its UTF-8 text, the parser's copy of that and the pass itself (the
// markup's tree took 1.6 GiB).
TEST(PageFaults, TheMarkupOfAPageAtTheCapIsReadWithinAFewTimesItsSize) {
    TestHttpServer server;
    const std::vector<std::string> elements = ServePictures(server);
    std::string page = "<html><head><title>Fifty</title></head><body>" + elements[0];
    FillUpTo(page, kPageCap / 2, elements[1]);
    FillUpTo(page, 50u << 20, elements[2]);
    server.Route("/album", Reply::Page(std::move(page)));

    TempDir folder;
    const ProgramRun run = RunProgram(
        ARDELON_GET_PATH, {"--pictures", "--new-folder", "--album-name", "title", server.Url("/album"), folder.str()});
    const std::size_t peak = PeakChildMemory();
    EXPECT_EQ(run.exitStatus, 4) << run.err;
    EXPECT_EQ(FirstTwoLines(run.out), FoundLine(2)) << run.err;
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(ReadFileBytes(folder.path() / "Fifty" / (std::to_string(i) + ".jpg")) == PictureBytes(i)) << i;
    }
    EXPECT_LT(peak, MemoryBound(320u << 20)) << peak;
}

}  // namespace
}  // namespace ardelon::test
