// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ardelon::test {

// One scripted answer of TestHttpServer. "The body part" is everything sent
// after the empty line that ends the header lines: the body, or its chunked
// encoding.
struct Reply {
    std::string statusLine = "HTTP/1.1 200 OK";  // sent as it is, CR LF added
    std::vector<std::string> headers;            // whole lines "Name: value", sent in order, CR LF added
    std::string body;                            // not sent in answer to HEAD
    std::size_t chunkSize = 0;                   // > 0: body sent chunked in pieces of this size
    std::optional<std::size_t> closeAfter;       // send this many bytes of the body part, then close
    std::optional<std::size_t> stallAfter;       // send this many bytes of the body part, then nothing
                                                 // more until the server is destroyed
    bool stallBeforeStatus = false;              // send nothing at all until the server is destroyed
    std::optional<std::string> raw;              // send exactly these bytes instead (cut as a body part
                                                 // by closeAfter or stallAfter), then close
    bool close = false;                          // close the connection after this reply
    bool reset = false;                          // when the connection ends after this reply, end it
                                                 // with a TCP reset instead of an orderly close (once
                                                 // the client has received what was sent)

    // A body part made while it is sent, for endless or dripping answers: after
    // the head, `stream` is called with `send`, which is false once the client
    // has gone or the server is being destroyed, and `pause`, which waits and is
    // false when the server is being destroyed meanwhile. The connection closes
    // when `stream` returns.
    using Send = std::function<bool(std::string_view bytes)>;
    using Pause = std::function<bool(std::chrono::milliseconds)>;
    std::function<void(const Send& send, const Pause& pause)> stream;

    // The status line, the header lines and a Content-Length line for `body`.
    static Reply Make(std::string statusLine, std::vector<std::string> headers, std::string body = "");
    // "HTTP/1.1 200 OK" with Content-Type and Content-Length.
    static Reply Page(std::string body, std::string contentType = "text/html");
    // A redirect to `location`, "HTTP/1.1 302 Found" unless another status line is given.
    static Reply Redirect(std::string location, std::string statusLine = "HTTP/1.1 302 Found", std::string body = "");
    // "HTTP/1.1 200 OK", Content-Type and "Transfer-Encoding: chunked"; body in pieces of `chunkSize`.
    static Reply Chunked(std::string body, std::size_t chunkSize, std::string contentType = "text/html");
    static Reply Raw(std::string bytes);
    // Reads the request, then never answers.
    static Reply Stall();
};

// One request as the server received it.
struct ReceivedRequest {
    std::string raw;      // the exact bytes: request line, header lines, empty line, body
    std::string method;   // empty when the bytes were no HTTP request (a TLS handshake, say)
    std::string target;   // as on the request line
    std::string path;     // the target without query; for a proxy's absolute target, its path part
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
    std::string body;                                          // chunked bodies decoded
    int connection = 0;                                        // 1-based number of its connection

    // The request line and the header lines with their CR LF, without the
    // empty line and the body: what header tests compare byte for byte.
    std::string Head() const;
    // The value of the first header of that name (either case); "" when none.
    std::string Header(std::string_view name) const;
    std::size_t HeaderCount(std::string_view name) const;
};

// A loopback HTTP/1.x server for tests, on 127.0.0.1 and a port chosen by the
// kernel, listening as soon as the constructor returns. One thread per
// connection; keep-alive connections serve several requests. Requests are
// routed by exact target first (query included), then by path; unknown paths
// get 404. A handler runs on the connection's thread. Destruction ends every
// connection and stall at once and joins all threads. All members may be
// called from any thread.
class TestHttpServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    TestHttpServer();  // throws std::runtime_error when it cannot listen
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return port_; }
    std::string HostPort() const;                    // "127.0.0.1:<port>"
    std::string Url(const std::string& path) const;  // "http://127.0.0.1:<port>" + path

    void Route(const std::string& path, Reply reply);
    void Route(const std::string& path, Handler handler);
    void RouteTarget(const std::string& target, Reply reply);
    void RouteTarget(const std::string& target, Handler handler);

    // Everything received so far, in the order it arrived.
    std::vector<ReceivedRequest> Requests() const;
    std::size_t RequestCount() const;
    ReceivedRequest LastRequest() const;  // an empty record when there is none
    int ConnectionCount() const;
    // Waits until at least `count` requests have arrived; false on time-out.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void AcceptLoop();
    void Serve(int fd, int connection);
    bool ReadMore(int fd, std::string& buffer) const;
    bool SendAll(int fd, std::string_view data) const;
    void WaitUntilStopped() const;
    bool Stopping() const;
    // True when the server began to stop within `wait`.
    bool WaitForStop(std::chrono::milliseconds wait) const;
    void Record(ReceivedRequest request);
    Reply Answer(const ReceivedRequest& request) const;
    bool SendReply(int fd, const Reply& reply, bool headRequest) const;

    int port_ = 0;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Handler> pathRoutes_;
    std::map<std::string, Handler> targetRoutes_;
    std::vector<ReceivedRequest> requests_;
    std::map<int, std::thread> connectionThreads_;  // by connection number
    std::vector<int> finishedConnections_;          // threads that are ending, to be joined
    std::set<int> openFds_;
    int connections_ = 0;
};

}  // namespace ardelon::test
