// SPDX-License-Identifier: MIT
// The page request against servers that misbehave, on loopback. Each row says
// what the server does and what the request gives back: the status text (the
// code and reason of a status line, or a numbered error text), the page, the
// raw body, and how many picture elements the analysis then finds in the page.
// Error texts are GBK bytes from `printf '...' | iconv -t CP936 | xxd`.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "match/PatternMatcher.h"
#include "platform/PendingEvents.h"
#include "tests/app/AlbumPages.h"
#include "tests/cli/ProgramRun.h"
#include "tests/faults/SelfSignedTlsServer.h"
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
    for (int i = 0; i < 320; ++i)
        lines.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f'));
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
};

TEST(PageFaults, EachFaultGivesItsStatusAndWhatArrived) {
    const std::string chunkOne = HexLength(kFirst.size()) + "\r\n" + kFirst + "\r\n";
    const std::string zeroPage = kFirst + std::string(1, '\0') + kTwo;
    // A lead byte without a trail byte at the start, right before an
    // element's "<" and at the very end, and 0xFF, which GBK does not use.
    const std::string badGbk = "\x81" + kFirst + "\xff\x80\x81" + kFirst + "\xfe";
    const std::string garbage = Garbage(true);
    const PageFault faults[] = {
        {.what = "connection refused", .status = k711, .where = Where::Refused},
        {.what = "a self-signed certificate", .status = k711, .where = Where::SelfSignedTls},
        {.what = "reset before the status line", .reply = Reset(Reply::Raw("")), .status = k712},
        {.what = "closed before the status line", .reply = Reply::Raw(""), .status = k712},
        {.what = "reset right after the header lines",
         .reply = Reset(Cut(Reply::Page(kTwo), 0)),
         .status = "200 OK",
         .body = ""},
        {.what = "reset in the middle of the body",
         .reply = Reset(Cut(Reply::Page(kTwo), kFirst.size())),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1},
        {.what = "a body shorter than its Content-Length",
         .reply = Cut(Reply::Page(kTwo), kFirst.size()),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1},
        {.what = "a Content-Length of a terabyte, then a close",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n" + kFirst),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1},
        {.what = "a chunked body cut short",
         .reply = Cut(Reply::Chunked(kTwo, kFirst.size()), chunkOne.size()),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1},
        {.what = "a stall before the status line", .reply = Reply::Stall(), .status = k712},
        {.what = "half a status line, then a stall",
         .reply = StallAfter(Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"), 11),
         .status = k712},
        {.what = "a stall in the middle of the body",
         .reply = StallAfter(Reply::Page(kTwo), kFirst.size()),
         .status = "200 OK",
         .page = kFirst,
         .body = kFirst,
         .pictures = 1},
        {.what = "a status line that is not HTTP",
         .reply = Reply::Raw("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n\r\n" + kTwo),
         .status = k712},
        {.what = "a status line without a status code",
         .reply = Reply::Raw("HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok"),
         .status = k712},
        {.what = "a header line that is no header",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nno colon at all\r\nContent-Length: " +
                             std::to_string(kTwo.size()) + "\r\n\r\n" + kTwo),
         .status = k712},
        {.what = "binary bytes in a header value",
         .reply = Reply::Raw("HTTP/1.1 200 OK\r\nX-Binary: \x01\x02\xfe\xff\r\nContent-Length: " +
                             std::to_string(kTwo.size()) + "\r\n\r\n" + kTwo),
         .status = "200 OK",
         .page = kTwo,
         .body = kTwo,
         .pictures = 2},
        {.what = "a header block over 300 KB",
         .reply = Reply::Make("HTTP/1.1 200 OK", HugeHeaderBlock(), kTwo),
         .status = k712},
        // A redirect that is not followed leaves its own status and
        // Location; its body was skipped on the way, as the body of every
        // redirect that is followed is.
        {.what = "a redirect loop",
         .reply = Reply::Redirect("/fault", "HTTP/1.1 302 Found", "again"),
         .status = "302 Found",
         .body = "",
         .location = "/fault",
         .requests = 21},
        {.what = "a redirect to file:",
         .reply = Reply::Redirect("file:///etc/passwd", "HTTP/1.1 302 Found", "moved"),
         .status = "302 Found",
         .body = "",
         .location = "file:///etc/passwd",
         .requests = 1},
        {.what = "a redirect to ftp:",
         .reply = Reply::Redirect("ftp://127.0.0.1/album", "HTTP/1.1 301 Moved Permanently", "moved"),
         .status = "301 Moved Permanently",
         .body = "",
         .location = "ftp://127.0.0.1/album",
         .requests = 1},
        {.what = "a redirect to an unknown scheme",
         .reply = Reply::Redirect("ardelon-x://127.0.0.1/album", "HTTP/1.1 307 Temporary Redirect", "moved"),
         .status = "307 Temporary Redirect",
         .body = "",
         .location = "ardelon-x://127.0.0.1/album",
         .requests = 1},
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

// A 100 MB album page, served from memory, analysed by ardelon-get: the count
// takes in the elements at the start, in the middle and at the very end, and
// the program's peak memory stays within a few copies of the page.
TEST(PageFaults, AHundredMegabytePageIsAnalysedWhole) {
    constexpr std::size_t kPageBytes = 100u << 20;
    TestHttpServer server;
    std::vector<std::string> elements;
    for (int i = 1; i <= 3; ++i) {
        const std::string path = "/p/" + std::to_string(i) + ".jpg";
        server.Route(path, Reply::Make("HTTP/1.1 200 OK", {}, PictureBytes(i)));
        elements.push_back(PictureElement(server.Url(path)));
    }
    // GBK text around the elements: 中文 and a line break, over and over.
    std::string page;
    page.reserve(kPageBytes);
    const std::string filler = "\xd6\xd0\xce\xc4 <p>\r\n";
    const std::size_t fillerBytes = kPageBytes - elements[0].size() - elements[1].size() - elements[2].size();
    page += elements[0];
    for (std::size_t at = 0; at + filler.size() <= fillerBytes / 2; at += filler.size()) page += filler;
    page += elements[1];
    while (page.size() + filler.size() + elements[2].size() <= kPageBytes) page += filler;
    page += elements[2];
    server.Route("/album", Reply::Page(std::move(page)));

    TempDir folder;
    const ProgramRun run = RunProgram(ARDELON_GET_PATH, {server.Url("/album"), folder.str()});
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // 获取到：, then the count
    EXPECT_EQ(run.out.substr(0, run.out.find('\n', run.out.find('\n') + 1)),
              "\xe8\x8e\xb7\xe5\x8f\x96\xe5\x88\xb0\xef\xbc\x9a\n3\xe5\xbc\xa0\xe5\x9b\xbe.");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadFileBytes(folder.path() / (std::to_string(i) + ".jpg")), PictureBytes(i));
    // The page is held as bytes, as text and, for the matcher, as UTF-16
    // (twice its size), and converting makes one more UTF-16 copy: a handful
    // of copies, not more. ru_maxrss is in kilobytes, of the largest child
    // this test waited for.
    EXPECT_LT(static_cast<std::size_t>(children.ru_maxrss) * 1024, 8 * kPageBytes);
}

}  // namespace
}  // namespace ardelon::test
