// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ardelon::platform {

class TransferLoop;
class TransferShare;

// What the page requests and the picture fetches of a run take alike beyond
// their defaults (ardelon-get's request options); the defaults are the
// window's, where each request keeps its own.
struct TransferSettings {
    // HTTP/1.1 with its connections kept, and HTTP/2 (several transfers over
    // one connection) where a TLS server offers it in its handshake; false:
    // each request's own version (the page's HTTP/1.1, the pictures' HTTP/1.0
    // asking to keep the connection, as the browser named by their user agent
    // sends).
    bool http11 = false;
    // "Name: value" lines (UTF-8) sent with every request; one naming a
    // header the request sets itself (User-Agent among them) replaces it, and
    // "Name:" alone sends none of that name.
    std::vector<std::string> headers;
    // The proxy of every request, as --proxy names it ("host:port", or a list
    // of "[scheme=]host[:port]"); empty: none at all; nothing: the one the
    // usual environment variables name.
    std::optional<std::string> proxy;
    // The bound on making a connection (zero: libcurl's own); nothing: each
    // request's own (the page's bound for each phase, the pictures' none).
    std::optional<std::chrono::milliseconds> connectTimeout;
    // The body bytes per second; zero: no bound.
    std::uint64_t bytesPerSecond = 0;
    // The least time between the starts of two requests, and whether each
    // pause is drawn from 0.5 to 1.5 times it.
    std::chrono::milliseconds startGap{0};
    bool randomGap = false;
    // The certificates of the authorities a TLS server's certificate may come
    // from (a PEM file) in place of the system's bundle; empty: the system's.
    std::string caFile;
    // Host names, TLS sessions and connections shared between the run's
    // transfers (of one thread); none: each keeps its own.
    std::shared_ptr<const TransferShare> share;
    // The multi handle the run's transfers go through together (on one
    // thread); none: each keeps its own.
    std::shared_ptr<TransferLoop> loop;
};

}  // namespace ardelon::platform
