// SPDX-License-Identifier: MIT
// The loopback test server itself, spoken to over plain sockets: keep-alive,
// HTTP/1.0, routing, bodies in and out, parallel clients, and a destruction
// that ends stalled connections instead of hanging.
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ardelon::test {
namespace {

// A plain client connection to the server.
class Client {
public:
    // A failed connect leaves only connected_ false. Tests that don't check it see an empty string
    // from Read, because recv on such a socket fails at once.
    explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd_); }
    bool connected() const { return connected_; }
    // MSG_NOSIGNAL makes a write to a connection the server has closed fail quietly, where SIGPIPE
    // would end the whole test program. The result is dropped because the tests judge by the reply
    // and by what the server recorded.
    void Send(const std::string& bytes) { (void)send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads until `count` bytes arrived or the server closed.
    std::string Read(std::size_t count) {
        std::string data;
        char chunk[4096];
        while (data.size() < count) {
            // Asks for no more than is still missing, so bytes past `count` stay in the socket for
            // the next Read.
            ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, count - data.size()), 0);
            // 0 is an orderly close and -1 an error such as a reset. Both return what has arrived
            // so far, so a short string is how a caller notices either.
            if (n <= 0) break;
            data.append(chunk, static_cast<std::size_t>(n));
        }
        return data;
    }
    // The count is never reached, so only a close or an error ends this read. On a connection the
    // server keeps open it would block.
    std::string ReadToEnd() { return Read(SIZE_MAX); }
    int fd() const { return fd_; }

private:
    int fd_;
    bool connected_ = false;
};

// The full reply to Reply::Page("ok"), 65 bytes. It is compared byte for byte, so the order and
// spelling of the headers count too.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\nok";

TEST(TestHttpServer, KeepAliveServesSeveralRequestsOnOneConnection) {
    TestHttpServer server;
    server.Route("/a", Reply::Page("ok"));
    Client client(server.Port());
    ASSERT_TRUE(client.connected());
    // Both requests at once: the second waits in the buffer behind the first.
    client.Send("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /a?2 HTTP/1.1\r\nHost: x\r\n\r\n");
    // Reads exactly 130 bytes, two replies of 65. ReadToEnd would hang here, as neither request
    // asks the server to close.
    EXPECT_EQ(client.Read(2 * kOk.size()), kOk + kOk);
    client.Send("GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.ReadToEnd(), kOk);
    std::vector<ReceivedRequest> requests = server.Requests();
    // Stops the test on a wrong count, because requests[1] is indexed right below.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].target, "/a?2");
    EXPECT_EQ(requests[1].path, "/a");
    // The middle request shows both cuts: its raw bytes hold nothing of the request before it in
    // the same send, and nothing of the one sent later.
    EXPECT_EQ(requests[1].raw, "GET /a?2 HTTP/1.1\r\nHost: x\r\n\r\n");
    // Connections are numbered from 1, and all three requests came over the first.
    for (const ReceivedRequest& request : requests) EXPECT_EQ(request.connection, 1);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(TestHttpServer, Http10ClosesUnlessKeepAliveIsAsked) {
    TestHttpServer server;
    server.Route("/a", Reply::Page("ok"));
    {
        Client client(server.Port());
        client.Send("GET /a HTTP/1.0\r\n\r\n");
        // That ReadToEnd returns at all is part of the check: the request names no Connection
        // header, so the server itself must close after an HTTP/1.0 reply.
        EXPECT_EQ(client.ReadToEnd(), kOk);
    }
    Client client(server.Port());
    // The first request asks to stay open, so the second is still served. The second does not ask,
    // and so its reply ends the connection.
    client.Send("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET /a HTTP/1.0\r\n\r\n");
    EXPECT_EQ(client.ReadToEnd(), kOk + kOk);
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST(TestHttpServer, RoutesByTargetThenPathElse404) {
    TestHttpServer server;
    server.Route("/r", Reply::Page("by path"));
    // This target also has the path /r, so both routes fit "/r?exact" and the reply shows that the
    // exact target wins.
    server.RouteTarget("/r?exact", Reply::Page("by target"));
    // The handler asks for "x-name" while the request below sends "X-Name", so the lookup has to
    // ignore letter case.
    server.Route("/h", [](const ReceivedRequest& request) { return Reply::Page(request.Header("x-name")); });
    struct Case {
        std::string request;
        std::string reply;
    };
    // The HEAD row expects the head of the GET reply, with the Content-Length of 7 for "by path",
    // but no body after it.
    const Case cases[] = {
        {"GET /r?other HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 7\r\n\r\nby path"},
        {"GET /r?exact HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nby target"},
        {"GET /h HTTP/1.1\r\nX-Name: handler\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 7\r\n\r\nhandler"},
        {"GET /nothing HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nnot found"},
        {"HEAD /r HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 7\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // A new connection for each case, so nothing left from one reply can be read as the start
        // of the next.
        Client client(server.Port());
        client.Send(c.request);
        // These requests leave the connection open, so the read is bounded by the expected size
        // instead of waiting for a close.
        EXPECT_EQ(client.Read(c.reply.size()), c.reply);
    }
}

TEST(TestHttpServer, RequestBodiesByLengthAndChunked) {
    TestHttpServer server;
    server.Route("/b", Reply::Page("ok"));
    Client client(server.Port());
    // Chunks of 3 and 2 bytes, then the zero chunk, a trailer line "T: 1" and the blank line that
    // ends the request.
    const std::string chunked =
        "POST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n";
    // Both requests go out in one send. The server has to take exactly 5 bytes as the first body,
    // or the second request would not start at its "POST".
    client.Send("POST /b HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" + chunked);
    EXPECT_EQ(client.Read(2 * kOk.size()), kOk + kOk);
    std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "hello");
    // Head() holds the request line and the headers with their line ends, but not the blank line
    // that closes them.
    EXPECT_EQ(requests[0].Head(), "POST /b HTTP/1.1\r\nContent-Length: 5\r\n");
    EXPECT_EQ(requests[1].body, "abcde");
    // The body is the decoded "abcde", while raw keeps the chunk sizes and the trailer as they
    // were sent.
    EXPECT_EQ(requests[1].raw, chunked);
}

TEST(TestHttpServer, ScriptedRepliesGoOutAsWritten) {
    TestHttpServer server;
    // Five bytes in pieces of 2 go out as chunks of 2, 2 and 1, then the zero chunk.
    server.Route("/chunked", Reply::Chunked("abcde", 2, "text/plain"));
    server.Route("/redirect", Reply::Redirect("/there", "HTTP/1.1 301 Moved Permanently"));
    Reply cut = Reply::Page("0123456789");
    // Counts body bytes, not bytes of the whole reply: the head goes out complete and still
    // announces 10, then "012" follows and the connection closes.
    cut.closeAfter = 3;
    server.Route("/cut", cut);
    // A raw reply gets no status line and no headers; its text is all that reaches the client.
    server.Route("/raw", Reply::Raw("anything at all"));
    struct Case {
        std::string path;
        std::string reply;
    };
    const Case cases[] = {
        {"/chunked",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\nab\r\n2\r\ncd\r\n1\r\ne\r\n0\r\n\r\n"},
        {"/redirect", "HTTP/1.1 301 Moved Permanently\r\nLocation: /there\r\nContent-Length: 0\r\n\r\n"},
        {"/cut", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\n\r\n012"},
        {"/raw", "anything at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Client client(server.Port());
        client.Send("GET " + c.path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(client.ReadToEnd(), c.reply);
    }
}

// A reset comes after everything that was sent: the client reads the bytes,
// then the connection fails instead of ending.
TEST(TestHttpServer, ResetEndsTheConnectionWithAnErrorAfterWhatWasSent) {
    TestHttpServer server;
    Reply cut = Reply::Page("0123456789");
    cut.closeAfter = 3;
    cut.reset = true;
    server.Route("/cut", cut);
    const std::string sent = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\n\r\n012";
    Client client(server.Port());
    client.Send("GET /cut HTTP/1.1\r\n\r\n");
    // Takes exactly the bytes that were sent, so the next recv meets the end of the connection and
    // nothing else.
    EXPECT_EQ(client.Read(sent.size()), sent);
    char byte;
    // An orderly close would return 0 here; only a reset gives -1.
    EXPECT_EQ(recv(client.fd(), &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST(TestHttpServer, ParallelClientsAreAllServed) {
    TestHttpServer server;
    server.Route("/p", [](const ReceivedRequest& request) { return Reply::Page(request.target); });
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value because the loop goes on changing it. The rest may be
        // references, since the threads are joined before those objects go out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // Gives each request its own target: thread 3, round 7 asks for /p?307.
                std::string target = "/p?" + std::to_string(t * 100 + i);
                Client client(server.Port());
                client.Send("GET " + target + " HTTP/1.1\r\nConnection: close\r\n\r\n");
                // The handler echoes the target as the body, so it must stand right after the
                // blank line. Threads only count mismatches, and the count is checked after the
                // joins.
                if (client.ReadToEnd().find("\r\n\r\n" + target) == std::string::npos) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(server.RequestCount(), 80u);
    EXPECT_EQ(server.ConnectionCount(), 80);
}

// A stall lasts until the server goes; destroying it must end the stalled
// connection threads rather than wait for them forever.
TEST(TestHttpServer, DestructionEndsStallsAndOpenConnections) {
    // Held by pointer so that the test can destroy the server while its clients are still
    // connected.
    auto server = std::make_unique<TestHttpServer>();
    Reply midBody = Reply::Page("0123456789");
    // Like closeAfter this counts body bytes: the head and "01" go out, then the reply stalls.
    midBody.stallAfter = 2;
    server->Route("/stall", Reply::Stall());
    server->Route("/mid", midBody);
    Client stalled(server->Port());
    Client mid(server->Port());
    // Never sends a request, so the server is destroyed with one connection still waiting for its
    // first bytes.
    Client idle(server->Port());
    stalled.Send("GET /stall HTTP/1.1\r\n\r\n");
    mid.Send("GET /mid HTTP/1.1\r\n\r\n");
    const std::string partial = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\n\r\n01";
    EXPECT_EQ(mid.Read(partial.size()), partial);
    // Without this the server could go before it has read /stall, and the test would not meet a
    // stalled reply.
    ASSERT_TRUE(server->WaitForRequests(2, std::chrono::seconds(10)));
    server.reset();
    // Each client sees its connection end with nothing further: `stalled` never got a byte, and
    // `mid` has already read its partial reply.
    EXPECT_EQ(stalled.ReadToEnd(), "");
    EXPECT_EQ(mid.ReadToEnd(), "");
    EXPECT_EQ(idle.ReadToEnd(), "");
}

// A streamed body goes out piece by piece after the head; a dripping one
// ends as soon as the server is destroyed, mid-pause.
TEST(TestHttpServer, StreamedBodiesFollowTheHeadAndEndWithTheServer) {
    auto server = std::make_unique<TestHttpServer>();
    Reply counted;
    // The reply carries no Content-Length, so only the close tells the client where the streamed
    // body ends.
    counted.headers = {"Connection: close"};
    counted.stream = [](const Reply::Send& send, const Reply::Pause&) {
        for (char c = 'a'; c <= 'c'; ++c) {
            if (!send(std::string(3, c))) return;
        }
    };
    // Copies the status line and headers of `counted`; only the stream is replaced.
    Reply drip = counted;
    drip.stream = [](const Reply::Send& send, const Reply::Pause& pause) {
        // The first "x" goes out before any pause. The loop ends when send or pause returns false,
        // which is how the server stops a stream that has no end of its own.
        while (send("x") && pause(std::chrono::seconds(5))) {
        }
    };
    server->Route("/counted", counted);
    server->Route("/drip", drip);

    Client whole(server->Port());
    whole.Send("GET /counted HTTP/1.1\r\n\r\n");
    EXPECT_EQ(whole.ReadToEnd(), "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\naaabbbccc");

    Client dripping(server->Port());
    dripping.Send("GET /drip HTTP/1.1\r\n\r\n");
    const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nx";
    // Having read the "x", the client knows the stream has started and has only its pause ahead.
    EXPECT_EQ(dripping.Read(head.size()), head);
    server.reset();  // must not wait out the five-second pause
    EXPECT_EQ(dripping.ReadToEnd(), "");
}

TEST(TestHttpServer, BytesThatAreNoRequestAreRecordedAsTheyCame) {
    TestHttpServer server;
    Client client(server.Port());
    // The length is given because the bytes include a zero, at which a plain literal would be cut
    // off.
    client.Send(std::string("\x16\x03\x01\x00\x05hello", 10));
    EXPECT_EQ(client.ReadToEnd(), "");
    ASSERT_EQ(server.RequestCount(), 1u);
    // Bytes without a request line still count as one request, with an empty method and everything
    // that came in raw.
    EXPECT_EQ(server.LastRequest().method, "");
    EXPECT_EQ(server.LastRequest().raw, std::string("\x16\x03\x01\x00\x05hello", 10));
}

}  // namespace
}  // namespace ardelon::test
