// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/Types.h"
#include "platform/http/HttpRequest.h"

namespace ardelon {

// Optional arguments of WebRequest. An omitted input is std::nullopt; an
// omitted output or in/out argument is a null pointer (the routine then uses
// a scratch value). Whether `cookies` is supplied at all, not only its
// content, changes what the routine does.
struct WebRequestOptions {
    std::optional<int> method;         // 0 GET, 1 POST, 2 HEAD, 3 PUT, else GET
    std::optional<Text> postData;      // request body
    Text* cookies = nullptr;           // in/out: cookies to send; merged list on return
    Text* newCookies = nullptr;        // in/out: receives the cookies the response sets
    std::optional<Text> extraHeaders;  // lines "Name: value" joined by CR LF
    Text* responseHeaders = nullptr;   // out: status line and header lines
    std::optional<bool> noRedirect;    // true: redirects are not followed
    std::optional<Text> user;          // Basic credentials for the server
    std::optional<Text> password;
    std::optional<Text> proxy;  // host:port; empty: no proxy
    std::optional<Text> proxyUser;
    std::optional<Text> proxyPassword;
    std::optional<int> timeoutSeconds;  // each phase; 0 or less: 30 seconds
    Text* location = nullptr;           // out: target of a "Location: " line
    Text* statusText = nullptr;         // out: "200 OK", or a numbered error text
    ByteSet* responseBody = nullptr;    // out: the body as received
    // out, instead of the result: the body as received, moved here, with no
    // page text made of it; the result is then the empty text (a terminal
    // front end decodes the page itself, and so holds it once)
    Text* rawBody = nullptr;
    // out: how the transfer ended (not one of the routine's own arguments: a
    // terminal front end explains a missing or partial page from it)
    platform::TransferReport* transfer = nullptr;
    // in: told of the request line and the status lines as they pass (a
    // terminal front end's -v; the window passes none)
    const platform::ExchangeObserver* exchange = nullptr;
    // out: the address of the final response, after the redirects followed
    // (ASCII, as it went out); empty when no response came. Not one of the
    // routine's own arguments either: relative addresses of the page are
    // read against it.
    Text* finalUrl = nullptr;
    // in: a bound on the whole exchange, however steadily bytes come (a
    // terminal front end's; the window's request has none, only its bound
    // for each phase)
    std::optional<std::chrono::milliseconds> timeLimit;
    // in: asked while the request waits; true ends it at once, as a transfer
    // that broke off (a terminal front end's interrupt; the window sets none)
    std::function<bool()> stopped;
    // in: a terminal front end's bounds and pace for its transfers (the
    // window sets none): connecting alone, in place of the phase bound; the
    // body's bytes a second (0: no bound); and, with no `proxy` given, the
    // proxy the environment names instead of none
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::uint64_t bytesPerSecond = 0;
    bool environmentProxy = false;
    // in: host names, TLS sessions and connections shared with a terminal
    // front end's other transfers on this thread (the window shares none)
    std::shared_ptr<const platform::TransferShare> share;
    // in: the multi handle of a terminal front end's other transfers on this
    // thread, which the request goes through with them (the window's has its own)
    std::shared_ptr<platform::TransferLoop> loop;
    // in: a terminal front end's: HTTP/2 where a TLS server offers it, and
    // the certificates of the authorities trusted in place of the system's
    // bundle (a PEM file; empty: the system's)
    bool http2 = false;
    std::string caFile;
};

// One HTTP or HTTPS exchange. Yields the page text (re-decoded into code page
// 936 when the page declares another character set), or the empty text on
// failure, with the numbered error text in `statusText`. Runs on the window
// thread and processes pending window events at fixed points, so handlers
// (a nested request among them) may run inside it.
Text WebRequest(const Text& url, const WebRequestOptions& options = {});

}  // namespace ardelon
