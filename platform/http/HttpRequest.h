// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Types.h"

namespace ardelon::platform {

class TransferLoop;
class TransferShare;

// The page request layer: one HTTP or HTTPS exchange in the steps of a
// WinHTTP client (session, connection, request, options, send, receive, read),
// each step reporting success or failure on its own, over libcurl.
//
// Strings cross this interface as UTF-16 byte sets: code units low byte first,
// ended by one zero unit, the form TextToWide makes (a missing terminator is
// tolerated). On the wire, URL parts go out as UTF-8 (non-ASCII bytes
// percent-encoded); the verb, header lines and credentials as code page 936
// bytes; response header bytes are read as code page 936.
//
// Fixed here, whatever the caller sets: HTTP/1.1 on every connection (unless
// HTTP/2 is offered, OfferHttp2); only
// http and https, also for redirects; at most 20 redirects; TLS certificates
// and host names verified; libcurl's cookie engine never started; no proxy
// from the environment unless asked for (UseEnvironmentProxy); no transfer coding but chunked (a response naming
// another one is refused before its body).

// Bounds of one request, whatever the server sends. Header and trailer lines
// of the whole transfer, redirects included: real responses carry a few KiB
// (servers refuse requests past 8 to 64 KiB of headers), and libcurl's own
// limit of 300 KB per block is not reached first. The body: real album pages
// are a few MiB at most, and a page at the cap is analysed in well under
// 512 MiB (the bytes, their UTF-16 form for the matcher, a re-decoding's
// copies). Past either bound the transfer fails; trailers also stop once they
// have gone on for longer than the time-out.
inline constexpr std::size_t kHeaderBytesCap = 256 * 1024;
inline constexpr std::uint64_t kPageBytesCap = 32u << 20;

// True when the layer can be used (libcurl initialised, with http and https).
bool HttpPlatformAvailable();

// The parts of an http or https URL. Host, path and extra information are the
// UTF-16 units as written in the URL, without terminator.
struct CrackedUrl {
    bool secure = false;  // https
    int port = 0;         // the URL's port, or the default port of its scheme
    ByteSet host;
    ByteSet path;       // from the first "/" after the host up to "?" or "#"; may be empty
    ByteSet extraInfo;  // from the first "?" or "#" to the end; may be empty
};

// False for an empty or malformed URL and for any scheme but http and https.
bool CrackUrl(const ByteSet& url, CrackedUrl& parts);

// How a transfer ended, beyond what the status line says: a terminal front
// end tells the user from it why no page, or only part of one, came.
enum class TransferEnd {
    Whole,             // the final response came whole
    RedirectLoop,      // more redirects than are followed
    RedirectRefused,   // a redirect to a scheme that is not fetched
    BrokenBeforeBody,  // no usable response: the transfer broke before any body
    Cut,               // the body ended before the length it announced
    Stalled,           // nothing arrived for longer than the time-out mid-body
    BrokenChunking,    // the chunked body was malformed
    TooLarge,          // the body passed the size cap
    CodingRefused,     // a transfer coding other than chunked
    HeadersTooLarge,   // header or trailer lines passed their size cap
    TimeLimit,         // the whole exchange took longer than its time limit
    Stopped,           // the caller's stop check ended it
};

struct TransferReport {
    TransferEnd end = TransferEnd::Whole;
    std::string detail;  // English, for the user; may quote what the server sent
};

// Told of an exchange as it happens, for a user who wants to see it: each
// request line as it goes out (redirects included), and each answer's status
// line with the length its header lines announce, once they are in. The
// lines are as on the wire, without their CR LF; unset members are not told.
struct ExchangeObserver {
    std::function<void(std::string_view requestLine)> request;
    std::function<void(std::string_view statusLine, std::optional<std::uint64_t> length)> answer;
};

enum class CredentialTarget { Server, Proxy };
enum class HttpFeature { Cookies, Redirects };

// One request. The destructor releases whatever the steps opened. Not for use
// by two threads at once; separate objects are independent.
class HttpRequest {
public:
    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // A named proxy list in the WinHTTP form: entries "[scheme=]host[:port]"
    // separated by ";" or spaces; an entry with a scheme serves only requests
    // of that scheme; the port defaults to 80. Empty: no proxy at all.
    bool OpenSession(const ByteSet& proxy);
    bool Connect(const ByteSet& host, int port);
    // "GET", "POST", "HEAD", "PUT" or another verb; `objectName` is the path
    // and query sent on the request line, exactly as given.
    bool OpenRequest(const ByteSet& verb, const ByteSet& objectName, bool secure);

    // One limit for every phase: resolving and connecting, and then any wait
    // for the next bytes to go out or come in.
    bool SetTimeouts(int milliseconds);
    // The bound on making a connection alone, in place of the one SetTimeouts
    // set; 0: libcurl's own. After SetTimeouts, before SendRequest.
    bool SetConnectTimeout(int milliseconds);
    // At most `bytesPerSecond` body bytes a second, as libcurl paces a
    // transfer; 0: no bound (the default). A wait of libcurl's for the rate
    // is no silence for the time-out. Before SendRequest.
    bool SetReceiveRate(std::uint64_t bytesPerSecond);
    // With no proxy named for the session, the one the environment names
    // (http_proxy, https_proxy, ALL_PROXY and NO_PROXY, as libcurl reads them)
    // instead of none. After OpenRequest, before SendRequest.
    bool UseEnvironmentProxy();
    // A bound on the whole exchange, redirects included, however steadily
    // bytes come; 0: none (the default). Before SendRequest.
    bool SetTimeLimit(int milliseconds);
    // Asked at least every tenth of a second while a step waits: true ends
    // the transfer there and then, as one that broke off. Before SendRequest.
    void SetStopCheck(std::function<bool()> stopped);
    // HTTP/2 where a TLS server chooses it in its handshake, HTTP/1.1
    // otherwise. Before SendRequest.
    bool OfferHttp2();
    // The certificates of the authorities a server's certificate may come
    // from, a PEM file, in place of the system's bundle. Before SendRequest.
    bool SetCaFile(const std::string& path);
    // Basic credentials; a server's are not passed on to another host on a
    // redirect.
    bool SetCredentials(CredentialTarget target, const ByteSet& user, const ByteSet& password);
    // Cookies are never handled by the layer, so switching them off always
    // succeeds; switching redirects off hands 3xx responses to the caller.
    bool DisableFeature(HttpFeature feature);
    // `units` header units of CR LF separated "Name: value" lines, added with
    // add-and-replace: a line for a name already present replaces that line's
    // value where it stands, so one line per name goes out; a line with an
    // empty value removes the name. Empty lines are skipped. A line without a
    // name and a colon fails. No header goes out that the lines did not ask
    // for, other than Host, Content-Length and the credentials.
    bool AddRequestHeaders(const ByteSet& headers, std::size_t units);

    // Sends the request with `body` (none when empty). False when it could not
    // be delivered: no name resolution, no connection, a TLS failure, a send
    // error, or a connection that could not be made within the time-out.
    bool SendRequest(const ByteSet& body);
    // Waits for the status line and headers of the final response (redirects
    // followed unless switched off). False when none came before the time-out
    // or the server closed the connection.
    bool ReceiveResponse();
    // The number of body bytes ready, 0 at the end of the body. When the
    // transfer broke off, a positive count is given once everything received
    // has been read, so that the following ReadData reports the failure.
    bool QueryDataAvailable(std::size_t& available);
    bool ReadData(unsigned char* buffer, std::size_t size, std::size_t& read);
    // The body length that the final response announces (its Content-Length);
    // false when it announces none.
    bool QueryContentLength(std::uint64_t& length);
    // The final response's status line and header lines, each ended by CR LF,
    // as a UTF-16 byte set with terminator.
    bool QueryRawHeaders(ByteSet& headers);
    // The address of the final response, after the redirects followed, as
    // it went out (ASCII); false before a response came.
    bool QueryFinalUrl(std::string& url);

    // How the transfer has ended so far; Whole while nothing went wrong.
    TransferReport Report() const;
    // Tells `observer` of the exchange; before SendRequest.
    void SetExchangeObserver(ExchangeObserver observer);
    // Takes host names, TLS sessions and a kept connection from `share`, and
    // leaves its own there, for the run's later transfers on this thread.
    // After OpenSession, before SendRequest.
    bool UseShare(std::shared_ptr<const TransferShare> share);
    // Goes through `loop`, the multi handle of the run's other transfers on
    // this thread, which move on while this request waits (and it while they
    // wait); without, the request has a loop of its own. After OpenSession,
    // before SendRequest.
    bool UseLoop(std::shared_ptr<TransferLoop> loop);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ardelon::platform
