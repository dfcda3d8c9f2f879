// SPDX-License-Identifier: MIT
// The HTTP file reader of the download worker against a loopback server:
// what goes out, connection reuse, and bodies with and without a length.
#include "platform/http/PictureReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Gate.h"
#include "tests/support/SelfSignedTlsServer.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::platform {
namespace {

using test::Gate;
using test::ReceivedRequest;
using test::Reply;
using test::TestHttpServer;

// A fetch and the bytes it handed on, collected in memory.
struct Fetched {
    PictureFetch fetch;
    std::string bytes;
};
Fetched FetchInto(PictureReader& reader, const std::string& address) {
    Fetched fetched;
    fetched.fetch = reader.Fetch(address, [&fetched](const unsigned char* data, std::size_t size) {
        fetched.bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
    return fetched;
}

// A worker's pictures from one server take one connection, whichever
// version the server answers with. The window's requests are HTTP/1.0 and
// ask to keep the connection, as the browser named in the user agent does;
// the terminal's are HTTP/1.1, which keeps it unasked, as `curl
// http://127.0.0.1:PORT/1.jpg http://127.0.0.1:PORT/2.jpg` sent them ("GET
// /1.jpg HTTP/1.1", no Connection line, both over one connection).
TEST(PictureReader, PicturesFromOneServerShareOneConnection) {
    struct Answer {
        const char* why;
        std::string statusLine;
        std::vector<std::string> headers;
    };
    const Answer http11 = {"an HTTP/1.1 answer", "HTTP/1.1 200 OK", {}};
    const Answer http10 = {
        "an HTTP/1.0 answer that keeps the connection", "HTTP/1.0 200 OK", {"Connection: keep-alive"}};
    struct Reader {
        const char* who;
        bool http11;
        std::string version;
        std::string connection;  // the Connection line's value, "" when none goes out
        std::vector<Answer> answers;
    };
    // (An HTTP/1.0 server is left out for the terminal: once it has answered
    // in HTTP/1.0, libcurl asks again in HTTP/1.0 over the kept connection,
    // without asking to keep it, and the server closes it.)
    const Reader readers[] = {
        {"the window's", false, "HTTP/1.0", "Keep-Alive", {http11, http10}},
        {"the terminal's", true, "HTTP/1.1", "", {http11}},
    };
    for (const Reader& r : readers) {
        for (const Answer& a : r.answers) {
            SCOPED_TRACE(std::string(r.who) + ", " + a.why);
            TestHttpServer server;
            for (const char* name : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
                server.Route(name, Reply::Make(a.statusLine, a.headers, std::string("picture ") + name));
            }
            ReaderSettings settings;
            settings.http11 = r.http11;
            PictureReader reader(kPictureBytesCap, settings);
            for (const char* name : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
                const Fetched got = FetchInto(reader, server.Url(name));
                EXPECT_TRUE(got.fetch.complete) << got.fetch.error;
                EXPECT_EQ(got.fetch.status, 200);
                EXPECT_EQ(got.bytes, std::string("picture ") + name);
            }
            EXPECT_EQ(server.ConnectionCount(), 1);
            ASSERT_EQ(server.Requests().size(), 3u);
            for (const test::ReceivedRequest& request : server.Requests()) {
                EXPECT_EQ(request.version, r.version);
                EXPECT_EQ(request.Header("Connection"), r.connection);
                EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
            }
        }
    }
}

// A server that closes after every answer: each picture comes whole over a
// connection of its own, never over the one the server closed.
// The caller is asked about each 2xx answer once its header lines are in,
// before any of its body: a refusal ends the fetch with no byte handed on
// (a server that then sends nothing cannot hold it), and it is marked as one
// that would end the same way. Redirects and error answers are not asked about.
TEST(PictureReader, AnAnswerTheCallerRefusesEndsBeforeItsBody) {
    TestHttpServer server;
    Reply silent = Reply::Make("HTTP/1.1 200 OK", {}, std::string(1000, 'x'));
    silent.stallAfter = 0;
    server.Route("/silent.jpg", silent);
    server.Route("/whole.jpg", Reply::Make("HTTP/1.1 200 OK", {}, "0123456789"));
    server.Route("/moved.jpg", Reply::Redirect("/whole.jpg"));
    server.Route("/gone.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"));
    server.Route("/chunked.jpg", Reply::Chunked("abcdef", 2, "image/jpeg"));
    struct Case {
        const char* path;
        bool admit;
        std::vector<std::optional<std::uint64_t>> asked;  // the lengths each question saw
        std::string bytes;
        bool complete;
    };
    const Case cases[] = {
        {"/silent.jpg", false, {1000}, "", false},      {"/whole.jpg", false, {10}, "", false},
        {"/whole.jpg", true, {10}, "0123456789", true}, {"/moved.jpg", true, {10}, "0123456789", true},
        {"/gone.jpg", false, {}, "gone", true},         {"/chunked.jpg", true, {std::nullopt}, "abcdef", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.admit ? " admitted" : " refused"));
        // A bound for a reader that waited for the silent body, not a measure.
        ReaderSettings settings;
        settings.stallTimeout = std::chrono::seconds(20);
        PictureReader reader(kPictureBytesCap, settings);
        std::vector<std::optional<std::uint64_t>> asked;
        PictureRequest request{server.Url(c.path), {}};
        request.admits = [&](const PictureFetch& answer) {
            EXPECT_EQ(answer.status, 200);
            asked.push_back(answer.contentLength);
            return c.admit;
        };
        std::string bytes;
        const PictureFetch fetch =
            reader.Wait(reader.Start(request, [&bytes](const unsigned char* data, std::size_t size) {
                bytes.append(reinterpret_cast<const char*>(data), size);
                return true;
            }));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(fetch.complete, c.complete);
        EXPECT_EQ(fetch.unfetchable, !c.admit && !c.asked.empty());
    }
}

TEST(PictureReader, AServerThatClosesGetsANewConnectionPerPicture) {
    TestHttpServer server;
    Reply reply = Reply::Make("HTTP/1.0 200 OK", {}, "whole");
    reply.close = true;
    server.Route("/p.jpg", reply);
    PictureReader reader;
    for (int i = 0; i < 3; ++i) {
        const Fetched got = FetchInto(reader, server.Url("/p.jpg"));
        EXPECT_TRUE(got.fetch.complete) << got.fetch.error;
        EXPECT_EQ(got.bytes, "whole");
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
        const Fetched got = FetchInto(reader, server.Url("/" + std::to_string(++n) + ".jpg"));
        EXPECT_EQ(got.fetch.complete, c.complete);
        EXPECT_TRUE(got.bytes == c.kept) << got.bytes.size() << " bytes";
        EXPECT_EQ(got.fetch.bytes, c.kept.size());
    }
}

// A body in a transfer coding other than chunked is refused before any of it
// is read: the stored bytes would otherwise be what libcurl inflated, not
// what the server sent. A body over the cap stops at the cap, as a break.
TEST(PictureReader, OnlyChunkedIsUndoneAndTheCapEndsABody) {
    // `gzip -nc < /dev/null`: an empty gzip member.
    const std::string gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
    struct Case {
        const char* why;
        Reply reply;
        std::string kept;
        bool complete;
        std::string error;  // part of the error text
    };
    const Case cases[] = {
        {"gzip before chunked",
         Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n14\r\n" + gzipped + "\r\n0\r\n\r\n"),
         "", false, "\"gzip\" is not accepted"},
        {"deflate alone, with a close", Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\n\r\nxyz"), "",
         false, "\"deflate\" is not accepted"},
        {"chunked in capitals",
         Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n3\r\nabc\r\n0\r\n\r\n"), "abc", true, ""},
        {"Content-Encoding is left as it is", Reply::Make("HTTP/1.1 200 OK", {"Content-Encoding: gzip"}, gzipped),
         gzipped, true, ""},
        {"a body over the cap of 1000 bytes", Reply::Make("HTTP/1.1 200 OK", {}, std::string(1500, 'p')),
         std::string(1000, 'p'), false, "size cap of 1000 bytes"},
        {"a body at the cap", Reply::Make("HTTP/1.1 200 OK", {}, std::string(1000, 'q')), std::string(1000, 'q'), true,
         ""},
    };
    TestHttpServer server;
    PictureReader reader(1000);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = "/" + std::to_string(++n) + ".jpg";
        server.Route(path, c.reply);
        const Fetched got = FetchInto(reader, server.Url(path));
        EXPECT_EQ(got.fetch.complete, c.complete) << got.fetch.error;
        EXPECT_TRUE(got.bytes == c.kept) << got.bytes.size() << " bytes";
        EXPECT_NE(got.fetch.error.find(c.error), std::string::npos) << got.fetch.error;
    }
}

// A failure that comes of the address or of what the server is set up to
// send is marked as one that another attempt would only repeat; a passing
// fault is not.
TEST(PictureReader, AFailureThatWouldRepeatIsMarkedAsSuch) {
    TestHttpServer server;
    test::SelfSignedTlsServer tls;
    ASSERT_TRUE(tls.Running()) << "openssl could not start a TLS server";
    std::string refused;
    {
        TestHttpServer gone;
        refused = gone.Url("/x.jpg");
    }
    Reply cut = Reply::Make("HTTP/1.1 200 OK", {}, "0123456789");
    cut.closeAfter = 4;
    server.Route("/gzip.jpg", Reply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxyz"));
    server.Route("/busy.jpg", Reply::Make("HTTP/1.1 503 Service Unavailable", {}, "busy"));
    server.Route("/cut.jpg", cut);
    struct Case {
        std::string address;
        bool unfetchable;
    };
    const Case cases[] = {
        {server.Url("/gzip.jpg"), true},  {tls.Url("/x.jpg"), true},  // a certificate nobody vouches for
        {"/relative/x.jpg", true},        {"ftp://127.0.0.1/x.jpg", true}, {"http://[127.0.0.1/x.jpg", true},
        {server.Url("/busy.jpg"), false}, {server.Url("/cut.jpg"), false}, {refused, false},
    };
    // The window's reader, and the terminal's, which offers HTTP/2 to the TLS server.
    for (const bool http11 : {false, true}) {
        ReaderSettings settings;
        settings.http11 = http11;
        PictureReader reader(kPictureBytesCap, settings);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(http11 ? "the terminal's, " : "the window's, ") + c.address);
            const Fetched got = FetchInto(reader, c.address);
            EXPECT_EQ(got.fetch.unfetchable, c.unfetchable) << got.fetch.error;
        }
    }
}

// Addresses go out as a browser sends them: spaces and other characters that
// may not stand in a URL percent-encoded, UTF-8 for non-ASCII, "%" as written.
TEST(PictureReader, AddressesAreEncodedAsABrowserEncodesThem) {
    struct Case {
        const char* why;
        std::string path;    // as handed to the reader, UTF-8
        std::string target;  // as it goes out (echo -n 中 | iconv -t UTF-8 | xxd: e4 b8 ad)
    };
    const Case cases[] = {
        {"a space", "/my picture.jpg", "/my%20picture.jpg"},
        {"Chinese characters", "/\xe4\xb8\xad.jpg", "/%E4%B8%AD.jpg"},
        {"an escape already written", "/a%20b.jpg", "/a%20b.jpg"},
        {"quotes and angle brackets", "/\"<x>\".jpg?q={1}", "/%22%3Cx%3E%22.jpg?q=%7B1%7D"},
        {"a query with a space", "/p.jpg?name=a b", "/p.jpg?name=a%20b"},
    };
    TestHttpServer server;
    PictureReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.RouteTarget(c.target, Reply::Make("HTTP/1.1 200 OK", {}, "found"));
        const Fetched got = FetchInto(reader, server.Url(c.path));
        EXPECT_EQ(server.LastRequest().target, c.target);
        EXPECT_EQ(got.bytes, "found");
    }
}

// A host name that is not ASCII goes out in its ASCII form, not
// percent-encoded (`python3 -c "print('中文.localhost'.encode('idna'))"`);
// names under "localhost" reach the loopback server without a name service.
TEST(PictureReader, AnInternationalHostNameGoesOutInItsAsciiForm) {
    TestHttpServer server;
    server.Route("/a.jpg", Reply::Make("HTTP/1.1 200 OK", {}, "found"));
    PictureReader reader;
    const std::string port = std::to_string(server.Port());
    const Fetched got =
        FetchInto(reader, "http://\xe4\xb8\xad\xe6\x96\x87.localhost:" + port + "/a.jpg");  // UTF-8 中文
    EXPECT_TRUE(got.fetch.complete) << got.fetch.error;
    EXPECT_EQ(got.bytes, "found");
    EXPECT_EQ(server.LastRequest().Header("Host"), "xn--fiq228c.localhost:" + port);
}

// Extra request headers go out with the fixed ones; the status and the
// headers a caller judges a response by come back, those of the final
// response after a redirect.
TEST(PictureReader, ExtraHeadersGoOutAndTheFinalResponsesHeadersComeBack) {
    TestHttpServer server;
    server.Route("/moved.jpg", Reply::Redirect("/part.jpg", "HTTP/1.1 302 Found", "x"));
    server.Route("/part.jpg", Reply::Make("HTTP/1.1 206 Partial Content",
                                          {"Content-Range: bytes 4-8/9", "Retry-After:  120 "}, "45678"));
    PictureReader reader;
    std::string bytes;
    const PictureFetch fetch =
        reader.Wait(reader.Start(PictureRequest{server.Url("/moved.jpg"), {"Range: bytes=4-", "Cookie: a=1"}},
                                 [&bytes](const unsigned char* data, std::size_t size) {
                                     bytes.append(reinterpret_cast<const char*>(data), size);
                                     return true;
                                 }));
    EXPECT_TRUE(fetch.complete) << fetch.error;
    EXPECT_EQ(bytes, "45678");
    EXPECT_EQ(fetch.status, 206);
    EXPECT_EQ(fetch.contentLength, std::optional<std::uint64_t>(5));
    EXPECT_EQ(fetch.contentRange, "bytes 4-8/9");
    EXPECT_EQ(fetch.retryAfter, "120");
    const ReceivedRequest last = server.LastRequest();
    EXPECT_EQ(last.path, "/part.jpg");
    EXPECT_EQ(last.Header("Range"), "bytes=4-");
    EXPECT_EQ(last.Header("Cookie"), "a=1");
    EXPECT_EQ(last.HeaderCount("Connection"), 1u);
}

// Fetches in flight together: each one's bytes reach its own sink whatever
// order the answers come in, a picture whose server holds it back keeps none
// of the others waiting, and a cancelled one is not heard of again.
TEST(PictureReader, FetchesInFlightTogetherEndEachOnItsOwn) {
    TestHttpServer server;
    Gate gate;
    server.Route("/held.jpg", [wait = gate.Waiter()](const ReceivedRequest&) {
        wait();
        return Reply::Make("HTTP/1.1 200 OK", {}, "held");
    });
    server.Route("/never.jpg", Reply::Stall());
    for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"})
        server.Route(name, Reply::Make("HTTP/1.1 200 OK", {}, std::string(200000, name[1])));
    PictureReader reader;
    std::map<std::string, std::string> got;
    const auto start = [&](const std::string& name) {
        return reader.Start(PictureRequest{server.Url(name), {}},
                            [&got, name](const unsigned char* data, std::size_t size) {
                                got[name].append(reinterpret_cast<const char*>(data), size);
                                return true;
                            });
    };
    const auto held = start("/held.jpg");
    const auto never = start("/never.jpg");
    const auto a = start("/a.jpg");
    const auto b = start("/b.jpg");
    const auto c = start("/c.jpg");
    // The later ones end while the first is held at the server.
    EXPECT_TRUE(reader.Wait(c).complete);
    EXPECT_TRUE(reader.Wait(a).complete);
    EXPECT_TRUE(reader.Wait(b).complete);
    for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"}) EXPECT_EQ(got[name], std::string(200000, name[1]));
    reader.Cancel(never);
    gate.Open();
    EXPECT_TRUE(reader.Wait(held).complete);
    EXPECT_EQ(got["/held.jpg"], "held");
    EXPECT_EQ(got.count("/never.jpg"), 0u);
    EXPECT_EQ(server.RequestCount(), 5u);
}

// A sink learns the answer whose body it takes (that after the redirect),
// and a pause drives the fetches in flight, so their bytes come meanwhile.
TEST(PictureReader, SinksSeeTheirAnswerAndAPauseKeepsFetchesGoing) {
    TestHttpServer server;
    server.Route("/moved.jpg", Reply::Redirect("/part.jpg"));
    server.Route("/part.jpg", Reply::Make("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 4-8/9"}, "45678"));
    PictureReader reader;
    PictureReader::Ticket ticket = 0;
    std::vector<PictureFetch> seen;
    std::string bytes;
    ticket = reader.Start(PictureRequest{server.Url("/moved.jpg"), {"Range: bytes=4-"}},
                          [&](const unsigned char* data, std::size_t size) {
                              seen.push_back(reader.Answer(ticket));
                              bytes.append(reinterpret_cast<const char*>(data), size);
                              return true;
                          });
    // Bounded by the number of slices, not by a time to be met.
    for (int slice = 0; slice < 300 && bytes.size() < 5; ++slice) reader.Drive(std::chrono::milliseconds(100));
    EXPECT_EQ(bytes, "45678");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().status, 206);
    EXPECT_EQ(seen.front().contentRange, "bytes 4-8/9");
    EXPECT_EQ(seen.front().contentLength, std::optional<std::uint64_t>(5));
    const PictureFetch fetch = reader.Wait(ticket);
    EXPECT_TRUE(fetch.complete) << fetch.error;
    EXPECT_EQ(fetch.bytes, 5u);
}

// A fetch held back from its sink takes nothing more, and its wait is no
// silence of the server's: the stall bound does not end it. Let go, it comes
// whole.
TEST(PictureReader, AHeldFetchTakesNothingAndOutlastsTheStallBound) {
    TestHttpServer server;
    const std::string body(1 << 20, 'h');
    server.Route("/large.jpg", Reply::Make("HTTP/1.1 200 OK", {}, body));
    ReaderSettings settings;
    settings.stallTimeout = std::chrono::milliseconds(200);
    PictureReader reader(kPictureBytesCap, settings);
    PictureReader::Ticket ticket = 0;
    std::string bytes;
    bool holdAtFirst = true;
    ticket =
        reader.Start(PictureRequest{server.Url("/large.jpg"), {}}, [&](const unsigned char* data, std::size_t size) {
            bytes.append(reinterpret_cast<const char*>(data), size);
            // From its sink, as a caller holds a fetch that has staged enough.
            if (holdAtFirst) reader.Hold(ticket, true);
            holdAtFirst = false;
            return true;
        });
    for (int slice = 0; slice < 300 && bytes.empty(); ++slice) reader.Drive(std::chrono::milliseconds(100));
    ASSERT_FALSE(bytes.empty());
    const std::size_t first = bytes.size();
    ASSERT_LT(first, body.size());
    // Three times the stall bound: nothing ends it, nothing more comes.
    for (int slice = 0; slice < 6; ++slice) EXPECT_FALSE(reader.Drive(std::chrono::milliseconds(100)));
    EXPECT_FALSE(reader.Ended(ticket));
    EXPECT_EQ(bytes.size(), first);

    reader.Hold(ticket, false);
    const PictureFetch fetch = reader.Wait(ticket);
    EXPECT_TRUE(fetch.complete) << fetch.error;
    EXPECT_EQ(bytes, body);
}

}  // namespace
}  // namespace ardelon::platform
