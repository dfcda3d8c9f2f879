// SPDX-License-Identifier: MIT
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace ardelon::test {
namespace {

// Serves scripted HTTP replies over plain sockets: the accept thread gives a new connection its
// own thread, which reads a request, records it, looks up the reply and writes it, until one side
// ends the connection. mutex_ guards the routes, the recorded requests, the connection bookkeeping
// and stopping_. Two signals end blocked work at shutdown: changed_ wakes threads waiting on the
// condition variable, and the wake pipe wakes threads polling a socket. Handlers run without the
// lock, so they can wait or query the server.
constexpr std::size_t kMaxHeadBytes = 1 << 20;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal takes b's length from a and would otherwise read
// past a shorter b.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Compares one comma-separated piece at a time, trimmed and without regard to case: in
// "keep-alive, Close" the second piece matches "close". After the last piece, start becomes size +
// 1, which ends the loop.
bool HasToken(std::string_view value, std::string_view token) {
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string_view::npos) end = value.size();
        if (SameName(Trim(value.substr(start, end - start)), token)) return true;
        start = end + 1;
    }
    return false;
}

// Fills method, target, path, version and headers from the head (without
// its final empty line). False when it is no request line.
bool ParseHead(std::string_view head, ReceivedRequest& request) {
    // Without header lines lineEnd is npos: the request line is then the whole head and the header
    // loop below does not run.
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    std::size_t first = line.find(' ');
    std::size_t last = line.rfind(' ');
    // Two different blanks are needed: in "GET /a HTTP/1.1" they are at 3 and 6, so the target has
    // 6 - 3 - 1 = 2 characters. "GET /a" has only one and is refused.
    if (first == std::string_view::npos || first == last) return false;
    request.method = std::string(line.substr(0, first));
    request.target = std::string(line.substr(first + 1, last - first - 1));
    request.version = std::string(line.substr(last + 1));
    std::string_view path = request.target;
    if (std::size_t scheme = path.find("://"); scheme != std::string_view::npos && path.front() != '/') {
        std::size_t slash = path.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    request.path = std::string(path.substr(0, path.find('?')));
    while (lineEnd != std::string_view::npos) {
        std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        std::string_view header = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
        if (header.empty()) continue;
        std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) return false;
        request.headers.emplace_back(std::string(header.substr(0, colon)), std::string(Trim(header.substr(colon + 1))));
    }
    return true;
}

// Twenty bytes with a chunkSize of 16 become "10", sixteen bytes, "4", four bytes and the closing
// "0" chunk, with CR LF between them. chunkSize must not be 0, or the loop would never advance;
// SendReply calls this only for values above 0.
std::string ChunkedEncoding(std::string_view body, std::size_t chunkSize) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < body.size(); i += chunkSize) {
        std::string_view piece = body.substr(i, chunkSize);
        std::string size;
        // Remainders come out lowest digit first, hence the insertion at the front.
        for (std::size_t n = piece.size(); n > 0; n /= 16) size.insert(size.begin(), kHex[n % 16]);
        out.append(size).append("\r\n").append(piece).append("\r\n");
    }
    return out + "0\r\n\r\n";
}

}  // namespace

Reply Reply::Make(std::string statusLine, std::vector<std::string> headers, std::string body) {
    Reply reply;
    reply.statusLine = std::move(statusLine);
    reply.headers = std::move(headers);
    // The length has to be taken before the body is moved away below.
    reply.headers.push_back("Content-Length: " + std::to_string(body.size()));
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Page(std::string body, std::string contentType) {
    return Make("HTTP/1.1 200 OK", {"Content-Type: " + contentType}, std::move(body));
}

Reply Reply::Redirect(std::string location, std::string statusLine, std::string body) {
    return Make(std::move(statusLine), {"Location: " + location}, std::move(body));
}

Reply Reply::Chunked(std::string body, std::size_t chunkSize, std::string contentType) {
    Reply reply;
    reply.headers = {"Content-Type: " + contentType, "Transfer-Encoding: chunked"};
    reply.body = std::move(body);
    // Zero is raised to 1 because SendReply takes a chunkSize of 0 to mean an unchunked body,
    // which would contradict the Transfer-Encoding line.
    reply.chunkSize = chunkSize > 0 ? chunkSize : 1;
    return reply;
}

Reply Reply::Raw(std::string bytes) {
    Reply reply;
    reply.raw = std::move(bytes);
    return reply;
}

Reply Reply::Stall() {
    Reply reply;
    reply.stallBeforeStatus = true;
    return reply;
}

std::string ReceivedRequest::Head() const {
    std::size_t end = raw.find("\r\n\r\n");
    // The two extra bytes keep the CR LF of the last header line. Bytes without an empty line,
    // such as a recorded TLS handshake, are returned whole.
    return end == std::string::npos ? raw : raw.substr(0, end + 2);
}

std::string ReceivedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) return value;
    }
    return {};
}

std::size_t ReceivedRequest::HeaderCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                  [name](const auto& header) { return SameName(header.first, name); }));
}

TestHttpServer::TestHttpServer() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("test server: no pipe");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 128) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0) close(listenFd_);
        close(wakeRead_);
        close(wakeWrite_);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses listenFd_ and wakeRead_ without taking the lock.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    {
        // stopping_ is set under the lock so that a waiter cannot check it, miss the notification
        // and then sleep on.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutdown wakes threads blocked on the socket but leaves the descriptor open: closing it
        // is left to Serve, which removes it from openFds_ at the same time.
        for (int fd : openFds_) shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    // The byte is never read, so every later poll sees the pipe readable.
    char wake = 1;
    [[maybe_unused]] ssize_t ignored = write(wakeWrite_, &wake, 1);
    // The lock must be free by now, since the accept thread and the connection threads take it on
    // their way out.
    acceptThread_.join();
    // The accept thread is gone, so no thread is added any more.
    for (auto& [connection, thread] : connectionThreads_) thread.join();
    // Closed only after the joins, because the joined threads poll these descriptors until they
    // end.
    close(listenFd_);
    close(wakeRead_);
    close(wakeWrite_);
}

std::string TestHttpServer::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TestHttpServer::Url(const std::string& path) const { return "http://" + HostPort() + path; }

void TestHttpServer::Route(const std::string& path, Reply reply) {
    // The lambda keeps the reply and hands out a copy per request, so a fixed reply and a handler
    // share one route table.
    Route(path, [reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

void TestHttpServer::Route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    // A second call for the same path replaces the earlier handler; requests already being
    // answered keep their own copy.
    pathRoutes_[path] = std::move(handler);
}

void TestHttpServer::RouteTarget(const std::string& target, Reply reply) {
    RouteTarget(target, [reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

void TestHttpServer::RouteTarget(const std::string& target, Handler handler) {
    std::lock_guard lock(mutex_);
    targetRoutes_[target] = std::move(handler);
}

std::vector<ReceivedRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t TestHttpServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

ReceivedRequest TestHttpServer::LastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? ReceivedRequest() : requests_.back();
}

int TestHttpServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The count is the total since the server started, not the number of new requests. It is
    // checked before waiting, so requests that came earlier satisfy it at once.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the listening socket, so a connection still pending at shutdown is not
        // accepted.
        if (fds[1].revents != 0) return;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Threads of connections that have ended are joined as new ones come,
        // so a long test does not pile them up.
        std::vector<std::thread> ended;
        {
            std::lock_guard lock(mutex_);
            for (int connection : finishedConnections_) {
                // The threads are only moved out here and joined after the lock is released, so
                // that a join does not hold up others that need mutex_.
                ended.push_back(std::move(connectionThreads_[connection]));
                connectionThreads_.erase(connection);
            }
            finishedConnections_.clear();
            // The destructor may have set stopping_ after the poll returned. Its shutdown loop has
            // then missed this new descriptor, so it is closed here instead of being served.
            if (stopping_) {
                close(fd);
            } else {
                openFds_.insert(fd);
                int connection = ++connections_;
                // The lock is held while the thread starts, so its entry is in connectionThreads_
                // before Serve can report the connection as finished.
                connectionThreads_[connection] = std::thread([this, fd, connection] { Serve(fd, connection); });
            }
        }
        for (std::thread& thread : ended) thread.join();
    }
}

// Appends whatever one recv delivers, at most 16384 bytes, so callers loop until they have what
// they need. False means the client closed, an error occurred or the server is stopping; the
// buffer is then unchanged.
bool TestHttpServer::ReadMore(int fd, std::string& buffer) const {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        char chunk[16384];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

bool TestHttpServer::SendAll(int fd, std::string_view data) const {
    while (!data.empty()) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        // A send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns writing to a client that has gone into an error instead of a SIGPIPE that could
        // end the test process.
        ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool TestHttpServer::Stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool TestHttpServer::WaitForStop(std::chrono::milliseconds wait) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return stopping_; });
}

void TestHttpServer::WaitUntilStopped() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_; });
}

void TestHttpServer::Record(ReceivedRequest request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    // Wakes WaitForRequests; the lock is already released, so the woken thread can take it
    // straight away.
    changed_.notify_all();
}

Reply TestHttpServer::Answer(const ReceivedRequest& request) const {
    // The handler is copied under the lock and called without it. A handler that blocks or calls
    // Requests() would otherwise stall or deadlock the server.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto byTarget = targetRoutes_.find(request.target);
        auto byPath = pathRoutes_.find(request.path);
        if (byTarget != targetRoutes_.end()) {
            handler = byTarget->second;
        } else if (byPath != pathRoutes_.end()) {
            handler = byPath->second;
        }
    }
    if (handler) return handler(request);
    Reply notFound = Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/plain"}, "not found");
    return notFound;
}

// Returns true only when the connection can carry another request; on false, Serve leaves its loop
// and closes it.
bool TestHttpServer::SendReply(int fd, const Reply& reply, bool headRequest) const {
    if (reply.stallBeforeStatus) {
        WaitUntilStopped();
        return false;
    }
    // stallAfter wins when both limits are set.
    std::optional<std::size_t> cut = reply.stallAfter ? reply.stallAfter : reply.closeAfter;
    if (reply.raw) {
        std::string_view raw = *reply.raw;
        if (SendAll(fd, raw.substr(0, cut.value_or(raw.size()))) && reply.stallAfter) WaitUntilStopped();
        return false;
    }
    std::string head = reply.statusLine + "\r\n";
    for (const std::string& line : reply.headers) head += line + "\r\n";
    head += "\r\n";
    std::string bodyPart;
    // A HEAD answer keeps its header lines, Content-Length included, but has an empty body part.
    if (!headRequest) bodyPart = reply.chunkSize > 0 ? ChunkedEncoding(reply.body, reply.chunkSize) : reply.body;

    // The cut counts encoded bytes: "hello" in chunks of 4 with closeAfter 5 sends "4", CR LF and
    // "he". A limit beyond the end sends everything, and the stall or close below still follows.
    if (cut && *cut < bodyPart.size()) bodyPart.resize(*cut);
    if (!SendAll(fd, head + bodyPart)) return false;
    if (reply.stream && !headRequest) {
        // Both callbacks turn false once the server stops, which is how an endless stream learns
        // that it must return; the destructor waits for it in join.
        reply.stream([this, fd](std::string_view bytes) { return !Stopping() && SendAll(fd, bytes); },
                     [this](std::chrono::milliseconds wait) { return !WaitForStop(wait); });
        return false;
    }
    if (reply.stallAfter) {
        WaitUntilStopped();
        return false;
    }
    if (reply.closeAfter || reply.close) return false;
    // Without a length, only the end of the connection ends the body.
    bool delimited = headRequest || reply.chunkSize > 0;
    for (const std::string& line : reply.headers) {
        std::size_t colon = line.find(':');
        std::string_view name = std::string_view(line).substr(0, colon);
        std::string_view value =
            colon == std::string::npos ? std::string_view() : Trim(std::string_view(line).substr(colon + 1));
        if (SameName(name, "Content-Length")) delimited = true;
        if (SameName(name, "Connection") && HasToken(value, "close")) return false;
    }
    // "HTTP/1.1 " has nine characters, so the status code starts at index 9. The minimum keeps the
    // pointer inside a shorter status line, for which atoi reads an empty text as 0.
    int status = std::atoi(reply.statusLine.c_str() + std::min<std::size_t>(reply.statusLine.size(), 9));
    // Answers with status 1xx, 204 or 304 have no body by definition, so they need no length for
    // the connection to stay usable.
    return delimited || status == 204 || status == 304 || (status >= 100 && status < 200);
}

// Handles the requests of one connection in turn. The buffer outlives each round because a read
// may also bring the start of the next request. Every way out of the loop leads to the cleanup at
// the end, which closes the descriptor.
void TestHttpServer::Serve(int fd, int connection) {
    std::string buffer;
    bool reset = false;
    for (;;) {
        std::size_t headEnd;
        bool readable = true;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Anything that does not start like a request line (a TLS
            // handshake, say) is recorded as it came and the connection ends.
            bool looksLikeRequest = buffer.empty() || (buffer[0] >= 'A' && buffer[0] <= 'Z');
            if (!looksLikeRequest || buffer.size() > kMaxHeadBytes || !ReadMore(fd, buffer)) {
                readable = false;
                break;
            }
        }
        if (!readable) {
            // An empty buffer means that the client left between two requests, which is not worth
            // a record.
            if (!buffer.empty()) {
                ReceivedRequest garbage;
                garbage.raw = buffer;
                garbage.connection = connection;
                Record(std::move(garbage));
            }
            break;
        }

        ReceivedRequest request;
        request.connection = connection;
        std::size_t bodyStart = headEnd + 4;
        if (!ParseHead(std::string_view(buffer).substr(0, headEnd), request)) {
            ReceivedRequest garbage;
            garbage.raw = buffer.substr(0, bodyStart);
            garbage.connection = connection;
            Record(std::move(garbage));
            SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        }
        // Sent before the body is read, because a client that expects it may hold the body back
        // until then.
        if (SameName(request.Header("Expect"), "100-continue")) {
            SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }

        // The body: by Content-Length, or chunked.
        std::size_t end = bodyStart;
        bool complete = true;
        // Checked before Content-Length, so chunked framing decides when a request carries both
        // headers.
        if (HasToken(request.Header("Transfer-Encoding"), "chunked")) {
            // Reads until `buffer` holds a CR LF at or after `from`; npos when the connection ended.
            auto lineEnd = [&](std::size_t from) {
                std::size_t found;
                while ((found = buffer.find("\r\n", from)) == std::string::npos) {
                    if (!ReadMore(fd, buffer)) return std::string::npos;
                }
                return found;
            };
            for (;;) {
                std::size_t sizeEnd = lineEnd(end);
                if (sizeEnd == std::string::npos) {
                    complete = false;
                    break;
                }
                // strtoul stops at the first character that is no hex digit, so a chunk extension
                // is ignored: "1a;x=1" gives 26.
                std::size_t size = std::strtoul(buffer.c_str() + end, nullptr, 16);
                end = sizeEnd + 2;
                if (size == 0) {
                    // Trailer lines up to the empty line.
                    for (;;) {
                        std::size_t trailerEnd = lineEnd(end);
                        if (trailerEnd == std::string::npos) {
                            complete = false;
                            break;
                        }
                        // A line whose CR LF comes right at its start is the empty one that ends
                        // the trailer.
                        bool empty = trailerEnd == end;
                        end = trailerEnd + 2;
                        if (empty) break;
                    }
                    break;
                }
                while (complete && buffer.size() < end + size + 2) complete = ReadMore(fd, buffer);
                if (!complete) break;
                request.body.append(buffer, end, size);
                // Skips the data and its CR LF. With "5", "hello" and "0" and the size line at
                // 100, the data starts at 103, the next size line at 110, the empty line at 113,
                // and the request ends at 115.
                end += size + 2;
            }
            end = std::min(end, buffer.size());
        } else if (std::string length = request.Header("Content-Length"); !length.empty()) {
            std::size_t size = std::strtoul(length.c_str(), nullptr, 10);
            while (buffer.size() < bodyStart + size && complete) complete = ReadMore(fd, buffer);
            // When the client closes early, the part that did arrive is still recorded as the
            // body.
            end = std::min(buffer.size(), bodyStart + size);
            request.body = buffer.substr(bodyStart, end - bodyStart);
        }
        request.raw = buffer.substr(0, end);
        // Bytes after this request stay in the buffer and begin the next one, which makes
        // pipelined requests work.
        buffer.erase(0, end);
        std::string connectionHeader = request.Header("Connection");
        // HTTP/1.1 connections stay open unless the client says close; with other versions the
        // client has to ask for keep-alive.
        bool keepAlive = request.version == "HTTP/1.1" ? !HasToken(connectionHeader, "close")
                                                       : HasToken(connectionHeader, "keep-alive");
        bool headRequest = request.method == "HEAD";
        // Recorded before the handler runs, so a test sees a request that a
        // handler is holding back.
        Record(request);
        // A request cut short has been recorded for the test but gets no answer.
        if (!complete) break;
        Reply reply = Answer(request);
        // Kept outside the loop, so the latest reply decides how the connection ends, even if the
        // client closes it later.
        reset = reply.reset;
        if (!SendReply(fd, reply, headRequest) || !keepAlive) break;
    }
    if (reset) {
        // What was sent must reach the client before the reset, which would
        // discard it: wait until nothing is left unacknowledged.
        for (int waited = 0; waited < 5000; ++waited) {
            int unsent = 0;
            // SIOCOUTQ reports the bytes that the client has not acknowledged yet. The loop gives
            // up after 5000 rounds of at least a millisecond, so a client that stops reading
            // cannot hold the thread forever.
            if (ioctl(fd, SIOCOUTQ, &unsent) != 0 || unsent == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Lingering switched on with a time of zero makes close send a reset.
        linger abortive{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    // Held over both the erase and the close: once closed, the number can be reused, and the
    // destructor must not shut down an unrelated descriptor.
    std::lock_guard lock(mutex_);
    openFds_.erase(fd);
    // Skipped for a reset, because shutdown would begin an orderly close first.
    if (!reset) shutdown(fd, SHUT_RDWR);
    close(fd);
    // A thread cannot join itself, so it leaves its number for the accept loop; the destructor
    // joins those that remain.
    finishedConnections_.push_back(connection);
}

}  // namespace ardelon::test
